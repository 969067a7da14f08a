// The state the host saves with its project and gives back: what a saved state carries, a round
// trip into a fresh instance, states written before the session existed, the parameters a state
// leaves out, root tags, damaged and hostile bytes, and saving from a host thread while the
// interface language changes.

#include "tests/plugin/processor_fixture.h"
#include "tests/plugin/heap_peak.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/translation.h"
#include "plugin/state_xml.h"
#include "session/host_state.h"
#include "session/project_json.h"
#include "session/session_json.h"
#include "session/setup_json.h"

namespace {

using qrn_test::kitProcessor;
using qrn_test::restore;
using qrn_test::save;
using qrn_test::setParameter;

constexpr const char* kBell = "briquecloche";

std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
}

juce::MemoryBlock wrap(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

// The binary wrapper around any text, with its length field as the framework writes it.
juce::MemoryBlock wrapText(const std::string& text)
{
    juce::MemoryBlock block;
    const std::uint32_t magic = juce::ByteOrder::swapIfBigEndian(std::uint32_t(0x21324356));
    const std::uint32_t length = juce::ByteOrder::swapIfBigEndian(std::uint32_t(text.size()));
    block.append(&magic, 4);
    block.append(&length, 4);
    block.append(text.data(), text.size());
    block.append("", 1);
    return block;
}

float plain(QuarnelProcessor& p, const juce::String& id)
{
    auto* parameter = p.hostParameter(id);
    return parameter->convertFrom0to1(parameter->getValue());
}

std::shared_ptr<const qrn::Schematic> described(QuarnelProcessor& p, const std::string& id)
{
    for (const auto& d : p.descriptionList())
        if (d->id == id)
            return d;
    ADD_FAILURE() << "no description " << id;
    return p.descriptionList().front();
}

int firstResistor(const qrn::Schematic& s)
{
    for (std::size_t i = 0; i < s.components.size(); ++i)
        if (s.components[i].kind == qrn::Kind::Resistor)
            return int(i);
    return -1;
}

// An instance with something kept everywhere: the kit with an edited value, a snapshot, a title
// and a view in memory A, a moved knob in memory B; then the bell, memory B live, with an edit,
// the gain and the bypass on.
std::unique_ptr<QuarnelProcessor> workedInstance()
{
    auto p = kitProcessor();
    p->setComponent(firstResistor(*p->currentDescription()), 8200.0, qrn::Taper::lin, 0.0);
    p->addStoredSetting("Voix");
    p->setTitleField(0, "Pupitre");
    p->setSchematicView({2.5, -14.0, 33.5});
    p->selectMemory(1);
    setParameter(*p, "knob1", 0.3f);
    p->selectSchematic(kBell);
    p->selectMemory(1);
    p->setComponent(firstResistor(*p->currentDescription()), 1500.0, qrn::Taper::lin, 0.0);
    setParameter(*p, "knob2", 0.8f);
    setParameter(*p, "gain", 3.5f);
    setParameter(*p, "bypass", 1.0f);
    p->addStoredSetting("");
    return p;
}

TEST(HostState, RoundTripIntoAFreshInstanceBringsEverythingBackAndSavesTheSameBytes)
{
    auto p = workedInstance();
    ASSERT_TRUE(p->canUndo());
    const int counter = p->editCount();
    const std::string sessionBefore = qrn::sessionToJson(p->view().workbench().session(),
                                                         qrn::resolverOver(p->descriptionList()));
    const juce::MemoryBlock first = save(*p);
    ASSERT_GT(first.getSize(), 8u);
    // Saving changes nothing in the processor.
    EXPECT_EQ(p->editCount(), counter);
    EXPECT_EQ(qrn::sessionToJson(p->view().workbench().session(), qrn::resolverOver(p->descriptionList())),
              sessionBefore);
    EXPECT_EQ(save(*p), first);

    auto q = kitProcessor();
    restore(*q, first);
    EXPECT_EQ(q->currentDescription()->id, kBell);
    EXPECT_EQ(q->liveMemory(), 1);
    EXPECT_EQ(q->captureMontage(), p->captureMontage());
    EXPECT_EQ(q->titleBlock(), p->titleBlock());
    EXPECT_FALSE(q->canUndo()) << "the undo histories are not part of the state";
    for (auto* parameter : p->getParameters()) {
        const int index = parameter->getParameterIndex();
        EXPECT_FLOAT_EQ(q->getParameters()[index]->getValue(), parameter->getValue()) << index;
    }
    // The kit as it was left: memory B live when it was left, A with its snapshot, title and view.
    q->selectSchematic("quarnelkit");
    EXPECT_EQ(q->liveMemory(), 1);
    EXPECT_FLOAT_EQ(plain(*q, "knob1"), 0.3f);
    q->selectMemory(0);
    EXPECT_EQ(q->currentSetup().values[std::size_t(firstResistor(*q->currentDescription()))], 8200.0);
    ASSERT_EQ(q->storedSettings().size(), 1u);
    EXPECT_EQ(q->storedSettings()[0].name, "Voix");
    EXPECT_EQ(q->titleBlock().title, "Pupitre");
    EXPECT_EQ(q->schematicView(), (qrn::SchematicView{2.5, -14.0, 33.5}));

    auto r = kitProcessor();
    restore(*r, first);
    EXPECT_EQ(save(*r), first) << "saved, restored and saved again";
}

TEST(HostState, SavedRootCarriesCircuitSessionAndBuildButNeverTheOldSetup)
{
    auto p = kitProcessor();
    // An old-form state first, so that the processor's tree holds a "setup" property.
    juce::XmlElement old("Quarnel");
    old.setAttribute("schematic", kBell);
    old.setAttribute("setup", qrn::setupToJson(*described(*p, kBell), qrn::defaultSetup(*described(*p, kBell))));
    restore(*p, wrap(old));
    ASSERT_EQ(p->currentDescription()->id, kBell);

    const auto xml = xmlOf(save(*p));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Quarnel");
    EXPECT_EQ(xml->getStringAttribute("schematic"), kBell);
    EXPECT_EQ(xml->getStringAttribute("devVersion"), "5.9.7");
    EXPECT_FALSE(xml->hasAttribute("setup"));
    const auto session = nlohmann::json::parse(xml->getStringAttribute("session").toStdString());
    EXPECT_EQ(session.at("format"), 2);
    EXPECT_EQ(session.at("current"), kBell);
    EXPECT_EQ(xml->getNumChildElements(), 13);
}

// A state written before the session: one circuit, its setup, the parameter elements.
struct OldForm {
    const char* name;
    const char* schematic;  // null: no property
    std::string setup;      // empty: no property
    const char* session;    // null: no property
    const char* expectedCircuit;
    bool expectEdited;  // the setup's edited value, else the circuit's defaults
};

TEST(HostState, OldFormWithoutSessionRestoresCircuitSetupAndParameterPositions)
{
    auto probe = kitProcessor();
    const auto bell = described(*probe, kBell);
    const auto kit = described(*probe, "quarnelkit");
    const auto edited = [](const qrn::Schematic& s) {
        qrn::Setup setup = qrn::defaultSetup(s);
        setup.values[std::size_t(firstResistor(s))] = 3300.0;
        return qrn::setupToJson(s, setup);
    };
    const OldForm cases[] = {
        {"known circuit and its setup", kBell, edited(*bell), nullptr, kBell, true},
        {"unreadable session text", kBell, edited(*bell), "{\"schematics\":", kBell, true},
        {"unknown circuit, setup of the kit", "inconnu", edited(*kit), nullptr, "quarnelkit", true},
        {"unknown circuit, setup of another", "inconnu", edited(*bell), nullptr, "quarnelkit", false},
        {"no circuit and no setup", nullptr, "", nullptr, "quarnelkit", false},
        {"unreadable setup", kBell, "{\"values\":", nullptr, kBell, false},
        {"setup refused by a check", kBell,
         R"({"schematic":"briquecloche","values":{")" + bell->components[std::size_t(firstResistor(*bell))].id +
             R"(":-1}})",
         nullptr, kBell, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        juce::XmlElement xml("Quarnel");
        if (c.schematic != nullptr)
            xml.setAttribute("schematic", c.schematic);
        if (!c.setup.empty())
            xml.setAttribute("setup", c.setup);
        if (c.session != nullptr)
            xml.setAttribute("session", c.session);
        const std::pair<const char*, double> elements[] = {
            {"knob1", 0.25}, {"switch1", 3}, {"gain", -6.5}, {"bypass", 0}};
        for (const auto& [id, value] : elements) {
            auto* e = xml.createNewChildElement("PARAM");
            e->setAttribute("id", id);
            e->setAttribute("value", value);
        }

        auto p = kitProcessor();
        p->selectSchematic("briquecreux");  // somewhere else, with a history
        p->setComponent(firstResistor(*p->currentDescription()), 1000.0, qrn::Taper::lin, 0.0);
        restore(*p, wrap(xml));

        ASSERT_EQ(p->currentDescription()->id, c.expectedCircuit);
        const qrn::Session session = p->view().workbench().session();
        EXPECT_EQ(session.schematics.size(), 1u) << "the old form holds one circuit";
        const auto& entry = session.schematics.at(c.expectedCircuit);
        EXPECT_EQ(entry.memories[0], entry.memories[1]);
        EXPECT_EQ(p->liveMemory(), 0);
        EXPECT_FALSE(p->canUndo());

        const qrn::Montage live = p->captureMontage();
        qrn::Setup expected = qrn::defaultSetup(*p->currentDescription());
        if (c.expectEdited)
            expected.values[std::size_t(firstResistor(*p->currentDescription()))] = 3300.0;
        expected.knobs = live.setup.knobs;
        expected.switches = live.setup.switches;
        EXPECT_EQ(live.setup, expected);
        EXPECT_EQ(entry.memories[0].setup.knobs[0], 0.25);
        EXPECT_EQ(entry.memories[0].setup.switches[0], 3);
        EXPECT_EQ(entry.memories[0].gain, -6.5);
        EXPECT_FLOAT_EQ(plain(*p, "knob1"), 0.25f);
        EXPECT_FLOAT_EQ(plain(*p, "switch1"), 3.0f);
        EXPECT_FLOAT_EQ(plain(*p, "gain"), -6.5f);
    }
}

// JUCE 7 leaves a parameter that the restored tree has no element for at whatever value it had:
// a state must bring every parameter back, to its default when the state does not name it.
TEST(HostState, ParametersTheStateLeavesOutTakeTheirDefaults)
{
    auto source = kitProcessor();
    const juce::MemoryBlock saved = save(*source);
    auto withoutElements = [&](std::initializer_list<const char*> dropped) {
        auto xml = xmlOf(saved);
        for (const char* id : dropped) {
            for (auto* e : xml->getChildIterator()) {
                if (e->getStringAttribute("id") == id) {
                    xml->removeChildElement(e, true);
                    break;
                }
            }
        }
        return wrap(*xml);
    };

    auto p = kitProcessor();
    setParameter(*p, "bypass", 1.0f);
    restore(*p, withoutElements({"bypass"}));
    EXPECT_EQ(plain(*p, "bypass"), 0.0f) << "the session brings no bypass: its default";

    // The old form takes its positions from the parameters: a missing knob is the default's.
    auto q = kitProcessor();
    const float knob2Default = plain(*q, "knob2");
    setParameter(*q, "knob2", knob2Default > 0.5f ? 0.1f : 0.9f);
    juce::XmlElement old("Quarnel");
    old.setAttribute("schematic", "quarnelkit");
    restore(*q, wrap(old));
    EXPECT_FLOAT_EQ(plain(*q, "knob2"), knob2Default);
    EXPECT_FLOAT_EQ(float(q->view().workbench().session().schematics.at("quarnelkit").memories[0].setup.knobs[1]),
                    knob2Default);
}

// A value that is no finite number counts as missing: a NaN bypass would be saved again, and in
// the old form NaN knobs and gain would silence the engine until the gain moved.
TEST(HostState, ParameterValuesThatAreNoFiniteNumberTakeTheirDefaults)
{
    auto defaults = kitProcessor();
    const float gainDefault = plain(*defaults, "gain");
    const float knob1Default = plain(*defaults, "knob1");
    // An exponent of many digits overflowed the framework's number reading.
    for (const char* bad :
         {"nan", "-nan", "inf", "-inf", "1e999", "1e39", "1e9222222222222222222222", "0.5e-92222222222"}) {
        for (const bool oldForm : {false, true}) {
            SCOPED_TRACE(std::string(bad) + (oldForm ? ", old form" : ", with session"));
            auto source = kitProcessor();
            auto xml = xmlOf(save(*source));
            if (oldForm) {
                xml->removeAttribute("session");
                xml->setAttribute("setup", qrn::setupToJson(*source->currentDescription(), source->currentSetup()));
            }
            for (auto* e : xml->getChildIterator()) {
                const auto id = e->getStringAttribute("id");
                if (id == "bypass" || id == "gain" || id == "knob1")
                    e->setAttribute("value", bad);
            }

            auto p = kitProcessor();
            setParameter(*p, "bypass", 1.0f);
            restore(*p, wrap(*xml));
            EXPECT_EQ(plain(*p, "bypass"), 0.0f);
            EXPECT_FLOAT_EQ(plain(*p, "gain"), gainDefault);
            EXPECT_FLOAT_EQ(plain(*p, "knob1"), knob1Default);
            EXPECT_TRUE(std::isfinite(p->view().engine().gainDb()));

            const auto saved = xmlOf(save(*p));
            for (auto* e : saved->getChildIterator())
                EXPECT_TRUE(std::isfinite(e->getDoubleAttribute("value"))) << e->getStringAttribute("id");
            EXPECT_EQ(saved->getStringAttribute("session").indexOf("null,"), -1);
            EXPECT_EQ(saved->getStringAttribute("session").indexOf("\"gain\":null"), -1);
        }
    }
}

// The session text sits in one attribute with every quote escaped: a long one, with every
// character the XML writer escapes in its names, comes back whole.
TEST(HostState, LargeSessionWithEscapedCharactersComesBackWhole)
{
    auto p = kitProcessor();
    for (int i = 0; i < 3000; ++i) p->addStoredSetting("<&\"'> caf\xC3\xA9\t" + std::to_string(i));
    const juce::MemoryBlock saved = save(*p);

    auto q = kitProcessor();
    restore(*q, saved);
    ASSERT_EQ(q->storedSettings().size(), 3000u);
    EXPECT_EQ(q->storedSettings()[2999].name, "<&\"'> caf\xC3\xA9\t2999");
    EXPECT_EQ(save(*q), saved);
}

// Every kind of state this version writes: read through the state's reader it gives the elements
// the framework's own parser gives for it (which reads what the framework wrote correctly), and
// restored into a fresh instance it saves the same bytes again.
struct SavedKind {
    const char* name;
    bool english;
    std::function<void(QuarnelProcessor&)> make;
};

TEST(HostState, EveryKindOfSavedStateReadsAsWrittenAndSavesTheSameBytes)
{
    const auto englishList = [] {
        qrn::DescriptionList english;
        for (const auto& d : plugin::builtInDescriptions())
            english.push_back(std::make_shared<const qrn::Schematic>(qrn::localizedSchematic(*d, "en")));
        return english;
    };
    const auto everyCircuit = [](QuarnelProcessor& p) {
        std::vector<std::string> ids;
        for (const auto& d : p.descriptionList()) ids.push_back(d->id);
        ASSERT_EQ(ids.size(), 7u);
        float knob = 0.1f;
        for (const auto& id : ids) {
            p.selectSchematic(id);
            if (const int r = firstResistor(*p.currentDescription()); r >= 0)
                p.setComponent(r, 3900.0, qrn::Taper::lin, 0.0);
            setParameter(p, "knob1", knob += 0.1f);
            p.addStoredSetting(id);
        }
        p.selectSchematic(ids[2]);
    };
    const SavedKind cases[] = {
        {"a fresh instance", false, [](QuarnelProcessor&) {}},
        {"every built-in circuit visited and edited", false, everyCircuit},
        {"every built-in circuit, English texts", true, everyCircuit},
        {"both memories with snapshots, gain and bypass", false,
         [](QuarnelProcessor& p) {
             p.addStoredSetting("Voix");
             p.addStoredSetting("Basse");
             p.selectMemory(1);
             setParameter(p, "knob3", 0.75f);
             setParameter(p, "switch1", 2.0f);
             setParameter(p, "gain", -7.25f);
             setParameter(p, "bypass", 1.0f);
             p.addStoredSetting("Guitare");
         }},
        {"French texts", false,
         [](QuarnelProcessor& p) {
             p.setTitleField(0, "\xC3\x89galiseur \xC2\xAB passif \xC2\xBB \xE2\x80\x94 \xC2\xBD dB");
             p.setTitleField(1,
                             "Pr\xC3\xA9"
                             "ampli \xC5\x93uvre n\xC2\xB0"
                             "3");
             p.addStoredSetting(
                 "Prise n\xC2\xB0"
                 "1 : voix \xC3\xA0 l'\xC3\xA9t\xC3\xA9");
         }},
        {"English texts", true,
         [](QuarnelProcessor& p) {
             p.setTitleField(0, "Passive EQ \xE2\x80\x93 take #2");
             p.addStoredSetting(
                 "Lead vocal, 10\xE2\x80\xAF"
                 "dB cut");
         }},
        {"characters the writers escape", false,
         [](QuarnelProcessor& p) {
             p.setTitleField(0, "<&\"'> ]]> \t\r\n end");
             p.addStoredSetting(std::string("\x01 \x1F \x7F &amp; &#x1F; \\\" \\u0041"));
             p.addStoredSetting("\xF0\x9F\x8E\x9B \xE2\x82\xAC \xEF\xBF\xBF");
         }},
        {"the worked instance", false,
         [](QuarnelProcessor& p) {
             auto worked = workedInstance();
             restore(p, save(*worked));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fresh = [&] {
            return c.english ? std::make_unique<QuarnelProcessor>(englishList(), plugin::takeStartSettings())
                             : kitProcessor();
        };
        auto p = fresh();
        c.make(*p);
        const juce::MemoryBlock saved = save(*p);

        // Our record holds everything the framework's own reading finds in it.
        const auto read = plugin::readStateRecord(saved.getData(), int(saved.getSize()));
        const auto framework = xmlOf(saved);
        ASSERT_TRUE(read.has_value());
        ASSERT_NE(framework, nullptr);
        EXPECT_EQ(read->texts.schematic, framework->getStringAttribute("schematic").toStdString());
        EXPECT_EQ(read->texts.session, framework->getStringAttribute("session").toStdString());
        EXPECT_EQ(read->build, framework->getStringAttribute("devVersion").toStdString());
        EXPECT_EQ(framework->getNumAttributes(), 3);
        std::vector<plugin::StateParameter> frameworkParameters;
        for (const auto* child : framework->getChildIterator()) {
            EXPECT_EQ(child->getNumAttributes(), 2);
            frameworkParameters.push_back(
                {child->getStringAttribute("id").toStdString(), child->getDoubleAttribute("value")});
        }
        EXPECT_EQ(read->parameters, frameworkParameters);
        EXPECT_EQ(read->parameters.size(), plugin::kStateParameterIds.size());

        auto q = fresh();
        restore(*q, saved);
        EXPECT_EQ(q->currentDescription()->id, p->currentDescription()->id);
        EXPECT_EQ(q->captureMontage(), p->captureMontage());
        EXPECT_EQ(q->titleBlock(), p->titleBlock());
        EXPECT_EQ(save(*q), saved);
    }
}

struct ParameterChanges : juce::AudioProcessorListener {
    std::vector<std::pair<int, float>> changes;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.emplace_back(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
};

TEST(HostState, BypassStoredBetweenOffAndOnIsSnappedAndTheHostTold)
{
    for (const auto& [stored, expected] : {std::pair{0.7, 1.0f}, std::pair{0.3, 0.0f}, std::pair{0.5, 1.0f}}) {
        SCOPED_TRACE(stored);
        auto p = kitProcessor();
        auto xml = xmlOf(save(*p));
        for (auto* e : xml->getChildIterator())
            if (e->getStringAttribute("id") == "bypass")
                e->setAttribute("value", stored);
        if (expected == 0.0f)
            setParameter(*p, "bypass", 1.0f);
        ParameterChanges listener;
        p->addListener(&listener);
        restore(*p, wrap(*xml));
        p->removeListener(&listener);
        EXPECT_EQ(p->getBypassParameter()->getValue(), expected);
        const int index = p->getBypassParameter()->getParameterIndex();
        ASSERT_FALSE(listener.changes.empty());
        bool told = false;
        for (const auto& [i, v] : listener.changes) told = told || (i == index && v == expected);
        EXPECT_TRUE(told);
    }
}

TEST(HostState, RootTagIsComparedIgnoringCaseAndWrittenBackAsQuarnel)
{
    auto source = kitProcessor();
    source->selectSchematic(kBell);
    const juce::MemoryBlock saved = save(*source);

    auto lower = xmlOf(saved);
    lower->setTagName("quarnel");
    auto p = kitProcessor();
    restore(*p, wrap(*lower));
    EXPECT_EQ(p->currentDescription()->id, kBell);
    const auto again = xmlOf(save(*p));
    EXPECT_EQ(again->getTagName(), "Quarnel");
    EXPECT_EQ(save(*p), saved);
}

// States that must leave the processor exactly as it was: nothing saved differs afterwards and no
// edit was counted.
TEST(HostState, ForeignAndUnreadableStatesLeaveTheProcessorUntouched)
{
    auto source = kitProcessor();
    source->selectSchematic(kBell);
    const juce::MemoryBlock valid = save(*source);
    auto other = xmlOf(valid);
    other->setTagName("AutreGreffon");

    std::string deep = "<Quarnel schematic=\"briquecloche\">";
    for (int i = 0; i < 200000; ++i) deep += "<a>";
    std::string invalidUtf8 = "<Quarnel schematic=\"briquecloche\" devVersion=\"\xC3\x28\"/>";

    juce::MemoryBlock zeroLength = valid, negativeLength = valid, wrongMagic = valid;
    std::memset(static_cast<char*>(zeroLength.getData()) + 4, 0, 4);
    std::memset(static_cast<char*>(negativeLength.getData()) + 4, 0xff, 4);
    static_cast<char*>(wrongMagic.getData())[0] = 'W';

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"another plug-in's root", wrap(*other)},
        {"eight bytes", juce::MemoryBlock(valid.getData(), 8)},
        {"empty", juce::MemoryBlock()},
        {"wrong magic", wrongMagic},
        {"length zero", zeroLength},
        {"negative length", negativeLength},
        {"not XML", wrapText("Quarnel schematic=briquecloche")},
        {"nested without end", wrapText(deep)},
        {"not UTF-8", wrapText(invalidUtf8)},
        // Entities expanded without end: a stack overflow, a call that never returns.
        {"entity expanding itself", wrapText(R"(<!DOCTYPE Quarnel [<!ENTITY a "&&a;">]><Quarnel schematic="&a;"/>)")},
        {"entity of three references",
         wrapText(R"(<!DOCTYPE Quarnel [<!ENTITY a "&b;&b;&b;"><!ENTITY b "&a;&a;&a;">]><Quarnel schematic="&a;"/>)")},
        {"harmless document type", wrapText(R"(<!DOCTYPE Quarnel><Quarnel schematic="briquecloche"/>)")},
    };
    for (const auto& [name, block] : cases) {
        SCOPED_TRACE(name);
        auto p = kitProcessor();
        p->selectMemory(1);
        const juce::MemoryBlock before = save(*p);
        const int counter = p->editCount();
        restore(*p, block);
        EXPECT_EQ(p->editCount(), counter);
        EXPECT_EQ(save(*p), before);
    }
    auto p = kitProcessor();
    p->setStateInformation(nullptr, 100);
    EXPECT_EQ(p->currentDescription()->id, "quarnelkit");
}

// The parameters a state brings back are exactly the processor's.
TEST(HostState, TheStatesParameterIdsAreTheProcessorsInHostOrder)
{
    auto p = kitProcessor();
    std::vector<std::string> ids;
    for (auto* parameter : p->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            ids.push_back(ranged->getParameterID().toStdString());
    EXPECT_EQ(ids, std::vector<std::string>(plugin::kStateParameterIds.begin(), plugin::kStateParameterIds.end()));
}

// Hostile states through the processor's door, each with its bounds: the time of the restore and
// the save, the heap's growth over both, and the size of the state saved afterwards. Reading them
// once took gigabytes (base64 attributes decoded on trust, a saved state of 2.67 GB) or minutes
// (the framework's elements built one by one, distinct names pooled one by one).
struct HostileState {
    const char* what;
    std::string text;
};

std::string repeated(const std::string& open, const std::string& piece, std::size_t bytes, const std::string& close)
{
    std::string text = open;
    while (text.size() + piece.size() + close.size() <= bytes) text += piece;
    return text + close;
}

std::string distinctAttributes(const std::string& open, std::size_t bytes, const std::string& close)
{
    std::string text = open;
    for (int i = 0; text.size() + close.size() + 16 <= bytes; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text + close;
}

std::string nestedState(std::size_t levels)
{
    std::string text = "<Quarnel>";
    for (std::size_t i = 0; i < levels; ++i) text += "<a>";
    for (std::size_t i = 0; i < levels; ++i) text += "</a>";
    return text + "</Quarnel>";
}

TEST(HostState, HostileStatesAreReadAndSavedWithinBoundsOfTimeMemoryAndSize)
{
    constexpr std::size_t kMegabyte = std::size_t(1) << 20;
    const HostileState cases[] = {
        {"base64 attributes of 2 GB each on the root",
         R"(<Quarnel base64:a="2147483647." base64:b="2147483647." base64:c="2147483647."/>)"},
        {"a base64 parameter value of 2 GB", R"(<Quarnel><PARAM id="gain" base64:value="2000000000."/></Quarnel>)"},
        {"1 MB of empty elements", repeated("<Quarnel>", "<a/>", kMegabyte, "</Quarnel>")},
        {"1 MB of parameter elements",
         repeated("<Quarnel>", R"(<PARAM id="knob1" value="0.5"/>)", kMegabyte, "</Quarnel>")},
        {"1 MB of elements below a parameter",
         repeated(R"(<Quarnel><PARAM id="knob1" value="0.5">)", "<PARAM/>", kMegabyte, "</PARAM></Quarnel>")},
        {"1 MB of distinct attributes on the root", distinctAttributes("<Quarnel", kMegabyte, "/>")},
        {"1 MB of distinct attributes on a parameter",
         distinctAttributes(R"(<Quarnel><PARAM id="knob1" value="0.5")", kMegabyte, "/></Quarnel>")},
        {"1 MB nested", nestedState(kMegabyte / 7)},
        {"1 MB of text", repeated("<Quarnel>", "&lt;x&#x1F600;", kMegabyte, "</Quarnel>")},
        {"a session of 1 MB of references",
         repeated(R"(<Quarnel schematic="briquecloche" session=")", "&quot;", kMegabyte, "\"/>")},
    };
    const std::size_t freshSize = save(*kitProcessor()).getSize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.text.size(), kMegabyte + 16);
        auto p = kitProcessor();
        const juce::MemoryBlock state = wrapText(c.text);
        juce::MemoryBlock saved;
        std::chrono::duration<double> took{};
        std::int64_t growth = 0;
        {
            // Beyond 512 MB an allocation fails, rather than the machine.
            const qrn_test::HeapPeak peak(std::int64_t(512) << 20);
            const auto start = std::chrono::steady_clock::now();
            restore(*p, state);
            p->getStateInformation(saved);
            took = std::chrono::steady_clock::now() - start;
            growth = peak.growth();
        }
        // Bounds far above what it takes (a few milliseconds, a few megabytes) and far below what
        // an allocation on trust or a quadratic reading takes.
        EXPECT_LT(took.count(), 2.0);
        EXPECT_LT(growth, std::int64_t(48) << 20);
        EXPECT_LE(saved.getSize(), 2 * freshSize);
        EXPECT_GT(saved.getSize(), 0u);
    }
}

// ---- What is saved is bounded by what was read ---------------------------------------------------

// Shapes of a session or project whose reading once expanded: each a memory of the kit (its members
// beyond "schematic"), the kit's title block and, inside a session, further circuits. Each comes
// through both doors: the host's state, and a project file opened by the editor's steps.
struct Shape {
    const char* what;
    std::string memory;      // members of the kit's memory A, each after a comma
    std::string titleBlock;  // the kit's title-block object, or empty
    std::string circuits;    // further circuits of a session, each followed by a comma
    std::size_t snapshots;   // the kit's snapshots once read
};

constexpr std::size_t kMegabyte = std::size_t(1) << 20;
constexpr const char* kKit = "quarnelkit";

// `piece` as many times as fits in `bytes`, comma-separated; `count` tells how many.
std::string listOf(const std::string& piece, std::size_t bytes, std::size_t* count = nullptr)
{
    std::string text;
    std::size_t n = 0;
    while (text.size() + piece.size() + 1 <= bytes) {
        if (n++ > 0)
            text += ',';
        text += piece;
    }
    if (count)
        *count = n;
    return text;
}

std::string snapshotList(const std::string& piece, std::size_t bytes)
{
    return ",\"storedSettings\":[" + listOf(piece, bytes) + "]";
}

std::size_t countOf(const std::string& piece, std::size_t bytes)
{
    std::size_t n = 0;
    listOf(piece, bytes, &n);
    return std::min(n, qrn::kMaxSnapshotsPerMemory);
}

std::string sessionOf(const Shape& shape)
{
    std::string text = R"({"current":"quarnelkit","format":2,"schematics":{)" + shape.circuits;
    text += R"("quarnelkit":{"A":{"schematic":"quarnelkit")" + shape.memory + "}";
    if (!shape.titleBlock.empty())
        text += ",\"titleBlock\":" + shape.titleBlock;
    return text + "}}}";
}

std::string projectOf(const Shape& shape)
{
    std::string text = R"({"format":1,"kind":"quarnel-project","montage":{"schematic":"quarnelkit")" + shape.memory;
    text += R"(},"schematic":{"id":"quarnelkit"})";
    if (!shape.titleBlock.empty())
        text += ",\"titleBlock\":" + shape.titleBlock;
    return text + "}\n";
}

juce::MemoryBlock stateOf(const std::string& session)
{
    juce::XmlElement root("Quarnel");
    root.setAttribute("schematic", kKit);
    root.setAttribute("session", juce::String::fromUTF8(session.data(), int(session.size())));
    return wrap(root);
}

std::vector<Shape> hostileShapes()
{
    const std::size_t mb = kMegabyte;
    std::vector<Shape> shapes = {
        {"1 MB of empty snapshots", snapshotList("{}", mb), "", "", countOf("{}", mb)},
        {"1 MB of snapshots holding only a name", snapshotList(R"({"name":""})", mb), "", "",
         countOf(R"({"name":""})", mb)},
        {"1 MB of snapshots holding only a gain", snapshotList(R"({"gain":1})", mb), "", "",
         countOf(R"({"gain":1})", mb)},
        {"1 MB of snapshots holding a knob beyond its range", snapshotList(R"({"knobs":{"knob1":9}})", mb), "", "",
         countOf(R"({"knobs":{"knob1":9}})", mb)},
        {"1 MB of snapshot elements that are no object", snapshotList("0", mb), "", "", 0},
        {"a snapshot named with 1 MB", ",\"storedSettings\":[{\"name\":\"" + std::string(mb, 'n') + "\"}]", "", "", 1},
    };
    std::string block = "{";
    for (const char* key : {"author", "company", "created", "description", "revised", "revision", "site", "title"})
        block += std::string(block.size() > 1 ? "," : "") + "\"" + key + "\":\"" + std::string(mb / 8, 't') + "\"";
    shapes.push_back({"title-block texts of 1 MB", "", block + "}", "", 0});

    std::string members;
    for (int i = 0; members.size() < mb; ++i) members += ",\"x" + std::to_string(i) + "\":0";
    shapes.push_back({"1 MB of members a memory does not know", members, "", "", 0});

    std::string unknown;
    for (int i = 0; unknown.size() < mb; ++i) unknown += "\"c" + std::to_string(i) + R"(":{"A":{},"B":{}},)";
    shapes.push_back({"1 MB of circuits the plug-in does not know", "", "", unknown, 0});

    // Every circuit the plug-in knows, each an empty object: a few bytes read as every circuit at
    // its defaults, the most a state holds without any work of the user's.
    std::string every;
    for (const char* id : {"briquecloche", "briquecreux", "briquepassebas", "briquepassehaut", "briqueplateauaigu",
                           "briqueplateaugrave"})
        every += std::string("\"") + id + "\":{},";
    shapes.push_back({"every circuit the plug-in knows, each an empty object", "", "", every, 0});

    // Every other circuit the plug-in knows, both memories full of empty snapshots.
    std::string known;
    const auto ids = {"briquecloche",    "briquecreux",       "briquepassebas",
                      "briquepassehaut", "briqueplateauaigu", "briqueplateaugrave"};
    for (const char* id : ids) {
        const std::string memory = std::string(R"({"schematic":")") + id + "\"" + snapshotList("{}", mb / 14) + "}";
        known += std::string("\"") + id + R"(":{"A":)" + memory + R"(,"B":)" + memory + "},";
    }
    shapes.push_back({"memories of every circuit holding 1 MB of empty snapshots", snapshotList("{}", mb / 14), "",
                      known, countOf("{}", mb / 14)});
    return shapes;
}

// A state holding every circuit at its defaults: the most a state holds without any work of the
// user's, and what a state read from a few bytes may grow to.
std::size_t everyCircuitFreshSize()
{
    auto p = kitProcessor();
    for (const auto& d : p->descriptionList()) p->selectSchematic(d->id);
    p->selectSchematic(kKit);
    return save(*p).getSize();
}

struct DoorFigures {
    double seconds = 0.0;
    std::int64_t heapGrowth = 0;
    std::size_t stateSaved = 0;
    std::size_t projectSaved = 0;
};

void expectWithinBounds(const DoorFigures& f, std::size_t input, std::size_t freshState)
{
    // Bounds far above what it takes (tens of milliseconds, a few tens of megabytes) and far below
    // what a snapshot list written back whole takes (a hundred times the input, seconds, a
    // gigabyte).
    EXPECT_LT(f.seconds, 2.0);
    EXPECT_LT(f.heapGrowth, std::int64_t(96) << 20);
    EXPECT_GT(f.stateSaved, 0u);
    EXPECT_LE(f.stateSaved, 2 * input + freshState);
}

TEST(HostState, WhatIsSavedAfterAnyReadingIsBoundedByWhatWasReadThroughBothDoors)
{
    const std::size_t freshState = everyCircuitFreshSize();
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("shapes");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const juce::File saved = folder.getChildFile("saved.quarnel");
    std::size_t freshProject = 0;
    {
        std::string error;
        ASSERT_TRUE(kitProcessor()->saveProject(saved, error)) << error;
        freshProject = std::size_t(saved.getSize());
    }
    for (const Shape& shape : hostileShapes()) {
        SCOPED_TRACE(shape.what);
        {
            SCOPED_TRACE("through the host's state");
            const juce::MemoryBlock state = stateOf(sessionOf(shape));
            auto p = kitProcessor();
            DoorFigures f;
            juce::MemoryBlock written;
            {
                const qrn_test::HeapPeak peak(std::int64_t(512) << 20);
                const auto start = std::chrono::steady_clock::now();
                restore(*p, state);
                p->getStateInformation(written);
                f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                f.heapGrowth = peak.growth();
            }
            f.stateSaved = written.getSize();
            expectWithinBounds(f, state.getSize(), freshState);
            EXPECT_EQ(p->currentDescription()->id, kKit);
            EXPECT_EQ(p->storedSettings().size(), shape.snapshots);
        }
        {
            SCOPED_TRACE("through a project file");
            const std::string text = projectOf(shape);
            const juce::File file = folder.getChildFile("shape.quarnel");
            ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));
            auto p = kitProcessor();
            DoorFigures f;
            juce::MemoryBlock written;
            std::string error;
            {
                const qrn_test::HeapPeak peak(std::int64_t(512) << 20);
                const auto start = std::chrono::steady_clock::now();
                // The editor's steps to open a project, then the host's save and the user's.
                std::string read, id;
                qrn::Montage montage;
                qrn::TitleBlock block;
                const auto list = p->descriptionList();
                ASSERT_TRUE(plugin::readProjectText(file, read, error)) << error;
                ASSERT_TRUE(qrn::projectFromText(read, qrn::resolverOver(list), id, montage, block, error)) << error;
                p->openProject(id, montage, block, file);
                p->getStateInformation(written);
                ASSERT_TRUE(p->saveProject(saved, error)) << error;
                f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                f.heapGrowth = peak.growth();
            }
            f.stateSaved = written.getSize();
            f.projectSaved = std::size_t(saved.getSize());
            expectWithinBounds(f, text.size(), freshState);
            EXPECT_LE(f.projectSaved, 2 * text.size() + freshProject);
            EXPECT_EQ(p->storedSettings().size(), shape.snapshots);
        }
    }
    folder.deleteRecursively();
}

// ---- A state that settles ------------------------------------------------------------------------

// States saved before hold their parameters in their ids' byte order, as the framework's tree made
// them: a state read and saved again by this build keeps those bytes (a session kept by a host
// reloads and saves as it was).
TEST(HostState, ParametersAreSavedInTheOrderOfStatesSavedBefore)
{
    auto p = kitProcessor();
    const juce::MemoryBlock saved = save(*p);
    const auto record = plugin::readStateRecord(saved.getData(), int(saved.getSize()));
    ASSERT_TRUE(record);
    std::vector<std::string> ids;
    for (const auto& parameter : record->parameters) ids.push_back(parameter.id);
    const std::vector<std::string> before{"bypass", "gain",    "knob1",   "knob2",   "knob3",   "knob4",  "knob5",
                                          "knob6",  "switch1", "switch2", "switch3", "switch4", "switch5"};
    EXPECT_EQ(ids, before);
}

// Whatever a host or a file sets, the state saved, read and saved again gives the same bytes: the
// host's values beyond what the circuit takes are saved as the values in force, and the parameter
// elements are written in one order whatever order or subset the state had.
struct SettleCase {
    const char* what;
    std::function<void(juce::XmlElement&)> change;  // on a fresh kit's saved state
    std::function<void(QuarnelProcessor&)> host;    // then what the host sets, if anything
};

void setParam(juce::XmlElement& root, const char* id, const char* value)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute("id") == id)
            child->setAttribute("value", value);
}

void patchSession(juce::XmlElement& root, const char* mergePatch)
{
    auto session = nlohmann::json::parse(root.getStringAttribute("session").toStdString());
    session.merge_patch(nlohmann::json::parse(mergePatch));
    root.setAttribute("session", juce::String::fromUTF8(session.dump().c_str()));
}

TEST(HostState, AStateSavedReadAndSavedAgainGivesTheSameBytes)
{
    const std::vector<SettleCase> cases = {
        {"a host's switch beyond the circuit's positions", nullptr,
         [](QuarnelProcessor& p) { setParameter(p, "switch3", 12.0f); }},
        {"a state's switch beyond the circuit's positions", [](juce::XmlElement& r) { setParam(r, "switch3", "12"); },
         nullptr},
        {"an old state's switch beyond the circuit's positions",
         [](juce::XmlElement& r) {
             r.removeAttribute("session");
             setParam(r, "switch3", "12");
         },
         nullptr},
        {"a session's switch beyond the circuit's positions",
         [](juce::XmlElement& r) {
             patchSession(r, R"({"schematics":{"quarnelkit":{"A":{"switches":{"switch3":12}}}}})");
         },
         nullptr},
        {"parameters on slots the circuit leaves free",
         [](juce::XmlElement& r) {
             setParam(r, "knob6", "0.8");
             setParam(r, "switch5", "9");
         },
         [](QuarnelProcessor& p) { setParameter(p, "knob6", 0.4f); }},
        {"parameters missing",
         [](juce::XmlElement& r) {
             for (const char* id : {"knob1", "switch2", "gain", "bypass"})
                 r.removeChildElement(r.getChildByAttribute("id", id), true);
         },
         nullptr},
        {"parameters in another order",
         [](juce::XmlElement& r) {
             std::vector<juce::XmlElement*> children;
             for (auto* child : r.getChildIterator()) children.push_back(new juce::XmlElement(*child));
             r.deleteAllChildElements();
             for (auto it = children.rbegin(); it != children.rend(); ++it) r.addChildElement(*it);
         },
         nullptr},
        {"values beyond the parameters' ranges",
         [](juce::XmlElement& r) {
             setParam(r, "knob1", "5");
             setParam(r, "knob2", "-3");
             setParam(r, "switch1", "-4");
             setParam(r, "gain", "100");
             setParam(r, "bypass", "0.7");
         },
         nullptr},
        {"snapshots held partly",
         [](juce::XmlElement& r) {
             patchSession(
                 r,
                 R"({"schematics":{"quarnelkit":{"A":{"storedSettings":[{},{"name":"x"},{"switches":{"switch3":12}}]}}}})");
         },
         nullptr},
    };
    const juce::MemoryBlock fresh = save(*kitProcessor());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto xml = xmlOf(fresh);
        ASSERT_NE(xml, nullptr);
        if (c.change)
            c.change(*xml);
        auto p = kitProcessor();
        restore(*p, wrap(*xml));
        if (c.host)
            c.host(*p);
        const juce::MemoryBlock first = save(*p);
        ASSERT_GT(first.getSize(), 8u);
        auto q = kitProcessor();
        restore(*q, first);
        EXPECT_EQ(save(*q), first) << xmlOf(save(*q))->toString() << "\n" << xmlOf(first)->toString();
        restore(*p, first);
        EXPECT_EQ(save(*p), first);
    }
}

// The host hands the state over as a pointer and a size, and its memory goes on after them: the
// reader takes the text up to the length field or the size, whichever ends first, and never looks
// at the bytes beyond. Those bytes here are ones that would spoil the state (a byte that is no
// UTF-8, the rest of a character); a zero ends them so that a reader that overruns still stops
// inside this buffer.
struct HostBytes {
    const char* what;
    std::uint32_t lengthField;  // what the length field says beyond the saved text's length
    int givenSize;              // the bytes given beyond the header and the saved text
    std::string textEnd;        // appended to the saved text
    std::string beyond;         // in memory after the given size
    bool restored;
};

TEST(HostState, TextIsReadWithinTheLengthFieldAndTheGivenSizeOnly)
{
    auto source = kitProcessor();
    source->selectSchematic(kBell);
    const juce::MemoryBlock saved = save(*source);
    std::uint32_t savedLength = 0;
    std::memcpy(&savedLength, static_cast<const char*>(saved.getData()) + 4, 4);
    const std::string text(static_cast<const char*>(saved.getData()) + 8,
                           juce::ByteOrder::swapIfBigEndian(savedLength));
    ASSERT_EQ(text.back(), '>');

    const std::uint32_t huge = 0x7fffffff - std::uint32_t(text.size());
    const HostBytes cases[] = {
        {"length field far beyond the data", huge, 0, "", "\xFF", true},
        {"length field one past the data", 1, 0, "", "\xFF", true},
        {"length field short of the given size", 0, 1, "\xFF", "", true},
        // A text that stops inside a character is no UTF-8, wherever the rest of it lies.
        {"whole character after the root", 2, 2, "\xC3\xA9", "", true},
        {"length field cuts a character", 1, 2, "\xC3\xA9", "", false},
        {"given size cuts a character", 2, 1, "\xC3", "\xA9", false},
        {"both cut a character", 1, 1, "\xC3", "\xA9", false},
    };
    for (const HostBytes& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t length = juce::ByteOrder::swapIfBigEndian(std::uint32_t(text.size()) + c.lengthField);
        std::vector<char> bytes(8);
        std::memcpy(bytes.data(), saved.getData(), 4);
        std::memcpy(bytes.data() + 4, &length, 4);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.insert(bytes.end(), c.textEnd.begin(), c.textEnd.end());
        const int size = int(8 + text.size()) + c.givenSize;
        ASSERT_LE(std::size_t(size), bytes.size());
        bytes.insert(bytes.end(), c.beyond.begin(), c.beyond.end());
        bytes.push_back('\0');

        auto p = kitProcessor();
        const int counter = p->editCount();
        p->setStateInformation(bytes.data(), size);
        EXPECT_EQ(p->currentDescription()->id, c.restored ? kBell : "quarnelkit");
        if (!c.restored) {
            EXPECT_EQ(p->editCount(), counter);
        }
    }
}

TEST(HostState, SessionDecidesCircuitAndMemoryWhateverWasLive)
{
    // Saved on the kit's memory A; restored into an instance that has memory B live.
    auto source = kitProcessor();
    setParameter(*source, "knob1", 0.125f);
    const juce::MemoryBlock saved = save(*source);
    auto p = kitProcessor();
    p->selectMemory(1);
    setParameter(*p, "knob1", 0.875f);
    restore(*p, saved);
    EXPECT_EQ(p->liveMemory(), 0);
    EXPECT_FLOAT_EQ(plain(*p, "knob1"), 0.125f);

    // A session whose current circuit the list does not hold: the first description.
    auto bellSource = kitProcessor();
    bellSource->selectSchematic(kBell);
    auto xml = xmlOf(save(*bellSource));
    auto session = nlohmann::json::parse(xml->getStringAttribute("session").toStdString());
    session["current"] = "inconnu";
    xml->setAttribute("session", juce::String::fromUTF8(session.dump().c_str()));
    xml->setAttribute("schematic", kBell);  // only the old form reads it
    auto q = kitProcessor();
    q->selectSchematic("briquecreux");
    restore(*q, wrap(*xml));
    EXPECT_EQ(q->currentDescription()->id, "quarnelkit");
    EXPECT_EQ(q->view().workbench().session().current, "quarnelkit");
    EXPECT_EQ(q->view().workbench().session().schematics.count(kBell), 1u) << "the bell's entry is kept";
    EXPECT_EQ(q->view().workbench().session().schematics.count("briquecreux"), 0u)
        << "the session replaces the old one";
}

// The host saves and restores on a thread of its own while the interface switches language, which
// replaces the list of descriptions: every saved state must still name every visited circuit.
TEST(HostState, HostThreadSavesAndRestoresWhileTheLanguageChanges)
{
    auto p = kitProcessor();
    p->selectSchematic(kBell);
    p->selectSchematic("quarnelkit");
    std::atomic<bool> done{false};
    std::atomic<int> incomplete{0};
    std::thread host([&] {
        for (int i = 0; i < 300; ++i) {
            const juce::MemoryBlock block = save(*p);
            const auto xml = xmlOf(block);
            if (xml == nullptr) {
                ++incomplete;
                continue;
            }
            const auto session = nlohmann::json::parse(xml->getStringAttribute("session").toStdString());
            if (session.at("schematics").size() != 2)
                ++incomplete;
            if (i % 20 == 0)
                restore(*p, block);
        }
        done = true;
    });
    bool english = false;
    while (!done) {
        english = !english;
        p->useLanguage(english ? "en" : "fr");
    }
    host.join();
    EXPECT_EQ(incomplete.load(), 0);
}

// Whatever bytes a host hands over, the call returns and leaves a processor that works: random
// bytes, and valid states damaged byte-wise, in their length field, or in their XML text.
TEST(HostState, RandomAndMutatedStatesNeverBreakTheProcessor)
{
    auto source = workedInstance();
    const juce::MemoryBlock valid = save(*source);
    const std::string validText = xmlOf(valid)->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();

    std::mt19937 random(20240611);
    const auto below = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(random() % n); };
    auto p = kitProcessor();
    int restoredCount = 0;
    int installed = 0;  // rounds whose state was taken (its session, or the old form)
    for (int round = 0; round < 3000; ++round) {
        juce::MemoryBlock block;
        const int kind = round % 5;
        if (kind == 0) {
            std::string bytes(below(400), '\0');
            for (auto& b : bytes) b = char(random());
            if (round % 2 == 0 && bytes.size() >= 8)
                std::memcpy(bytes.data(), "VC2!", 4);
            block = juce::MemoryBlock(bytes.data(), bytes.size());
        } else if (kind == 1) {
            block = valid;
            auto* bytes = static_cast<unsigned char*>(block.getData());
            for (std::size_t k = 0, n = 1 + below(8); k < n; ++k)
                bytes[below(block.getSize())] = static_cast<unsigned char>(random());
        } else if (kind == 2) {
            block = valid;
            if (round % 4 == 0) {
                const std::uint32_t length = std::uint32_t(random());
                std::memcpy(static_cast<char*>(block.getData()) + 4, &length, 4);
            } else {
                block.setSize(below(block.getSize()));
            }
        } else {
            // Text-level damage, wrapped properly so that the XML reader and the JSON readers
            // behind it see it: characters replaced, removed or repeated.
            std::string text = validText;
            for (std::size_t k = 0, n = 1 + below(6); k < n && !text.empty(); ++k) {
                const std::size_t at = below(text.size());
                switch (random() % 3) {
                case 0: text[at] = "<>\"'{}[],:0-9.eAa\\/ &;#"[below(23)]; break;
                case 1: text.erase(at, 1 + below(20)); break;
                default: text.insert(at, text.substr(at, below(40))); break;
                }
            }
            block = wrapText(text);
        }
        const int counter = p->editCount();
        restore(*p, block);
        if (p->editCount() != counter)
            ++installed;

        const auto [description, setup] = p->currentCircuit();
        ASSERT_NE(description, nullptr);
        const auto& id = description->id;
        const qrn::Session session = p->view().workbench().session();
        ASSERT_EQ(session.current, id) << "round " << round;
        ASSERT_EQ(session.schematics.count(id), 1u) << "round " << round;
        ASSERT_EQ(setup.values.size(), description->components.size()) << "round " << round;
        ASSERT_TRUE(p->liveMemory() == 0 || p->liveMemory() == 1);
        if (round % 100 == 0) {
            // Still a working instance: what it saves restores, and saves the same from then on.
            const juce::MemoryBlock once = save(*p);
            auto q = kitProcessor();
            restore(*q, once);
            const juce::MemoryBlock twice = save(*q);
            auto r = kitProcessor();
            restore(*r, twice);
            ASSERT_EQ(save(*r), twice) << "round " << round;
            ++restoredCount;
        }
    }
    EXPECT_EQ(restoredCount, 30);
    // Damage that only the wrapper refuses would leave the readers behind it untested.
    EXPECT_GT(installed, 300);
}

}  // namespace
