// What the preferences panel hands the editor, and what the editor makes of the settings at its
// start: the window size kept through a zoom there and back, the user's name offered to the title
// block only once it is typed whole, and a start in English with the circuits in English from the
// first paint.

#include "processor_fixture.h"

#include "plugin/editor.h"
#include "ui/strings.h"

#include <functional>
#include <vector>

namespace juce {
// JUCE's own message pump step (its modal loops are off in this build): true when it ran one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

using qrn_test::benchProcessor;
using qrn_test::kitProcessor;

void writeSettings(const juce::String& json)
{
    const auto file = ui::Prefs::file();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(json));
}

void removeSettings() { ui::Prefs::file().deleteFile(); }

// A text field reports its changes through posted messages.
void settle()
{
    while (juce::dispatchNextMessageOnSystemQueue(true)) {}
}

TEST(EditorPreferences, TheSavedSizeIsTheWindowsAfterAZoomThereAndBack)
{
    removeSettings();
    writeSettings(R"({"format": 1, "zoom": 100, "width": 1286, "height": 912})");
    auto processor = benchProcessor();
    {
        QuarnelEditor editor(*processor);
        ASSERT_EQ(editor.getWidth(), 1286);
        editor.openPreferences();
        auto& panel = editor.preferencesView;
        // 125 %, another setting, 100 %, another setting: all in one visit to the panel, whose copy
        // of the settings still holds the size of its opening.
        struct Step {
            int row, option;
            int width, height;
        };
        const Step steps[] = {
            {2, 1, 1608, 1140},  // zoom 125
            {1, 1, 1608, 1140},  // palette ambre
            {2, 0, 1286, 912},   // zoom 100
            {1, 0, 1286, 912},   // palette graphite
        };
        for (const auto& step : steps) {
            panel.choose(step.row, step.option);
            SCOPED_TRACE("row " + std::to_string(step.row) + " option " + std::to_string(step.option));
            EXPECT_EQ(editor.getWidth(), step.width);
            EXPECT_EQ(editor.getHeight(), step.height);
            EXPECT_EQ(editor.prefs.width, step.width);
            EXPECT_EQ(editor.prefs.height, step.height);
        }
        // Left at 125 % after one more setting: the file must keep the 125 % size.
        panel.choose(2, 1);
        EXPECT_EQ(editor.prefs.width, 1608);
        panel.choose(1, 1);
        EXPECT_EQ(editor.prefs.width, 1608);
        EXPECT_EQ(editor.prefs.zoom, 125);
    }
    const auto saved = ui::Prefs::load();
    EXPECT_EQ(saved.zoom, 125);
    EXPECT_EQ(saved.width, 1608);
    EXPECT_EQ(saved.height, 1140);
    removeSettings();
}

TEST(EditorPreferences, TheTitleBlockTakesTheWholeNameOnceTypingEnds)
{
    struct Case {
        const char* what;
        std::function<void(QuarnelEditor&)> finish;
    };
    const Case cases[] = {
        {"Return in the field", [](QuarnelEditor& e) { e.preferencesView.authorField.onReturnKey(); }},
        {"the panel closed",
         [](QuarnelEditor& e) { e.preferencesView.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"the focus leaving the field", [](QuarnelEditor& e) { e.preferencesView.authorField.onFocusLost(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        removeSettings();
        auto processor = benchProcessor();
        QuarnelEditor editor(*processor);
        editor.openPreferences();
        auto& field = editor.preferencesView.authorField;
        juce::String typed;
        for (const char* letter : {"J", "e", "a", "n", "n", "e"}) {
            typed += letter;
            field.setText(typed, juce::sendNotification);
            settle();
            editor.timerCallback();
            EXPECT_EQ(processor->titleBlock().author, "") << "took the half-typed " << typed;
        }
        EXPECT_EQ(editor.prefs.author, "Jeanne");  // the settings follow every keystroke
        c.finish(editor);
        settle();
        editor.timerCallback();
        EXPECT_EQ(processor->titleBlock().author, "Jeanne");
        EXPECT_TRUE(processor->titleBlock().prefilled);
    }
    removeSettings();
}

TEST(EditorPreferences, AnEnglishStartShowsTheCircuitInEnglishFromTheFirstPaint)
{
    removeSettings();
    writeSettings(R"({"format": 1, "language": "en"})");
    auto processor = kitProcessor();  // made in French, before any editor read the settings
    processor->selectSchematic("quarnelkit");
    {
        QuarnelEditor editor(*processor);
        ASSERT_EQ(ui::Strings::get().current(), "en");
        EXPECT_EQ(processor->currentDescription()->name, "Three-band equaliser kit");
        std::vector<juce::String> titles;
        for (auto& view : editor.sectionViews) titles.push_back(view->title);
        EXPECT_EQ(titles, (std::vector<juce::String>{"HIGH", "MID", "LOW"}));
        ASSERT_FALSE(editor.sectionViews.empty());
        ASSERT_FALSE(editor.sectionViews[0]->knobs.empty());
        EXPECT_EQ(editor.sectionViews[0]->knobs[0]->scaleLow, "cut");
        EXPECT_EQ(editor.sectionViews[0]->knobs[0]->scaleHigh, "boost");
    }
    ui::Strings::get().setLanguage("fr");
    removeSettings();
}

}  // namespace
