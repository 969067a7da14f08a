/*
 * Checks how the settings record is read from its file, validated, written and merged. The
 * fixture's helpers put a text or raw bytes at Prefs::file() and return what load() makes of them;
 * expectDefaults states what a refused file must give. Refusal has two levels: a file that is not
 * a readable JSON object gives the defaults as a whole, while in a readable one a bad member falls
 * back by itself. The file on disk is the shared state, so the fixture removes its folder before
 * and after each test. The merge tests work on records in memory alone.
 */
#include "headless.h"

#include "ui/prefs.h"

#include "tests/full_disk.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PrefsFile : public ::testing::Test {
protected:
    // Removes the folder and not just the file, so save has to create both. Doing it here as well
    // covers an earlier run that ended before its TearDown.
    void SetUp() override { ui::Prefs::file().getParentDirectory().deleteRecursively(); }
    void TearDown() override { ui::Prefs::file().getParentDirectory().deleteRecursively(); }

    // Writes the text as the settings file and loads it. EXPECT is used because gtest's ASSERT
    // macros return without a value and do not compile in a function that returns one.
    static ui::Prefs loadText(const juce::String& text)
    {
        const auto f = ui::Prefs::file();
        EXPECT_TRUE(f.getParentDirectory().createDirectory());
        EXPECT_TRUE(f.replaceWithText(text));
        return ui::Prefs::load();
    }

    // The bytes reach the file unchanged, as byte-order marks and broken UTF-8 need. The size is
    // passed along because the data may hold zeros.
    static ui::Prefs loadBytes(const void* data, size_t size)
    {
        const auto f = ui::Prefs::file();
        EXPECT_TRUE(f.getParentDirectory().createDirectory());
        EXPECT_TRUE(f.replaceWithData(data, size));
        return ui::Prefs::load();
    }
};

// The literal values pin the defaults themselves; the comparison at the end adds whatever
// operator== covers beyond this list. The context tells which of many inputs failed.
void expectDefaults(const ui::Prefs& p, const std::string& context)
{
    SCOPED_TRACE(context);
    EXPECT_EQ(p.palette, 0);
    EXPECT_EQ(p.language, "fr");
    EXPECT_TRUE(p.curve);
    EXPECT_TRUE(p.reference);
    EXPECT_FALSE(p.phase);
    EXPECT_TRUE(p.other);
    EXPECT_FALSE(p.showStored);
    EXPECT_TRUE(p.author.empty() && p.company.empty() && p.contact.empty());
    EXPECT_EQ(p.zoom, 100);
    EXPECT_EQ(p.scaleDb, 12);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 800);
    EXPECT_TRUE(p.controls);
    EXPECT_TRUE(p.response);
    EXPECT_FALSE(p.schematic);
    EXPECT_FLOAT_EQ(p.schematicShare, 0.45f);
    EXPECT_EQ(p.resistors, 24);
    EXPECT_EQ(p.capacitors, 12);
    EXPECT_EQ(p.inductors, 0);
    EXPECT_TRUE(p == ui::Prefs{});
}

TEST_F(PrefsFile, LivesInOrvellUnderTheApplicationDataFolder)
{
    const auto f = ui::Prefs::file();
    EXPECT_EQ(f.getFileName(), "QRN.settings");
    EXPECT_EQ(f.getParentDirectory().getFileName(), "Orvell");
    EXPECT_TRUE(f.isAChildOf(juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)));
    EXPECT_FALSE(f.getParentDirectory().exists()) << "asking for the path creates nothing";
}

TEST_F(PrefsFile, MissingEmptyOrForeignFilesGiveTheDefaults)
{
    expectDefaults(ui::Prefs::load(), "no file");
    // Blank files, JSON of other kinds, cut or malformed text, and one valid object that holds no
    // setting: with a format alone there is nothing to read, so the defaults stand.
    const char* const texts[] = {
        "",
        "   ",
        "[]",
        "[1, 2]",
        "null",
        "42",
        "\"text\"",
        "{",
        "{\"format\": 1}",
        "{\"format\": 1,",
        "{} trailing",
        "{\"palette\": }",
    };
    for (const char* text : texts) expectDefaults(loadText(text), text);

    // A folder where the file should be.
    ui::Prefs::file().deleteFile();
    ASSERT_TRUE(ui::Prefs::file().createDirectory());
    expectDefaults(ui::Prefs::load(), "a folder");
}

TEST_F(PrefsFile, HostileBytesGiveTheDefaults)
{
    // Deep nesting would overflow the JSON parser's stack; bytes that are no UTF-8; a huge file.
    std::string deep(200000, '[');
    expectDefaults(loadBytes(deep.data(), deep.size()), "deep arrays");
    std::string deepObject = "{\"user\":";
    for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
    expectDefaults(loadBytes(deepObject.data(), deepObject.size()), "deep objects");

    // 0xC3 opens a two-byte character, but 0x28 cannot continue one. The zoom of 150 is valid, so
    // getting 100 shows that the whole file is refused and not just the language.
    const char invalid[] = "{\"language\": \"\xc3\x28\", \"zoom\": 150}";
    expectDefaults(loadBytes(invalid, sizeof invalid - 1), "invalid UTF-8");

    // 3 << 20 is 3145728 bytes of author text in well-formed JSON, so size is the reason for the
    // refusal, and the valid zoom goes with it.
    std::string huge = "{\"zoom\": 150, \"author\": \"" + std::string(3 << 20, 'x') + "\"}";
    expectDefaults(loadBytes(huge.data(), huge.size()), "3 MB");

    // Brackets inside strings do not count as nesting.
    auto p = loadText("{\"user\": {\"author\": \"" + juce::String::repeatedString("[", 100) + "\"}}");
    EXPECT_EQ(ui::fromUtf8(p.author), juce::String::repeatedString("[", 100));
}

TEST_F(PrefsFile, OtherEncodingsAreRead)
{
    // These three bytes are the UTF-8 byte-order mark, which has to be skipped before the opening
    // brace.
    const char bom[] = "\xef\xbb\xbf{\"zoom\": 150}";
    EXPECT_EQ(loadBytes(bom, sizeof bom - 1).zoom, 150);

    const auto text = juce::String("{\"zoom\": 125, \"language\": \"en\"}");
    juce::MemoryOutputStream utf16;
    // 0xFF 0xFE marks UTF-16 with the low byte first, the order in which writeShort writes. One
    // short per character is enough because the text is ASCII.
    utf16.writeByte(static_cast<char>(0xff));
    utf16.writeByte(static_cast<char>(0xfe));
    for (auto c : text) utf16.writeShort(static_cast<short>(c));
    const auto p = loadBytes(utf16.getData(), utf16.getDataSize());
    EXPECT_EQ(p.zoom, 125);
    EXPECT_EQ(p.language, "en");
}

TEST_F(PrefsFile, EachMemberIsCheckedOnItsOwn)
{
    // A file holding just the members under test, and a condition on the loaded record. Members
    // left out take their defaults.
    struct Case {
        const char* json;
        std::function<bool(const ui::Prefs&)> holds;
    };
    // Some rules these cases fix: a zoom must be one of the offered steps, so 110 gives 100, while
    // the string "150" is read as a number. A width of 400 is taken and 399 refused; a height of
    // 300 is taken and 8001 refused. A series must be one its component offers: E6 is refused for
    // resistors, though "E 48" and "E+24x" are read as 48 and 24. Values like 1e300 and 1e19 do
    // not fit a 64-bit integer and must be refused, not wrapped. When the three views are all
    // hidden, the response is shown again.
    const Case cases[] = {
        {R"({"palette": "ambre"})", [](auto& p) { return p.palette == 1; }},
        {R"({"palette": "Ambre"})", [](auto& p) { return p.palette == 0; }},
        {R"({"palette": "graphite"})", [](auto& p) { return p.palette == 0; }},
        {R"({"palette": 1})", [](auto& p) { return p.palette == 0; }},
        {R"({"language": "en"})", [](auto& p) { return p.language == "en"; }},
        {R"({"language": " en "})", [](auto& p) { return p.language == " en "; }},
        {R"({"language": ""})", [](auto& p) { return p.language == "fr"; }},
        {R"({"language": 7})", [](auto& p) { return p.language == "fr"; }},
        {R"({"layers": {"curve": false, "reference": false, "phase": true, "other": false}})",
         [](auto& p) { return !p.curve && !p.reference && p.phase && !p.other; }},
        {R"({"layers": {"curve": 0, "phase": "true", "other": false}})",
         [](auto& p) { return p.curve && !p.phase && !p.other; }},
        {R"({"showStored": true})", [](auto& p) { return p.showStored; }},
        {R"({"showStored": 1})", [](auto& p) { return !p.showStored; }},
        {R"({"zoom": 125})", [](auto& p) { return p.zoom == 125; }},
        {R"({"zoom": 150.0})", [](auto& p) { return p.zoom == 150; }},
        {R"({"zoom": "150"})", [](auto& p) { return p.zoom == 150; }},
        {R"({"zoom": 110})", [](auto& p) { return p.zoom == 100; }},
        {R"({"zoom": 1e300})", [](auto& p) { return p.zoom == 100; }},
        {R"({"zoom": "99999999999999999999125"})", [](auto& p) { return p.zoom == 100; }},
        {R"({"scaleDb": 24})", [](auto& p) { return p.scaleDb == 24; }},
        {R"({"scaleDb": 9})", [](auto& p) { return p.scaleDb == 12; }},
        {R"({"width": 399})", [](auto& p) { return p.width == 1280; }},
        {R"({"width": 8000, "height": 300})", [](auto& p) { return p.width == 8000 && p.height == 300; }},
        {R"({"width": 400, "height": 8001})", [](auto& p) { return p.width == 400 && p.height == 800; }},
        {R"({"width": -1e19, "height": 1e19})", [](auto& p) { return p.width == 1280 && p.height == 800; }},
        {R"({"views": {"controls": false, "response": false, "schematic": false}})",
         [](auto& p) { return !p.controls && p.response && !p.schematic; }},
        {R"({"views": {"controls": false, "response": false, "schematic": true}})",
         [](auto& p) { return !p.controls && !p.response && p.schematic; }},
        {R"({"views": {"response": false}})", [](auto& p) { return p.controls && !p.response; }},
        {R"({"series": {"resistors": "E96", "capacitors": "E6", "inductors": "E12"}})",
         [](auto& p) { return p.resistors == 96 && p.capacitors == 6 && p.inductors == 12; }},
        {R"({"series": {"resistors": "E 48", "capacitors": "E+24x"}})",
         [](auto& p) { return p.resistors == 48 && p.capacitors == 24; }},
        {R"({"series": {"resistors": "E6", "capacitors": "E48", "inductors": "E24"}})",
         [](auto& p) { return p.resistors == 24 && p.capacitors == 12 && p.inductors == 0; }},
        {R"({"series": {"resistors": "e12", "capacitors": 12, "inductors": "libre"}})",
         [](auto& p) { return p.resistors == 24 && p.capacitors == 12 && p.inductors == 0; }},
        {R"({"series": {"resistors": "E99999999999999999999"}})", [](auto& p) { return p.resistors == 24; }},
        {R"({"schematicShare": 0.3})", [](auto& p) { return std::abs(p.schematicShare - 0.3f) < 1e-6f; }},
        {R"({"schematicShare": 0.05})", [](auto& p) { return p.schematicShare == 0.45f; }},
        {R"({"schematicShare": 0.95})", [](auto& p) { return p.schematicShare == 0.45f; }},
        {R"({"schematicShare": "0.5"})", [](auto& p) { return p.schematicShare == 0.5f; }},
        {R"({"user": {"author": "Anne", "company": 12, "contact": true}})",
         [](auto& p) { return p.author == "Anne" && p.company == "12" && p.contact == "1"; }},
        {R"({"user": "Anne"})", [](auto& p) { return p.author.empty(); }},
        // One bad member does not spoil the others.
        {R"({"zoom": 110, "scaleDb": 6, "palette": [1], "language": "en"})",
         [](auto& p) { return p.zoom == 100 && p.scaleDb == 6 && p.palette == 0 && p.language == "en"; }},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.holds(loadText(c.json))) << c.json;
}

TEST_F(PrefsFile, UserTextsAreCutByCharacters)
{
    // é takes two bytes in UTF-8, so the 200 characters kept are 400 bytes; a cut at 200 bytes
    // would leave 100 characters. A contact may be longer, up to 300.
    const auto author = juce::String::repeatedString(u8("é"), 250);
    const auto contact = juce::String::repeatedString("c", 301);
    const auto p = loadText("{\"user\": {\"author\": \"" + author + "\", \"company\": \"" + author +
                            "\", \"contact\": \"" + contact + "\"}}");
    EXPECT_EQ(ui::fromUtf8(p.author), author.substring(0, 200));
    EXPECT_EQ(ui::fromUtf8(p.author).length(), 200);
    EXPECT_EQ(p.author.size(), 400u);
    EXPECT_EQ(ui::fromUtf8(p.company).length(), 200);
    EXPECT_EQ(ui::fromUtf8(p.contact), contact.substring(0, 300));
}

TEST_F(PrefsFile, SavedWholeAndReadBackEqual)
{
    const ui::Prefs defaults;
    EXPECT_TRUE(defaults.save());
    ASSERT_TRUE(ui::Prefs::file().existsAsFile()) << "the folder is created";
    EXPECT_TRUE(ui::Prefs::load() == defaults);

    // All members but reference, other and response differ from their defaults, so one that is not
    // written or not read back breaks the comparison below.
    ui::Prefs p;
    p.palette = 1;
    p.language = "en";
    p.curve = false;
    p.phase = true;
    p.showStored = true;
    p.author = "Zoë « Ω »";
    p.company = "Orvell \"quoted\" \\ back";
    p.contact = "line\nbreak";
    p.zoom = 150;
    p.scaleDb = 24;
    p.width = 1920;
    p.height = 1080;
    p.controls = false;
    p.schematic = true;
    p.schematicShare = 0.6f;
    p.resistors = 96;
    p.capacitors = 6;
    p.inductors = 12;
    EXPECT_TRUE(p.save());
    const auto back = ui::Prefs::load();
    EXPECT_TRUE(back == p);
    // Guards against a comparison that finds everything equal.
    EXPECT_FALSE(back == defaults);

    const auto text = ui::Prefs::file().loadFileAsString();
    EXPECT_FALSE(text.containsChar('\r'));
    EXPECT_TRUE(text.startsWith("{\n"));
    // Members in the file's order.
    const char* const order[] = {
        "\"format\": 1",     "\"palette\": \"ambre\"", "\"language\"", "\"showStored\"", "\"user\"",   "\"zoom\": 150",
        "\"layers\"",        "\"scaleDb\": 24",        "\"series\"",   "\"width\"",      "\"height\"", "\"views\"",
        "\"schematicShare\""};
    // indexOf gives -1 for a missing member, which is not greater than the last position, so the
    // loop catches an absent member as well as a misplaced one.
    int at = -1;
    for (const char* member : order) {
        const int found = text.indexOf(member);
        EXPECT_GT(found, at) << member;
        at = found;
    }
    EXPECT_TRUE(text.contains("\"resistors\": \"E96\"") && text.contains("\"capacitors\": \"E6\"") &&
                text.contains("\"inductors\": \"E12\""));
    // Inductors of 0 are written as a word and not as E0, and load() turns that word back into 0.
    ui::Prefs free;
    EXPECT_TRUE(free.toJson().contains("\"inductors\": \"libre\""));
}

// A save that cannot write the file (a full disk, a read-only file) keeps the file as it was and
// says so; the framework's replace-with-text moved an empty temporary file over it on a full disk.
TEST_F(PrefsFile, AFailedSaveKeepsTheOldFileWhole)
{
    enum class Obstacle { fullDisk, readOnlyFile };
    const std::pair<const char*, Obstacle> cases[] = {
        {"a full disk", Obstacle::fullDisk},
        {"a read-only file", Obstacle::readOnlyFile},
    };
    const auto folder = ui::Prefs::file().getParentDirectory();
    for (const auto& [name, obstacle] : cases) {
        SCOPED_TRACE(name);
        // Declared outside the branch so that the disk stays in place until the reset at the end
        // of the round.
        std::unique_ptr<qrn_test::FullDisk> disk;
        if (obstacle == Obstacle::fullDisk) {
            disk = std::make_unique<qrn_test::FullDisk>(folder.getFullPathName().toStdString());
            // Mounting takes rights an ordinary user lacks, so the case is left out instead of
            // failing, and the read-only case still runs.
            if (!disk->mounted()) {
                std::cout << "[ note ] no tmpfs could be mounted (not root): the full disk left out\n";
                continue;
            }
        }
        ui::Prefs before;
        before.author = "Ada";
        before.language = "en";
        before.zoom = 125;
        // This save has to succeed before the obstacle is put up, or there would be no old file to
        // keep.
        ASSERT_TRUE(before.save());
        const auto written = ui::Prefs::file().loadFileAsString();
        // On POSIX, mode 0444 does not stop a rename over the file, which needs write permission
        // on the folder. A save that goes through a temporary file therefore has to check the file
        // itself in order to refuse.
        if (obstacle == Obstacle::fullDisk)
            disk->fill();
        else
            ASSERT_EQ(::chmod(ui::Prefs::file().getFullPathName().toRawUTF8(), 0444), 0);

        ui::Prefs after = before;
        after.author = "Grace";
        after.width = 1500;
        EXPECT_FALSE(after.save());
        EXPECT_EQ(ui::Prefs::file().loadFileAsString(), written);
        EXPECT_TRUE(ui::Prefs::load() == before);

        // Released before the folder it was made for is deleted; in the read-only case the pointer
        // is null and nothing happens.
        disk.reset();
        ::chmod(ui::Prefs::file().getFullPathName().toRawUTF8(), 0644);
        folder.deleteRecursively();
    }
}

// The framework's JSON writer escapes a character outside the Basic Multilingual Plane as a UTF-16
// surrogate pair; the file must give that character back, not two broken halves.
TEST_F(PrefsFile, TextsOutsideTheBasicPlaneComeBackAsWritten)
{
    ui::Prefs p;
    p.author = "Anne \xf0\x9f\x8e\x9b";     // U+1F39B, a control knob
    p.company = "\xf0\x9d\x84\x9e Orvell";  // U+1D11E
    EXPECT_TRUE(p.save());
    const auto back = ui::Prefs::load();
    EXPECT_EQ(back.author, p.author);
    EXPECT_EQ(back.company, p.company);

    // The same character in a file written as UTF-16: U+1F39B is the pair D83C DF9B.
    juce::MemoryOutputStream utf16;
    // With the low byte first, 0xFEFF becomes the bytes FF FE, the mark of little-endian UTF-16.
    utf16.writeShort(static_cast<short>(0xfeff));
    for (const char c : std::string("{\"user\": {\"author\": \"")) utf16.writeShort(c);
    // 0x1F39B - 0x10000 = 0xF39B; its upper bits, 0x3C, are added to 0xD800 and its lower ten,
    // 0x39B, to 0xDC00.
    utf16.writeShort(static_cast<short>(0xd83c));
    utf16.writeShort(static_cast<short>(0xdf9b));
    for (const char c : std::string("\"}}")) utf16.writeShort(c);
    EXPECT_EQ(loadBytes(utf16.getData(), utf16.getDataSize()).author, "\xf0\x9f\x8e\x9b");

    // A surrogate without its partner is no text: the file gives the defaults.
    const unsigned char broken[] = {0xff, 0xfe, '{', 0, '"', 0, 'z', 0, 0x3c, 0xd8, '"', 0, ':', 0, '1', 0, '}', 0};
    expectDefaults(loadBytes(broken, sizeof broken), "unpaired surrogate");
}

TEST_F(PrefsFile, ComparesShareWithinATolerance)
{
    ui::Prefs a, b;
    // The share goes through decimal text in the file, so equality allows a small difference:
    // 0.00005 counts as equal and 0.0002 does not.
    b.schematicShare = a.schematicShare + 0.00005f;
    EXPECT_TRUE(a == b);
    b.schematicShare = a.schematicShare + 0.0002f;
    EXPECT_FALSE(a == b);
    b = a;
    b.author = "x";
    EXPECT_FALSE(a == b);
}

// Two instances share the file: what one writes keeps what the other wrote since it last read it.
TEST_F(PrefsFile, AMergedSaveKeepsWhatAnotherInstanceChanged)
{
    using Change = void (*)(ui::Prefs&);
    // Three edits, each made to a fresh copy of the defaults. Whatever the expected edit leaves
    // out must therefore come out of the merge at its default.
    struct Case {
        const char* name;
        Change other;  // written to the file by another instance
        Change mine;   // this instance's change
        Change expected;
    };
    const Case cases[] = {
        {"different fields: both", [](ui::Prefs& p) { p.language = "en"; }, [](ui::Prefs& p) { p.zoom = 125; },
         [](ui::Prefs& p) {
             p.language = "en";
             p.zoom = 125;
         }},
        {"the same field: mine, written last", [](ui::Prefs& p) { p.author = "Ada"; },
         [](ui::Prefs& p) { p.author = "Grace"; }, [](ui::Prefs& p) { p.author = "Grace"; }},
        {"nothing of mine: the file as it is",
         [](ui::Prefs& p) {
             p.phase = true;
             p.resistors = 96;
         },
         [](ui::Prefs&) {},
         [](ui::Prefs& p) {
             p.phase = true;
             p.resistors = 96;
         }},
        {"a change undone before the save is no change", [](ui::Prefs& p) { p.scaleDb = 24; },
         [](ui::Prefs& p) { p.scaleDb = 12; }, [](ui::Prefs& p) { p.scaleDb = 24; }},
        {"a window's size goes whole",
         [](ui::Prefs& p) {
             p.width = 1500;
             p.height = 900;
         },
         [](ui::Prefs& p) { p.height = 700; },
         [](ui::Prefs& p) {
             // Height is this instance's change and the width goes with it: 1500 x 700 would be a
             // size that neither window had.
             p.width = 1280;
             p.height = 700;
         }},
        {"the views go whole: never all three hidden",
         [](ui::Prefs& p) {
             p.controls = false;
             p.schematic = true;
         },
         [](ui::Prefs& p) {
             p.response = false;
             p.schematicShare = 0.6f;
         },
         [](ui::Prefs& p) {
             // Controls and schematic come out at their defaults, shown and hidden, because one
             // changed view brings along all three of this instance. Merging field by field could
             // leave none: one instance hides the controls, the other the response, and the
             // schematic is hidden already.
             p.response = false;
             p.schematicShare = 0.6f;
         }},
        {"the other's views and size, my zoom",
         [](ui::Prefs& p) {
             p.schematic = true;
             p.schematicShare = 0.3f;
             p.width = 1500;
         },
         [](ui::Prefs& p) { p.zoom = 150; },
         [](ui::Prefs& p) {
             p.schematic = true;
             p.schematicShare = 0.3f;
             p.width = 1500;
             p.zoom = 150;
         }},
        {"a view of mine, a layer of the other's", [](ui::Prefs& p) { p.other = false; },
         [](ui::Prefs& p) { p.showStored = true; },
         [](ui::Prefs& p) {
             p.other = false;
             p.showStored = true;
         }},
    };
    for (const auto& c : cases) {
        const ui::Prefs base;  // both read the defaults
        ui::Prefs onFile = base, mine = base, expected = base;
        c.other(onFile);
        c.mine(mine);
        c.expected(expected);
        // A three-way merge: a member or group that mine leaves as it is in base comes from the
        // file, and one that differs comes from mine. With scaleDb at 12 in base and mine and 24
        // on file, the result is 24; with the author changed on both sides, mine wins.
        const auto merged = ui::Prefs::merged(onFile, base, mine);
        EXPECT_TRUE(merged == expected) << c.name << ":\n" << merged.toJson() << "\nnot\n" << expected.toJson();
    }
}

}  // namespace
