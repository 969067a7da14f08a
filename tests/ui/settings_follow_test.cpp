// What an open editor takes from a settings file another library or process wrote, and when it
// reads the file at all: a change missed here leaves an editor in an old palette or zoom until the
// host restarts; a change taken wrongly throws away what the user did in this editor, or brings an
// older value back over a newer one at the next save.

#include "headless.h"

#include "core/file_replace.h"
#include "ui/prefs.h"
#include "ui/settings_follow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using S = qrn::Settings;

// ---- When the file is read again ----

TEST(SettingsFollow, ReadsOnlyAFileWhoseStampMoved)
{
    const ui::FileStamp stamp{true, 3, 41, 512, 1'700'000'000'000'000'000};
    const auto with = [&](const std::function<void(ui::FileStamp&)>& edit) {
        auto s = stamp;
        edit(s);
        return s;
    };
    struct Case {
        const char* what;
        std::optional<ui::FileStamp> seen;
        ui::FileStamp now;
        bool read;
    };
    const Case cases[] = {
        {"never read: the first look reads", std::nullopt, stamp, true},
        {"never read and no file", std::nullopt, ui::FileStamp{}, false},
        {"unchanged", stamp, stamp, false},
        {"replaced whole, same size and clock step", stamp, with([](auto& s) { s.identity = 42; }), true},
        {"written in place, same size", stamp, with([](auto& s) { s.modifiedNs += 1; }), true},
        {"same time, other size", stamp, with([](auto& s) { s.size = 513; }), true},
        {"another file system", stamp, with([](auto& s) { s.device = 4; }), true},
        {"gone: the editor keeps what it shows", stamp, ui::FileStamp{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::readAgain(c.seen, c.now), c.read) << c.what;
}

class SettingsFileWatch : public ::testing::Test {
protected:
    void SetUp() override { ui::Prefs::file().getParentDirectory().deleteRecursively(); }
    void TearDown() override { ui::Prefs::file().getParentDirectory().deleteRecursively(); }
    static std::string path() { return ui::Prefs::file().getFullPathName().toStdString(); }
    static void write(const std::string& text)
    {
        ui::Prefs::file().getParentDirectory().createDirectory();
        ASSERT_EQ(qrn::replaceFileWhole(path(), text), qrn::ReplaceResult::written);
    }
};

// Two writes of the same length within one clock step, as two editors saving one after the other
// make them, are both seen; a look with nothing new reads nothing.
TEST_F(SettingsFileWatch, SeesEveryWholeReplacementAndReadsNothingBetween)
{
    ui::SettingsFileWatch watch;
    EXPECT_FALSE(watch.changedSettings(path())) << "no file: nothing to follow";

    write(R"({"format": 1, "palette": "ambre", "zoom": 125})");
    auto read = watch.changedSettings(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->palette, 1);
    EXPECT_EQ(read->zoom, 125);
    EXPECT_FALSE(watch.changedSettings(path())) << "read again with nothing changed";

    write(R"({"format": 1, "palette": "ambre", "zoom": 150})");
    read = watch.changedSettings(path());
    ASSERT_TRUE(read) << "a replacement of the same size was missed";
    EXPECT_EQ(read->zoom, 150);

    ui::Prefs::file().deleteFile();
    EXPECT_FALSE(watch.changedSettings(path())) << "a file gone brought the defaults";
}

TEST_F(SettingsFileWatch, LeavesAFileLargerThanASettingsFileUnread)
{
    ui::SettingsFileWatch watch;
    std::string big = R"({"format": 1, "palette": "ambre", "pad": ")";
    big.append(static_cast<std::size_t>(ui::kMaxSettingsFileSize), 'x');
    big += "\"}";
    write(big);
    EXPECT_FALSE(watch.changedSettings(path()));
    // Once it is a settings file again, it is read.
    write(R"({"format": 1, "palette": "ambre"})");
    const auto read = watch.changedSettings(path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->palette, 1);
}

// ---- What the editor takes ----

TEST(SettingsFollow, TakesWhatAnotherEditorWroteAndKeepsItsOwnChanges)
{
    struct Case {
        const char* what;
        std::function<void(S&)> file;      // what another editor wrote over the base
        std::function<void(S&)> mine;      // what this editor changed since the base, unwritten
        std::function<void(S&)> expected;  // this editor's copy after the file, from `mine`
        std::vector<std::string_view> changed;
        // The file after this editor's next save, from the other editor's: by default with this
        // editor's change over it.
        std::function<void(S&)> saved = nullptr;
    };
    const auto none = [](S&) {};
    const Case cases[] = {
        {"nothing new", none, none, none, {}},
        {"palette, language and zoom",
         [](S& s) {
             s.palette = 1;
             s.language = "en";
             s.zoom = 150;
         },
         none,
         [](S& s) {
             s.palette = 1;
             s.language = "en";
             s.zoom = 150;
         },
         {"palette", "language", "zoom"}},
        {"the views as one",
         [](S& s) {
             s.response = false;
             s.schematic = true;
             s.schematicShare = 0.3f;
             s.showStored = true;
         },
         none,
         [](S& s) {
             s.response = false;
             s.schematic = true;
             s.schematicShare = 0.3f;
             s.showStored = true;
         },
         {"showStored", "response", "schematic", "schematicShare"}},
        {"a view changed here keeps this editor's views whole: two halves could hide all three",
         [](S& s) {
             s.controls = false;
             s.schematic = true;
         },
         [](S& s) { s.response = false; },
         [](S& s) { s.response = false; },
         {},
         [](S& s) {
             s.controls = true;
             s.response = false;
             s.schematic = false;
         }},
        {"a layer changed here, another there: both",
         [](S& s) { s.curve = false; },
         [](S& s) { s.phase = true; },
         [](S& s) {
             s.phase = true;
             s.curve = false;
         },
         {"curve"}},
        {"the same change on both sides",
         [](S& s) { s.scaleDb = 24; },
         [](S& s) { s.scaleDb = 24; },
         [](S& s) { s.scaleDb = 24; },
         {}},
        {"the series", [](S& s) { s.resistors = 96; }, none, [](S& s) { s.resistors = 96; }, {"resistors"}},
        {"another window's size is not this window's",
         [](S& s) {
             s.width = 1500;
             s.height = 900;
         },
         none,
         none,
         {}},
        {"texts that may be half typed in this editor's panel", [](S& s) { s.author = "Ada"; }, none, none, {}},
    };
    for (const auto& c : cases) {
        S base;
        base.width = 1100;
        base.height = 700;
        S onFile = base;
        c.file(onFile);
        S mine = base;
        c.mine(mine);
        S expected = base;
        c.expected(expected);

        const auto next = ui::followSettings(onFile, base, mine);
        EXPECT_TRUE(qrn::sameSettings(next.mine, expected)) << c.what;
        EXPECT_EQ(next.changed, c.changed) << c.what;
        for (const auto key : c.changed) EXPECT_TRUE(next.has(key)) << c.what << ": " << key;

        // The next save writes this editor's own changes over the file as it is, and nothing else:
        // every value the other editor wrote stays, but where this editor changed the same group.
        S saved = qrn::mergedSettings(onFile, next.base, next.mine);
        S expectedFile = onFile;
        (c.saved ? c.saved : c.mine)(expectedFile);
        EXPECT_TRUE(qrn::sameSettings(saved, expectedFile)) << c.what;
    }
}

// An editor whose copy is older than the file in a field it did not change (another editor of its
// process chose the palette, this one took it without reading the file): the file's newer value
// is taken at the next read, and a later save of another change leaves it.
TEST(SettingsFollow, NeverWritesBackAnOlderValueThanTheFileHolds)
{
    S base;         // as this editor read the file at its opening
    S mine = base;  // then a change of its own, not yet written
    mine.phase = true;
    S onFile = base;  // meanwhile another process: ambre at 125 %
    onFile.palette = 1;
    onFile.zoom = 125;

    const auto next = ui::followSettings(onFile, base, mine);
    EXPECT_EQ(next.mine.palette, 1);
    EXPECT_EQ(next.mine.zoom, 125);
    EXPECT_TRUE(next.mine.phase);

    // The other process goes back to graphite before this editor saves.
    S later = onFile;
    later.palette = 0;
    const auto saved = qrn::mergedSettings(later, next.base, next.mine);
    EXPECT_EQ(saved.palette, 0) << "the palette read earlier went back over the newer one";
    EXPECT_EQ(saved.zoom, 125);
    EXPECT_TRUE(saved.phase);
}

}  // namespace
