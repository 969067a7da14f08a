// What the preferences panel hands the editor, and what the editor makes of the settings at its
// start: the window size kept through a zoom there and back, the user's details offered to the
// title block only once the panel closes with all of them typed, and a start in English with the
// circuits in English from the first paint.

#include "processor_fixture.h"

#include "plugin/editor.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include "tests/full_disk.h"

#include <functional>
#include <iostream>
#include <vector>

namespace juce {
// JUCE's own message pump step (its modal loops are off in this build): true when it ran one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

using qrn_test::benchProcessor;
using qrn_test::kitProcessor;

void writePrefs(const juce::String& json)
{
    const auto file = ui::Prefs::file();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText(json));
}

void removePrefs() { ui::Prefs::file().deleteFile(); }

// A text field reports its changes through posted messages.
void settle()
{
    while (juce::dispatchNextMessageOnSystemQueue(true)) {}
}

TEST(EditorPreferences, TheSavedSizeIsTheWindowsAfterAZoomThereAndBack)
{
    removePrefs();
    writePrefs(R"({"format": 1, "zoom": 100, "width": 1286, "height": 912})");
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
            EXPECT_EQ(editor.view().prefs.width, step.width);
            EXPECT_EQ(editor.view().prefs.height, step.height);
        }
        // Left at 125 % after one more setting: the file must keep the 125 % size.
        panel.choose(2, 1);
        EXPECT_EQ(editor.view().prefs.width, 1608);
        panel.choose(1, 1);
        EXPECT_EQ(editor.view().prefs.width, 1608);
        EXPECT_EQ(editor.view().prefs.zoom, 125);
    }
    const auto saved = ui::Prefs::load();
    EXPECT_EQ(saved.zoom, 125);
    EXPECT_EQ(saved.width, 1608);
    EXPECT_EQ(saved.height, 1140);
    removePrefs();
}

// The settings folder on a full disk: a save keeps the old file whole and the window says so; once
// the disk has room, what the editor holds is written when it closes, with no further change.
TEST(EditorPreferences, ASettingsFileThatCannotBeWrittenIsKeptAndTheWindowSaysSo)
{
    removePrefs();
    const auto file = ui::Prefs::file();
    qrn_test::FullDisk disk(file.getParentDirectory().getFullPathName().toStdString());
    if (!disk.mounted()) {
        std::cout << "[ note ] no tmpfs could be mounted (not root): test left out\n";
        return;
    }
    writePrefs(R"({"format": 1, "user": {"author": "Ada"}, "zoom": 100})");
    const auto before = file.loadFileAsString();
    disk.fill();
    auto processor = benchProcessor();
    {
        QuarnelEditor editor(*processor);
        EXPECT_FALSE(editor.notice.isVisible());
        editor.openPreferences();
        editor.preferencesView.choose(1, 1);  // the palette ambre, written at once
        EXPECT_EQ(file.loadFileAsString(), before);
        EXPECT_TRUE(editor.notice.isVisible());
        EXPECT_EQ(editor.notice.text(), ui::Strings::get().tr("settings.writeError", file.getFullPathName()));
        disk.makeRoom();
    }
    const auto saved = ui::Prefs::load();
    EXPECT_EQ(saved.palette, 1);
    EXPECT_EQ(saved.author, "Ada");
    ui::setCurrentPalette(0);
    file.getParentDirectory().deleteRecursively();
}

// Types a text into a field letter by letter, the editor ticking after each keystroke as it does
// while the user types.
void typeInto(QuarnelEditor& editor, juce::TextEditor& field, const juce::String& text)
{
    juce::String typed;
    for (int i = 0; i < text.length(); ++i) {
        typed += text.substring(i, i + 1);
        field.setText(typed, juce::sendNotification);
        settle();
        editor.tick();
    }
}

TEST(EditorPreferences, TheTitleBlockTakesEverythingTypedInOneVisitWhenThePanelCloses)
{
    struct Case {
        const char* what;
        std::function<void(QuarnelEditor&)> close;
    };
    const Case cases[] = {
        {"Escape on the panel",
         [](QuarnelEditor& e) { e.preferencesView.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"Escape in the last field", [](QuarnelEditor& e) { e.preferencesView.contactField->onEscapeKey(); }},
        {"the close button",
         [](QuarnelEditor& e) {
             auto& panel = e.preferencesView;
             const auto at = panel.closeBounds().getCentre();
             panel.mouseUp(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f,
                                            0.0f, 0.0f, &panel, &panel, juce::Time::getCurrentTime(), at,
                                            juce::Time::getCurrentTime(), 1, false));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        removePrefs();
        auto processor = kitProcessor();
        processor->selectSchematic("quarnelkit");
        QuarnelEditor editor(*processor);
        editor.openPreferences();
        auto& panel = editor.preferencesView;

        // Each field finished as a user finishes it: Return, then the focus moving to the next.
        typeInto(editor, *panel.authorField, "Jeanne");
        panel.authorField->onReturnKey();
        panel.authorField->onFocusLost();
        typeInto(editor, *panel.companyField, "Orvell");
        panel.companyField->onFocusLost();
        typeInto(editor, *panel.contactField, "Lyon");
        panel.contactField->onReturnKey();
        settle();
        editor.tick();
        EXPECT_EQ(editor.view().prefs.company, "Orvell");  // the settings follow every keystroke
        EXPECT_FALSE(processor->titleBlock().prefilled) << "offered while the panel was still open";
        EXPECT_EQ(processor->titleBlock().author, "");

        c.close(editor);
        EXPECT_FALSE(panel.isVisible());
        settle();
        editor.tick();
        auto block = processor->titleBlock();
        EXPECT_EQ(block.author, "Jeanne");
        EXPECT_EQ(block.company, "Orvell");
        EXPECT_EQ(block.site, "Lyon");
        EXPECT_TRUE(block.prefilled);

        // A second visit changes the settings but not a title block that already took its offer;
        // a circuit visited afterwards takes the new details.
        editor.openPreferences();
        panel.companyField->setText("Atelier", juce::sendNotification);
        settle();
        c.close(editor);
        editor.tick();
        block = processor->titleBlock();
        EXPECT_EQ(block.company, "Orvell");
        processor->selectSchematic("briquecloche");
        editor.tick();
        block = processor->titleBlock();
        EXPECT_EQ(block.author, "Jeanne");
        EXPECT_EQ(block.company, "Atelier");
        EXPECT_EQ(block.site, "Lyon");
    }
    removePrefs();
}

TEST(EditorPreferences, AnEnglishStartShowsTheCircuitInEnglishFromTheFirstPaint)
{
    removePrefs();
    writePrefs(R"({"format": 1, "language": "en"})");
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
    removePrefs();
}

// How many pixels of what the field shows are exactly `colour`.
int pixelsOf(juce::TextEditor& field, juce::Colour colour)
{
    const auto image = field.createComponentSnapshot(field.getLocalBounds(), true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getARGB() == colour.getARGB() ? 1 : 0;
    return count;
}

TEST(EditorPreferences, AnOpenPanelShowsItsFieldsInThePaletteAndMemoryInForce)
{
    // The fields took their colours only when the panel opened: a palette chosen in another
    // editor, or the memory changed by the host, left them in the old ones while it stayed open.
    removePrefs();
    auto processor = benchProcessor();
    QuarnelEditor editor(*processor);
    editor.openPreferences();
    auto& view = editor.preferencesView;
    juce::TextEditor* fields[] = {view.authorField.get(), view.companyField.get(), view.contactField.get()};
    for (auto* field : fields) field->setText("Ada Lovelace", juce::dontSendNotification);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the palette ambre, chosen in another editor", [] { ui::setCurrentPalette(1); }},
        {"memory B, chosen by the host", [&] { processor->selectMemory(1); }},
        {"the palette graphite again", [] { ui::setCurrentPalette(0); }},
        {"the language English, chosen in another editor", [] { ui::Strings::get().setLanguage("en"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = editor.lookAndFeel.palette();
        c.change();
        editor.tick();
        const auto& now = editor.lookAndFeel.palette();
        for (auto* field : fields) {
            EXPECT_EQ(field->findColour(juce::TextEditor::backgroundColourId), now[ui::Slot::raised]);
            EXPECT_EQ(field->findColour(juce::TextEditor::textColourId), now[ui::Slot::text]);
            EXPECT_EQ(field->findColour(juce::TextEditor::outlineColourId), now[ui::Slot::outline]);
            EXPECT_EQ(field->findColour(juce::TextEditor::focusedOutlineColourId), now[ui::Slot::accent]);
            // What it shows: the text already typed in the new text colour, on the new surface.
            EXPECT_GT(pixelsOf(*field, now[ui::Slot::text]), 0);
            EXPECT_GT(pixelsOf(*field, now[ui::Slot::raised]), 0);
            if (before[ui::Slot::text] != now[ui::Slot::text]) {
                EXPECT_EQ(pixelsOf(*field, before[ui::Slot::text]), 0);
            }
            if (before[ui::Slot::raised] != now[ui::Slot::raised]) {
                EXPECT_EQ(pixelsOf(*field, before[ui::Slot::raised]), 0);
            }
        }
    }
    ui::Strings::get().setLanguage("fr");
    ui::setCurrentPalette(0);
    removePrefs();
}

}  // namespace
