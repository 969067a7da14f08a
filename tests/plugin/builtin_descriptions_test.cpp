// The seven embedded descriptions: the factory does not check what the reader says about them,
// so this does; and a processor made by the factory starts on the kit with its names.

#include "tests/plugin/processor_fixture.h"

#include <BinaryData.h>

#include "core/translation.h"
#include "sim/curve.h"
#include "ui/strings.h"

namespace {

TEST(BuiltInDescriptions, AllSevenReadInTheMenuOrder)
{
    const char* const names[] = {"quarnelkit_json",        "briquepassebas_json", "briquepassehaut_json",
                                 "briquecreux_json",       "briquecloche_json",   "briqueplateauaigu_json",
                                 "briqueplateaugrave_json"};
    std::vector<std::string> ids;
    for (const char* name : names) {
        int size = 0;
        const char* data = BinaryData::getNamedResource(name, size);
        ASSERT_NE(data, nullptr) << name << " is not embedded";
        const auto read = qrn::loadSchematic(std::string(data, std::size_t(size)));
        EXPECT_TRUE(read.ok) << name << ": " << read.error;
        ids.push_back(read.schematic.id);
    }
    const auto list = plugin::builtInDescriptions();
    ASSERT_EQ(list.size(), 7u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->id, ids[i]) << "entry " << i;
        EXPECT_FALSE(list[i]->controls.empty()) << ids[i];
    }
    std::vector<std::string> unique = ids;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "ids must be unique";
}

TEST(BuiltInDescriptions, FactoryProcessorStartsOnTheKit)
{
    auto p = qrn_test::kitProcessor();
    ASSERT_EQ(p->descriptionList().size(), 7u);
    EXPECT_EQ(p->currentDescription()->id, "quarnelkit");
    EXPECT_EQ(p->view().workbench().session().current, "quarnelkit");
    const auto defaults = qrn::defaultSetup(*p->currentDescription());
    const double gain = qrn::compensationGainDb(*p->currentDescription(), defaults);
    // The parameter's 0.01 dB step rounds the default.
    auto* gainParameter = p->hostParameter("gain");
    EXPECT_NEAR(gainParameter->convertFrom0to1(gainParameter->getDefaultValue()), gain, 0.005);
    EXPECT_NEAR(p->outputGainDb(), gain, 0.005);
    EXPECT_NE(gain, 0.0);
    EXPECT_EQ(p->view().builtCounter(), 0);
    ASSERT_NE(p->view().engine().view().incoming(), nullptr);
    EXPECT_TRUE(p->view().engine().view().incoming()->ok) << p->view().engine().view().incoming()->error;

    const struct {
        const char* id;
        const char* name;
    } french[] = {
        {"knob1", "LEVEL aigu"},         {"knob3", "LEVEL médium"},
        {"knob4", "BOOST grave"},        {"knob6", "Bouton 6 (libre)"},
        {"switch3", "FREQ BOOST grave"}, {"switch5", "Sélecteur 5 (libre)"},
        {"gain", "Gain de sortie"},      {"bypass", "Bypass"},
    };
    for (const auto& t : french) {
        EXPECT_EQ(p->hostParameter(t.id)->getName(100), juce::String::fromUTF8(t.name)) << t.id;
    }
}

TEST(BuiltInDescriptions, EnglishNamesFromEnglishCopies)
{
    // What the interface does when it switches to English: English texts and English copies.
    const auto french = plugin::builtInDescriptions();
    qrn::DescriptionList english;
    for (const auto& d : french)
        english.push_back(std::make_shared<const qrn::Schematic>(qrn::localizedSchematic(*d, "en")));
    QuarnelProcessor p(english);
    const struct {
        const char* id;
        const char* name;
    } table[] = {
        {"knob1", "LEVEL high"},          {"knob3", "LEVEL mid"},  {"knob6", "Knob 6 (unused)"},
        {"switch5", "Switch 5 (unused)"}, {"gain", "Output gain"}, {"bypass", "Bypass"},
    };
    // The processor names its parameters in the text service's language (French here), so the
    // service texts are set again here the way the editor would.
    ui::Strings::get().setLanguage("en");
    p.refreshParameterNames();
    ui::Strings::get().setLanguage("fr");
    for (const auto& t : table) EXPECT_EQ(p.hostParameter(t.id)->getName(100), t.name) << t.id;
}

}  // namespace
