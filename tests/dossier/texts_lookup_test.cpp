// The dossier's text lookup: the input's language first (an empty text included), then the
// built-in French text, then the key itself; placeholders filled once, never re-searched.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "dossier/texts.h"

namespace {

TEST(DossierTexts, LookupOrderAndPlaceholders)
{
    const std::map<std::string, std::string> english = {
        {"dossier.page", "page %1 of %2"},
        {"dossier.footer", ""},  // present but empty: prints nothing
        {"dossier.custom", "%2 then %1 then %2"},
    };
    const qrn::Texts texts{&english};
    struct Case {
        const char* key;
        std::string a1, a2;
        const char* expected;
    };
    const Case cases[] = {
        {"dossier.page", "2", "5", "page 2 of 5"},
        {"dossier.footer", "T", "A", ""},
        {"dossier.parts", "", "", "Liste des composants"},  // French fallback
        {"dossier.curves.range", "0 %", "100 %", "0 % à 100 %"},
        {"dossier.nothing", "x", "y", "dossier.nothing"},  // unknown: the key itself
        {"dossier.custom", "a", "b", "b then a then b"},
        // a1 is filled first, so a "%2" that it brings in is filled too
        {"dossier.page", "%2", "9", "page 9 of 9"},
        // a2 is never searched again for placeholders
        {"dossier.page", "1", "%1", "page 1 of %1"},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(c.key, c.a1, c.a2), c.expected) << c.key;

    const qrn::Texts none{};
    EXPECT_EQ(none("dossier.unit.hz"), "Hz");
}

TEST(DossierTexts, ReplaceAllResumesAfterTheInsertedText)
{
    EXPECT_EQ(qrn::replaceAll("%1-%1", "%1", "%1%1"), "%1%1-%1%1");
    EXPECT_EQ(qrn::replaceAll("aaa", "a", "b"), "bbb");
    EXPECT_EQ(qrn::replaceAll("", "a", "b"), "");
    EXPECT_EQ(qrn::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(qrn::replaceAll("\u2126 \u03A9", "\u2126", "\u03A9"), "\u03A9 \u03A9");
}

}  // namespace
