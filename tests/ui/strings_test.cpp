/*
 * Exercises the text service ui::Strings from end to end: lookup with its fallbacks, placeholder
 * replacement, choice of a language from embedded or on-disk JSON, number, resistance and date
 * writing, date parsing, and lookup from a second thread. The tests all share the one instance
 * returned by Strings::get(), so the current language and the added tables outlive the test that
 * set them. That is why tests choose the language they need before they check texts, and go back
 * to French when they finish. Tests that need files on disk use the LanguageFolder fixture; the
 * others hand their JSON to addLanguage.
 */
#include "headless.h"

#include "ui/strings.h"
#include "texts/language_file.h"
#include "u8_text.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Language files live in Documents/Orvell/Quarnel/Langues under the test's own HOME. Each test
// that writes there starts from an empty folder and, since the service is process-wide, puts the
// embedded English and French back when it ends.
class LanguageFolder : public ::testing::Test {
protected:
    // The deletion comes first so that files left by an interrupted run cannot enter the list. If
    // the folder cannot be created, the fatal assertion makes GoogleTest skip the test body,
    // though TearDown still runs.
    void SetUp() override
    {
        folder = ui::Strings::get().folder();
        folder.deleteRecursively();
        ASSERT_TRUE(folder.createDirectory());
    }

    // Deleting the files does not undo what the service has already loaded. Adding the embedded
    // English again replaces a table such as the one-key "en" of en.json, and French is chosen
    // last so that the next test does not start in a language whose file is gone.
    void TearDown() override
    {
        folder.deleteRecursively();
        auto& s = ui::Strings::get();
        s.addLanguage(juce::String::fromUTF8(BinaryData::en_json, BinaryData::en_jsonSize));
        s.setLanguage("fr");
    }

    // Uses EXPECT_TRUE because the fatal ASSERT macros only compile in functions returning void. A
    // failed write is reported, but the test goes on.
    juce::File write(const juce::String& name, const juce::String& text)
    {
        auto f = folder.getChildFile(name);
        EXPECT_TRUE(f.replaceWithText(text));
        return f;
    }

    // Asked of the service in SetUp instead of being built here, so the tests write exactly where
    // the service looks.
    juce::File folder;
};

TEST(StringsLookup, FallsBackFromLanguageToFrenchToKey)
{
    auto& s = ui::Strings::get();
    // Sets up three cases in one table: "top.gain" is present but empty, "new.key" is unknown to
    // French, and "prefs.close" is left out.
    s.addLanguage(u8(R"({ "code": "xx", "language": "Test", "strings": { "top.gain": "", "new.key": "nouveau" } })"));

    s.setLanguage("fr");
    EXPECT_EQ(s.lookup("top.gain"), "GAIN") << "French ignores the added languages";
    // The fallback leads to French and then to the bracketed key, not to other added languages:
    // "xx" holds "new.key", yet it is not found while French is current.
    EXPECT_EQ(s.lookup("new.key"), "[new.key]");

    s.setLanguage("xx");
    EXPECT_EQ(s.current(), "xx");
    EXPECT_EQ(s.lookup("top.gain"), "") << "an empty translation is a translation";
    EXPECT_EQ(s.lookup("prefs.close"), "Fermer") << "a missing key falls back to French";
    EXPECT_EQ(s.lookup("new.key"), "nouveau") << "keys French lacks can be looked up";
    EXPECT_EQ(s.lookup("no.such.key"), "[no.such.key]");
    EXPECT_EQ(s.lookup(""), "[]");

    s.setLanguage("en");
    EXPECT_EQ(s.lookup("prefs.close"), "Close");
    s.setLanguage("fr");
}

TEST(StringsLookup, TrReplacesTheFirstPlaceholderAndDropsTheSecond)
{
    auto& s = ui::Strings::get();
    s.setLanguage("fr");
    EXPECT_EQ(s.tr("value.error.small", u8("1 Ω")), u8("Trop petit : au moins 1 Ω"));
    EXPECT_EQ(s.tr("param.named", "LEVEL"), "LEVEL ");
    s.setLanguage("en");
    EXPECT_EQ(s.tr("value.error.small", u8("1 Ω")), u8("Too small: at least 1 Ω"));
    s.setLanguage("fr");
}

TEST(StringsLookup, ReplaceArgsLeavesPlaceholdersInsideTheArgumentsAsTyped)
{
    struct Case {
        const char* text;
        const char* a;
        const char* b;
        const char* expected;
    };
    // Replacement has to be a single pass over the original text. With "%1 %2", "R%2" and "aigu",
    // replacing %1 first and then %2 would give "Raigu aigu" instead of "R%2 aigu". A "%" not
    // followed by 1 or 2 is plain text, and doubling it is no escape: in "%%1" the first sign
    // stays and "%1" becomes "a".
    const Case cases[] = {
        {"%1 %2", "LEVEL", "aigu", "LEVEL aigu"},
        {"%1 %2", "R%2", "aigu", "R%2 aigu"},  // a user's designator holding "%2"
        {"%2 then %1", "%1", "x", "x then %1"},
        {"%1, %1 and %3", "a", "b", "a, a and %3"},
        {"100 %", "a", "b", "100 %"},
        {"%", "a", "b", "%"},
        {"%%1", "a", "b", "%a"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::Strings::replaceArgs(c.text, c.a, c.b), c.expected) << c.text << " / " << c.a;
}

TEST(StringsLanguage, UnknownBlankOrCapitalisedCodesGiveFrenchWithoutRevision)
{
    auto& s = ui::Strings::get();
    s.setLanguage("fr");
    // Earlier tests have already moved the counter of the shared service, so only differences from
    // this value mean anything.
    const int start = s.revision();

    s.setLanguage("en");
    EXPECT_EQ(s.current(), "en");
    EXPECT_EQ(s.revision(), start + 1);
    // The blanks are trimmed before the code is compared with the current one, so this counts as
    // choosing "en" again.
    s.setLanguage("  en ");
    EXPECT_EQ(s.revision(), start + 1) << "choosing the current language again changes nothing";

    // " fr " is trimmed to the real code, while "EN" is unknown because codes are compared with
    // their case.
    for (const char* code : {"", "   ", " fr ", "EN", "de"}) {
        // Going through English first makes each code prove its own return to French; otherwise
        // the French left by the previous round would satisfy the check.
        s.setLanguage("en");
        s.setLanguage(code);
        EXPECT_EQ(s.current(), "fr") << "'" << code << "'";
    }
}

TEST_F(LanguageFolder, FilesAreListedAfterFrenchAndReadAgainWhenChosen)
{
    auto& s = ui::Strings::get();
    write("b.json", u8(R"({ "language": "Deutsch", "code": " de ", "strings": { "prefs.close": "Schließen" } })"));
    write("c.json", R"({ "code": "nl" })");                                  // listed, no strings
    write("d.json", R"({ "code": "fr", "strings": { "top.gain": "x" } })");  // French cannot be replaced
    write("e.json", R"({ "code": "", "strings": {} })");
    write("f.json", "not json");
    write("g.json", R"(["code", "xx"])");
    write("h.txt", R"({ "code": "txt", "strings": {} })");  // not a .json name
    write(".hidden.json", R"({ "code": "hid", "language": "", "strings": {} })");
    folder.getChildFile("sub").createDirectory();
    folder.getChildFile("sub").getChildFile("i.json").replaceWithText(R"({ "code": "sub", "strings": {} })");

    const auto list = s.availableLanguages();
    // Fatal because the checks below index the list and take its first four codes, which would run
    // out of bounds on a shorter one.
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0].code, "fr");
    EXPECT_EQ(list[0].name, u8("Français"));
    EXPECT_TRUE(list[0].path.isEmpty());
    std::vector<juce::String> codes;
    for (const auto& l : list) codes.push_back(l.code);
    // Files follow in name order: ".hidden.json" sorts before "b.json" and "c.json", hence hid,
    // de, nl. Only these first four places are fixed; the embedded English is counted further
    // down, wherever it stands.
    EXPECT_EQ(std::vector<juce::String>(codes.begin(), codes.begin() + 4),
              (std::vector<juce::String>{"fr", "hid", "de", "nl"}));
    EXPECT_EQ(list[1].name, "hid") << "an empty display name gives the code";
    EXPECT_EQ(list[2].name, "Deutsch");
    EXPECT_EQ(list[2].path, folder.getChildFile("b.json").getFullPathName());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "en"), 1) << "the embedded English, without a file";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "sub"), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "txt"), 0);

    s.setLanguage("de");
    EXPECT_EQ(s.current(), "de");
    EXPECT_EQ(s.lookup("prefs.close"), u8("Schließen"));

    // The file is read again at every choice: a changed text shows, a dropped key falls back.
    write("b.json", R"({ "code": "de", "strings": { "top.gain": "VERSTÄRKUNG" } })");
    // Leaving "de" is necessary: choosing the language that is already current changes nothing, so
    // the new file would not be read.
    s.setLanguage("fr");
    s.setLanguage("de");
    EXPECT_EQ(s.lookup("prefs.close"), "Fermer");

    s.setLanguage("nl");
    EXPECT_EQ(s.current(), "fr") << "a file without strings cannot be chosen";
}

TEST_F(LanguageFolder, AFileWithCodeEnReplacesTheEmbeddedEnglishWhole)
{
    auto& s = ui::Strings::get();
    // The delimiter j is needed because the display name contains a closing parenthesis followed
    // by a quote, which would end a plain raw string early.
    write("en.json", R"j({ "language": "English (mine)", "code": "en", "strings": { "top.gain": "LEVEL" } })j");

    const auto list = s.availableLanguages();
    int english = 0;
    for (const auto& l : list)
        if (l.code == "en") {
            ++english;
            EXPECT_EQ(l.name, "English (mine)");
            EXPECT_EQ(l.path, folder.getChildFile("en.json").getFullPathName());
        }
    EXPECT_EQ(english, 1);

    s.setLanguage("en");
    EXPECT_EQ(s.lookup("top.gain"), "LEVEL");
    EXPECT_EQ(s.lookup("prefs.close"), "Fermer") << "the embedded texts are gone, French stands in";
}

TEST_F(LanguageFolder, TwoFilesOfOneCodeAreBothListedAndTheLaterWins)
{
    auto& s = ui::Strings::get();
    write("a.json", R"({ "language": "One", "code": "zz", "strings": { "top.gain": "first" } })");
    write("b.json", R"({ "language": "Two", "code": "zz", "strings": { "top.gain": "second" } })");
    int count = 0;
    for (const auto& l : s.availableLanguages()) count += l.code == "zz" ? 1 : 0;
    EXPECT_EQ(count, 2);
    // b.json comes after a.json in name order, so its table is the one expected to remain for
    // "zz".
    s.setLanguage("zz");
    EXPECT_EQ(s.lookup("top.gain"), "second");
}

// A language file is read whole and parsed: one beyond the limit is not read at all, however
// valid its text; one just within it is.
TEST_F(LanguageFolder, FilesLargerThanALanguageFileCanBeAreNeitherListedNorChosen)
{
    auto& s = ui::Strings::get();
    // Inserts spaces right after the opening brace, where JSON ignores them, so the text stays
    // valid and has exactly the requested number of bytes. The size must not be below the length
    // of the unpadded text, or the unsigned subtraction wraps around.
    const auto padded = [](const char* code, std::size_t size) {
        std::string text = std::string(R"({ "code": ")") + code + R"(", "strings": { "top.gain": "G" } })";
        text.insert(1, size - text.size(), ' ');
        return text;
    };
    // The two sizes differ by one byte and pin the limit as inclusive: kMaxLanguageFileBytes is
    // accepted, one more is not. They are written as raw data so that the count on disk is exact.
    const std::string over = padded("big", qrn::kMaxLanguageFileBytes + 1);
    const std::string within = padded("fit", qrn::kMaxLanguageFileBytes);
    folder.getChildFile("big.json").replaceWithData(over.data(), over.size());
    folder.getChildFile("fit.json").replaceWithData(within.data(), within.size());

    std::vector<juce::String> codes;
    for (const auto& l : s.availableLanguages()) codes.push_back(l.code);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "big"), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "fit"), 1);
    s.setLanguage("big");
    EXPECT_EQ(s.current(), "fr");
    s.setLanguage("fit");
    EXPECT_EQ(s.current(), "fit");
    s.setLanguage("fr");
}

TEST_F(LanguageFolder, MalformedFilesAreIgnoredWithoutHarm)
{
    auto& s = ui::Strings::get();
    // Covers empty and cut-off JSON, roots that are not objects, "strings" given as an array, and
    // broken encoding: "\xc3" opens a two-byte UTF-8 sequence that never ends. The entry with the
    // numeric code 7 is different, since it is expected to load under the code "7".
    const char* const bad[] = {
        "",
        "{",
        "[]",
        "null",
        "42",
        "{\"code\": \"yy\", \"strings\": [1, 2]}",
        "{\"code\": 7, \"strings\": {\"top.gain\": 8, \"prefs.close\": null, \"x\": {\"y\": true}}}",
        "\xff\xfe{\x00",
        "{\"code\": \"ww\", \"strings\": {\"k\": \"\xc3\"}}",
    };
    int i = 0;
    for (const char* text : bad)
        folder.getChildFile("bad" + juce::String(i++) + ".json").replaceWithData(text, std::strlen(text));
    // A text nested two hundred thousand levels deep: taken as its JSON text, it must not take the
    // stack with it; the file's other texts still count.
    const std::string deep = R"({ "code": "dp", "strings": { "top.gain": )" + std::string(200000, '[') +
                             std::string(200000, ']') + R"(, "prefs.close": "Zu" } })";
    folder.getChildFile("deep.json").replaceWithData(deep.data(), deep.size());
    // The result does not matter here; the call only has to come back after meeting all these
    // files, the deeply nested one included.
    s.availableLanguages();
    s.setLanguage("yy");
    EXPECT_EQ(s.current(), "fr");
    s.setLanguage("ww");
    EXPECT_EQ(s.current(), "fr");

    s.setLanguage("dp");
    EXPECT_EQ(s.current(), "dp");
    EXPECT_EQ(s.lookup("prefs.close"), "Zu");

    // Non-text members are taken as their JSON text.
    s.setLanguage("7");
    EXPECT_EQ(s.current(), "7");
    EXPECT_EQ(s.lookup("top.gain"), "8");
    // A JSON null becomes an empty text, not the word "null". As an empty translation counts as
    // one, there is no fallback to "Fermer".
    EXPECT_EQ(s.lookup("prefs.close"), "");
    EXPECT_EQ(s.lookup("x"), R"({"y":true})");

    s.addLanguage("garbage");
    // The code "fr" is refused here just as it is for a file, so the built-in French text must
    // survive.
    s.addLanguage(R"({ "code": "fr", "strings": { "top.gain": "NON" } })");
    s.setLanguage("fr");
    EXPECT_EQ(s.lookup("top.gain"), "GAIN");
}

TEST(StringsNumbers, WrittenInTheLanguagesWay)
{
    struct Case {
        double value;
        int decimals;
        const char* french;
        const char* english;
    };
    // Exact ties go to the even digit, so 2.5 gives 2 but 3.5 gives 4. A negative value that
    // rounds to zero keeps its sign, large values get neither grouping nor exponent, and the minus
    // is the typographic sign, not the ASCII hyphen.
    const Case numbers[] = {
        {2.5, 0, "2", "2"},
        {3.5, 0, "4", "4"},
        {-3.0, 0, "−3", "−3"},
        {-0.001, 2, "−0,00", "−0.00"},
        {1234.5678, 2, "1234,57", "1234.57"},
        {0.125, 2, "0,12", "0.12"},  // 0.125 is exact in binary: the tie goes to even
        {1e21, 1, "1000000000000000000000,0", "1000000000000000000000.0"},
    };
    // Unlike number(), the sign here follows the rounded value: -0.001 with two decimals is a bare
    // zero, while 0.005 becomes +0.01. Zero takes no sign.
    const Case signedNumbers[] = {
        {-0.001, 2, "0,00", "0.00"}, {3.0, 1, "+3,0", "+3.0"},     {-3.0, 1, "−3,0", "−3.0"},
        {0.0, 1, "0,0", "0.0"},      {0.005, 2, "+0,01", "+0.01"}, {-2.5, 0, "−3", "−3"},  // half away from zero
    };
    auto& s = ui::Strings::get();
    for (const char* code : {"fr", "en"}) {
        s.setLanguage(code);
        const bool fr = juce::String(code) == "fr";
        for (const auto& c : numbers)
            EXPECT_EQ(s.number(c.value, c.decimals), u8(fr ? c.french : c.english)) << code << " " << c.value;
        for (const auto& c : signedNumbers)
            EXPECT_EQ(s.signedNumber(c.value, c.decimals), u8(fr ? c.french : c.english)) << code << " " << c.value;
    }
    s.setLanguage("fr");
}

TEST(StringsNumbers, DoNotFollowTheProcessLocale)
{
    auto& s = ui::Strings::get();
    s.setLanguage("en");
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once because the pointer from setlocale refers to storage that the next call may
    // overwrite.
    const std::string saved = previous != nullptr ? previous : "C";
    // German is tried only if French is missing. A failed setlocale leaves the locale as it was,
    // so skipping leaves no locale to restore.
    if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr && std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(s.number(1.5, 1), "1.5");
    EXPECT_EQ(s.resistance(4700), u8("4.7 kΩ"));
    std::setlocale(LC_ALL, saved.c_str());
    s.setLanguage("fr");
}

TEST(StringsResistance, UnitChosenBeforeRounding)
{
    struct Case {
        double ohms;
        const char* french;
        const char* english;
    };
    // 999.999 is below 1000, so it stays in ohms and is then rounded to "1000 Ω" instead of
    // turning into "1 kΩ". At most two decimals are written and trailing zeros are dropped: 12345
    // gives 12.35 kΩ, 10000 gives 10 kΩ. NaN is written like infinity.
    const Case cases[] = {
        {0.0, "0 Ω", "0 Ω"},
        {4.7, "4,7 Ω", "4.7 Ω"},
        {100.0, "100 Ω", "100 Ω"},
        {999.999, "1000 Ω", "1000 Ω"},
        {4700.0, "4,7 kΩ", "4.7 kΩ"},
        {10000.0, "10 kΩ", "10 kΩ"},
        {12345.0, "12,35 kΩ", "12.35 kΩ"},
        {1000000.0, "1 MΩ", "1 MΩ"},
        {1500000.0, "1,5 MΩ", "1.5 MΩ"},
        {std::numeric_limits<double>::infinity(), "∞", "∞"},
        {std::numeric_limits<double>::quiet_NaN(), "∞", "∞"},
    };
    auto& s = ui::Strings::get();
    for (const char* code : {"fr", "en"}) {
        s.setLanguage(code);
        const bool fr = juce::String(code) == "fr";
        for (const auto& c : cases)
            EXPECT_EQ(s.resistance(c.ohms), u8(fr ? c.french : c.english)) << code << " " << c.ohms;
    }
    s.setLanguage("fr");
}

TEST(StringsDates, WrittenInTheLanguagesPattern)
{
    auto& s = ui::Strings::get();
    struct Case {
        const char* iso;
        const char* french;
        const char* english;
    };
    // Only the exact form with a four-digit year, two-digit fields and hyphens is converted; other
    // text comes back unchanged.
    const Case cases[] = {
        {"2024-03-07", "07/03/2024", "03/07/2024"},
        {"2024-3-7", "2024-3-7", "2024-3-7"},
        {"", "", ""},
        {"2024/03/07", "2024/03/07", "2024/03/07"},
    };
    for (const char* code : {"fr", "en"}) {
        s.setLanguage(code);
        const bool fr = juce::String(code) == "fr";
        for (const auto& c : cases) EXPECT_EQ(s.date(c.iso), u8(fr ? c.french : c.english)) << code << " " << c.iso;
    }

    // Patterns from a language's date.format.
    struct Pattern {
        const char* format;
        const char* written;
    };
    // J or D stands for the day, M for the month, A or Y for the year, in either case, and the
    // number of letters does not change the width. Text between fields is kept, text before the
    // first and after the last is dropped: "(D) M - Y!" gives "07) 03 - 2024". A pattern without
    // three different fields falls back to day/month/year.
    const Pattern patterns[] = {
        {"YYYY.MM.DD", "2024.03.07"},    {"aaaa-mm-jj", "2024-03-07"},
        {"(D) M - Y!", "07) 03 - 2024"}, {"DD/MM", "07/03/2024"},  // two fields: day/month/year
        {"DD/MM/DD", "07/03/2024"},                                // a letter twice
        {"Yy Mm Dd", "2024 03 07"},      {"", "07/03/2024"},
    };
    for (const auto& p : patterns) {
        s.addLanguage(
            u8((R"({ "code": "dt", "strings": { "date.format": ")" + std::string(p.format) + R"(" } })").c_str()));
        s.setLanguage("dt");
        EXPECT_EQ(s.date("2024-03-07"), p.written) << p.format;
        // Without this step the next round would choose "dt" while it is already current, which
        // does nothing.
        s.setLanguage("fr");
    }
}

TEST(StringsDates, ParsedInTheLanguagesFieldOrder)
{
    struct Case {
        const char* typed;
        bool ok;
        const char* iso;
    };
    // Two-digit years belong to the 2000s, and blank input is a valid way to have no date. Refused
    // are impossible days (2100 is no leap year, 2000 is), years 1899 and 3000, three-digit fields
    // and commas as separators.
    const Case french[] = {
        {"7/3/24", true, "2024-03-07"},
        {"07-03-2024", true, "2024-03-07"},
        {"07.03.2024", true, "2024-03-07"},
        {" 7 / 3 / 2024 ", true, "2024-03-07"},
        {"29/02/2000", true, "2000-02-29"},
        {"29/02/2024", true, "2024-02-29"},
        {"31/12/2999", true, "2999-12-31"},
        {"   ", true, ""},
        {"", true, ""},
        {"2024-03-07", false, ""},
        {"29/02/2023", false, ""},
        {"29/02/2100", false, ""},
        {"31/04/2024", false, ""},
        {"1/1/1899", false, ""},
        {"1/1/3000", false, ""},
        {"7/3/024", false, ""},
        {"7 mars 2024", false, ""},
        {"07/03", false, ""},
        {"0/3/2024", false, ""},
        {"7/13/2024", false, ""},
        {"7/3/2024/1", false, ""},
        {"07/03/20245", false, ""},
        {"007/03/2024", false, ""},
        {"7,3,2024", false, ""},
    };
    // The month comes first, so "31/12/2024" fails on month 31. It follows a successful case on
    // purpose of the check: iso still holds 2099-12-31 and must be emptied by the failure.
    const Case english[] = {
        {"3/7/2024", true, "2024-03-07"},
        {"12/31/99", true, "2099-12-31"},
        {"31/12/2024", false, ""},
    };
    auto& s = ui::Strings::get();
    std::string iso = "stale";
    s.setLanguage("fr");
    for (const auto& c : french) {
        EXPECT_EQ(s.parseDate(u8(c.typed), iso), c.ok) << c.typed;
        EXPECT_EQ(iso, c.iso) << c.typed;
    }
    s.setLanguage("en");
    for (const auto& c : english) {
        EXPECT_EQ(s.parseDate(u8(c.typed), iso), c.ok) << c.typed;
        EXPECT_EQ(iso, c.iso) << c.typed;
    }
    s.setLanguage("fr");
}

// A host may restore a plug-in's state (which names parameters through the text service) on its
// own thread while the message thread changes the language: neither may see a half-replaced table.
TEST(StringsThreads, LookupsStaySafeWhileTheLanguageChanges)
{
    auto& s = ui::Strings::get();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            const auto gain = s.lookup("param.gain");
            // One value for each table that can be current: French, the embedded English and the
            // two-key English. A bracketed key here would mean that a lookup met a missing table.
            EXPECT_TRUE(gain == "Gain de sortie" || gain == "Output gain" || gain == "Sortie") << gain;
            const auto name = ui::Strings::replaceArgs(s.lookup("param.named"), "LEVEL", "aigu");
            EXPECT_EQ(name, "LEVEL aigu");
        }
    });
    for (int i = 0; i < 300; ++i) {
        s.setLanguage(i % 2 == 0 ? "en" : "fr");
        // On even rounds English is current, so the table being replaced is the one the reader is
        // using. The full English is added last in each round, which also leaves it in place for
        // later tests.
        s.addLanguage(R"({ "code": "en", "strings": { "param.gain": "Sortie", "param.named": "%1 %2" } })");
        s.addLanguage(juce::String::fromUTF8(BinaryData::en_json, BinaryData::en_jsonSize));
    }
    // Must come before join, since the reader loops until it sees the flag.
    stop = true;
    reader.join();
    s.setLanguage("fr");
}

}  // namespace
