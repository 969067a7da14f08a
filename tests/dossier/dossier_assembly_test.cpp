// The dossier's input as the editor makes it: every dossier text, the title block's labels and
// dates in the interface language, and a decimal mark the value texts can carry.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/version.h"
#include "dossier/dossier_assembly.h"
#include "dossier_fixture.h"
#include "texts/dossier_texts.h"

namespace {

// A language whose every text names its key and whose dates name their ISO text, with the decimal
// mark given apart.
qrn::DossierLanguage marked(std::string decimal)
{
    return {
        [decimal](std::string_view key) { return key == "number.decimal" ? decimal : "<" + std::string(key) + ">"; },
        [](const std::string& iso) { return "[" + iso + "]"; }};
}

qrn::DossierContent content()
{
    qrn::DossierContent c;
    c.schematic = dossier_fixture::builtIn("briquecloche.json");
    c.setup = qrn::defaultSetup(*c.schematic);
    c.titleBlock.title = "Cloche";
    c.titleBlock.created = "2026-12-12";
    c.titleBlock.revised = "";
    return c;
}

TEST(DossierAssembly, TextsLabelsAndDatesComeFromTheLanguage)
{
    const qrn::DossierInput in = qrn::dossierInput(content(), marked("."), {"<svg/>", {"a", "b"}});

    ASSERT_EQ(in.texts.size(), qrn::dossierFrenchText().size());
    for (const auto& [key, french] : qrn::dossierFrenchText()) EXPECT_EQ(in.texts.at(key), "<" + key + ">");
    const qrn::TitleBlockText& t = in.titleText;
    EXPECT_TRUE(t.show);
    EXPECT_EQ(t.title, "Cloche");
    EXPECT_EQ(t.titleLabel, "<titleblock.title>");
    EXPECT_EQ(t.schematicLabel, "<titleblock.schematic>");
    EXPECT_EQ(t.created, "[2026-12-12]");
    EXPECT_EQ(t.revised, "[]");
    EXPECT_EQ(in.product, qrn::kProductText);
    EXPECT_EQ(in.logoSvg, "<svg/>");
    EXPECT_EQ(in.fontData, (std::vector<std::string>{"a", "b"}));
}

// The value texts are ASCII: a mark outside ASCII, or none, prints as the comma.
TEST(DossierAssembly, DecimalMarkIsTheLanguagesFirstCharacterWhenASCII)
{
    const struct {
        const char* text;
        char mark;
    } cases[] = {
        {".", '.'},      {",", ','},      {"", ','},
        {".,", '.'},     {"\u066B", ','},  // Arabic decimal separator: its first byte is no character
        {"\u00B7", ','},                   // middle dot
    };
    for (const auto& c : cases)
        EXPECT_EQ(qrn::dossierInput(content(), marked(c.text), {}).decimal, c.mark) << '"' << c.text << '"';
}

}  // namespace
