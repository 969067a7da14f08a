#include "headless.h"
#include "view_events.h"

#include "ui/palette.h"
#include "ui/fonts.h"
#include "ui/stored_view.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace juce {
// JUCE's own message pump step (its modal loops are off in this build): true when it ran one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

using ui::Slot;

// The text field reports Return, Escape and focus loss through posted messages.
void settle()
{
    while (juce::dispatchNextMessageOnSystemQueue(true)) {}
}

// Within one step per channel: the compositing rounds.
bool nearStored(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1 &&
           std::abs(a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == b.getAlpha();
}

std::vector<qrn::StoredSetting> snapshots(int count)
{
    std::vector<qrn::StoredSetting> list;
    for (int i = 0; i < count; ++i) {
        qrn::StoredSetting s;
        s.name = "Réglage " + std::to_string(i + 1);
        s.knobs[0] = 0.1 * i;
        s.switches[1] = 1 + i % 3;
        list.push_back(s);
    }
    return list;
}

// A view with the editor's six callbacks recorded. Height 34 + 36 + 4 x 24 + 14 leaves room for
// four rows.
struct StoredPanel {
    ui::StoredView view;
    std::vector<std::string> calls;

    explicit StoredPanel(int count, int w = 220, int h = 180)
    {
        view.setBounds(0, 0, w, h);
        view.onRecall = [this](int row) { calls.push_back("recall " + std::to_string(row)); };
        view.onRename = [this](int row, const juce::String& name) {
            calls.push_back("rename " + std::to_string(row) + " " + name.toStdString());
        };
        view.onAdd = [this] { calls.push_back("add"); };
        view.onDelete = [this](int row) { calls.push_back("delete " + std::to_string(row)); };
        view.onReplace = [this](int row) { calls.push_back("replace " + std::to_string(row)); };
        view.onMove = [this](int from, int to) {
            calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        };
        view.setList(snapshots(count));
    }
    void clickAt(juce::Point<float> p) { view.mouseUp(qrn_test::mouseAt(view, p.x, p.y)); }
    void clickButton(int i) { clickAt(view.buttonBounds(i).getCentre()); }
    void clickRow(int row) { clickAt(view.rowBounds(row).getCentre()); }
    void wheel(float deltaY)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        view.mouseWheelMove(qrn_test::mouseAt(view, 100.0f, 60.0f), details);
    }
    std::vector<bool> enabled() const
    {
        std::vector<bool> flags;
        for (int i = 0; i < 5; ++i) flags.push_back(view.buttonEnabled(i));
        return flags;
    }
};

TEST(StoredView, AFreshViewIsEmptyWithoutARenameField)
{
    ui::StoredView view;
    EXPECT_EQ(view.getName(), "StoredView");
    EXPECT_TRUE(view.items.empty());
    EXPECT_EQ(view.selectedRow, -1);
    EXPECT_EQ(view.renamingRow, -1);
    EXPECT_EQ(view.hoverRow, -1);
    EXPECT_EQ(view.hoverButton, -1);
    EXPECT_EQ(view.firstRow, 0);
    EXPECT_FALSE(view.renameField.exists());
    EXPECT_EQ(view.getNumChildComponents(), 0);
    EXPECT_EQ(std::string(ui::kButtonKeys[4]), "stored.update");
}

TEST(StoredView, RowsAndButtonsFollowTheViewSize)
{
    struct Case {
        int w, h, visible;
    };
    for (const Case c : {Case{220, 180, 4}, Case{220, 166, 4}, Case{220, 165, 3}, Case{220, 60, 1}, Case{10, 0, 1}}) {
        StoredPanel panel(10, c.w, c.h);
        EXPECT_EQ(panel.view.visibleRows(), c.visible) << c.w << " x " << c.h;
        const auto second = c.visible >= 2 ? juce::Rectangle<float>(10.0f, 58.0f, std::max(c.w - 20.0f, 0.0f), 24.0f)
                                           : juce::Rectangle<float>();
        EXPECT_EQ(panel.view.rowBounds(1), second) << c.w << " x " << c.h;
        EXPECT_TRUE(panel.view.rowBounds(c.visible).isEmpty()) << "first hidden row";
    }

    StoredPanel panel(10, 221, 180);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel.view.buttonBounds(i), juce::Rectangle<float>(23.5f + 36.0f * i, 148.0f, 30.0f, 24.0f)) << i;
    // A row past the end of the list has no rectangle even when there is room for it.
    StoredPanel two(2);
    EXPECT_FALSE(two.view.rowBounds(1).isEmpty());
    EXPECT_TRUE(two.view.rowBounds(2).isEmpty());
}

TEST(StoredView, ButtonsAreEnabledByTheSelection)
{
    struct Case {
        int count, selected;
        std::vector<bool> enabled;  // add, delete, up, down, replace
    };
    const Case cases[] = {
        {0, -1, {true, false, false, false, false}}, {3, -1, {true, false, false, false, false}},
        {3, 0, {true, true, false, true, true}},     {3, 1, {true, true, true, true, true}},
        {3, 2, {true, true, true, false, true}},     {1, 0, {true, true, false, false, true}},
    };
    for (const auto& c : cases) {
        StoredPanel panel(c.count);
        panel.view.select(c.selected);
        EXPECT_EQ(panel.enabled(), c.enabled) << c.count << " snapshots, row " << c.selected;
    }
}

TEST(StoredView, ButtonsReportOnlyWhenTheirConditionHolds)
{
    StoredPanel panel(3);
    for (int i = 0; i < 5; ++i) panel.clickButton(i);  // nothing selected: only add acts
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"add"}));

    panel.calls.clear();
    panel.view.select(0);
    panel.clickButton(2);  // up on the first row
    EXPECT_EQ(panel.view.selectedRow, 0);
    panel.clickButton(3);
    EXPECT_EQ(panel.view.selectedRow, 1) << "moving down selects the row below";
    panel.clickButton(2);
    EXPECT_EQ(panel.view.selectedRow, 0) << "moving up selects the row above";
    panel.view.select(2);
    panel.clickButton(3);  // down on the last row
    panel.clickButton(1);
    panel.clickButton(4);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"move 0 1", "move 1 0", "delete 2", "replace 2"}));

    // A release after a drag does nothing, wherever it lands.
    panel.calls.clear();
    const auto add = panel.view.buttonBounds(0).getCentre();
    panel.view.mouseUp(qrn_test::mouseAt(panel.view, add.x, add.y, add.x, add.y - 40.0f));
    const auto row = panel.view.rowBounds(1).getCentre();
    panel.view.mouseUp(qrn_test::mouseAt(panel.view, row.x, row.y, row.x + 30.0f, row.y));
    EXPECT_TRUE(panel.calls.empty());

    // No callbacks set: the buttons and rows still do nothing harmful.
    ui::StoredView bare;
    bare.setBounds(0, 0, 220, 180);
    bare.setList(snapshots(2));
    bare.select(1);
    for (int i = 0; i < 5; ++i)
        bare.mouseUp(qrn_test::mouseAt(bare, bare.buttonBounds(i).getCentreX(), bare.buttonBounds(i).getCentreY()));
    EXPECT_EQ(bare.selectedRow, 1) << "without onMove the selection stays";
}

TEST(StoredView, AClickedRowIsSelectedBeforeItIsRecalled)
{
    StoredPanel panel(3);
    int selectedAtRecall = -2;
    panel.view.onRecall = [&](int row) {
        selectedAtRecall = panel.view.selectedRow;
        panel.calls.push_back("recall " + std::to_string(row));
    };
    panel.clickRow(2);
    EXPECT_EQ(selectedAtRecall, 2);
    panel.clickAt({110.0f, 34.0f + 3 * 24.0f + 5.0f});  // the empty fourth row
    panel.clickAt({5.0f, 40.0f});                       // left of the rows
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"recall 2"}));
    EXPECT_EQ(panel.view.selectedRow, 2);
}

TEST(StoredView, SelectingScrollsAndTheWheelStaysInRange)
{
    StoredPanel panel(10);  // room for 4 rows
    panel.view.select(9);
    EXPECT_EQ(panel.view.firstRow, 6);
    EXPECT_FALSE(panel.view.rowBounds(6).isEmpty());
    EXPECT_FALSE(panel.view.rowBounds(9).isEmpty());
    EXPECT_TRUE(panel.view.rowBounds(5).isEmpty());

    panel.wheel(-0.2f);  // down, already at the end
    EXPECT_EQ(panel.view.firstRow, 6);
    panel.wheel(0.0f);
    EXPECT_EQ(panel.view.firstRow, 6);
    panel.wheel(0.2f);
    EXPECT_EQ(panel.view.firstRow, 5);

    panel.view.select(2);  // above the first row: it becomes the first
    EXPECT_EQ(panel.view.firstRow, 2);
    panel.view.select(4);  // visible: no scroll
    EXPECT_EQ(panel.view.firstRow, 2);
    panel.view.select(40);
    EXPECT_EQ(panel.view.selectedRow, 9);
    panel.view.select(-7);
    EXPECT_EQ(panel.view.selectedRow, -1);
    EXPECT_EQ(panel.view.firstRow, 6) << "selecting nothing does not scroll";

    for (int i = 0; i < 10; ++i) panel.wheel(1.0f);
    EXPECT_EQ(panel.view.firstRow, 0);

    // A taller view shows more rows and pulls the first row back into range.
    panel.view.select(9);
    panel.view.setSize(220, 34 + 36 + 24 * 8);
    EXPECT_EQ(panel.view.firstRow, 2);
}

TEST(StoredView, ANewListKeepsTheSelectionInsideIt)
{
    StoredPanel panel(10);
    panel.view.select(9);
    auto list = snapshots(10);

    // A gain change alone is not shown: the list is kept as it is.
    list[3].gain = 6.0;
    panel.view.setList(list);
    EXPECT_EQ(panel.view.items[3].gain, 0.0);
    // A knob change is.
    list[3].knobs[5] = 0.5;
    panel.view.setList(list);
    EXPECT_EQ(panel.view.items[3].knobs[5], 0.5);

    // The editor deletes the selected last snapshot: the selection moves to the new last row, and
    // the view scrolls back within range.
    list.pop_back();
    panel.view.setList(list);
    EXPECT_EQ(panel.view.selectedRow, 8);
    EXPECT_EQ(panel.view.firstRow, 5);

    panel.view.setList({});
    EXPECT_EQ(panel.view.selectedRow, -1);
    EXPECT_EQ(panel.view.firstRow, 0);
    EXPECT_EQ(panel.enabled(), (std::vector<bool>{true, false, false, false, false}));
}

TEST(StoredView, RenamingInPlace)
{
    StoredPanel panel(3);
    const auto row1 = panel.view.rowBounds(1);
    panel.view.mouseDoubleClick(qrn_test::mouseAt(panel.view, row1.getCentreX(), row1.getCentreY()));
    auto& field = panel.view.renameField;
    EXPECT_EQ(panel.view.renamingRow, 1);
    EXPECT_EQ(panel.view.selectedRow, 1);
    ASSERT_TRUE(field.exists());
    EXPECT_EQ(field->getParentComponent(), &panel.view);
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field.text(), juce::String::fromUTF8("Réglage 2"));
    EXPECT_EQ(field->getHighlightedRegion(), juce::Range<int>(0, field.text().length())) << "all selected";
    EXPECT_EQ(field->getBounds(), juce::Rectangle<int>(12, 58, 196, 24));

    // Escape reports nothing and removes the field.
    field->insertTextAtCaret("Autre");
    field->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    settle();
    EXPECT_EQ(panel.view.renamingRow, -1);
    EXPECT_FALSE(field.exists());
    EXPECT_TRUE(panel.calls.empty());

    // Return reports the trimmed name; an empty or unchanged name reports nothing.
    const std::pair<const char*, const char*> typed[] = {
        {"  Basses rondes \t", "rename 1 Basses rondes"},
        {"   ", nullptr},
        {"Réglage 2", nullptr},
    };
    for (const auto& [text, expected] : typed) {
        panel.calls.clear();
        panel.view.startRenaming(1);
        field->insertTextAtCaret(juce::String::fromUTF8(text));
        field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        settle();
        EXPECT_EQ(panel.view.renamingRow, -1);
        EXPECT_FALSE(field.exists());
        EXPECT_EQ(panel.calls, expected ? std::vector<std::string>{expected} : std::vector<std::string>{})
            << "typed '" << text << "'";
    }

    // The snapshot disappears while its name is being typed: nothing is reported.
    panel.calls.clear();
    panel.view.startRenaming(2);
    field->insertTextAtCaret("Perdu");
    panel.view.setList(snapshots(2));
    EXPECT_EQ(panel.view.renamingRow, 2) << "a new list leaves the rename open";
    panel.view.finishRenaming(true);
    EXPECT_TRUE(panel.calls.empty());

    // Rows outside the list do not open the field.
    panel.view.startRenaming(2);
    panel.view.startRenaming(-1);
    EXPECT_EQ(panel.view.renamingRow, -1);
    EXPECT_FALSE(field.exists());
    panel.view.finishRenaming(true);  // nothing open: nothing happens
    EXPECT_TRUE(panel.calls.empty());
}

TEST(StoredView, ScrollingWhileRenamingCommitsTheTypedName)
{
    StoredPanel panel(10);
    panel.view.select(6);
    panel.view.startRenaming(6);
    EXPECT_EQ(panel.view.renameField->getBounds(), juce::Rectangle<int>(12, 34 + 24 * 3, 196, 24));
    panel.view.renameField->insertTextAtCaret("Aigus");
    panel.wheel(1.0f);
    EXPECT_EQ(panel.view.firstRow, 2);
    EXPECT_EQ(panel.view.renamingRow, -1);
    EXPECT_FALSE(panel.view.renameField.exists());
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"rename 6 Aigus"}));

    // A wheel turn that cannot move keeps the rename open.
    panel.calls.clear();
    panel.view.select(0);
    panel.view.startRenaming(0);
    panel.wheel(1.0f);
    EXPECT_EQ(panel.view.renamingRow, 0);
    EXPECT_TRUE(panel.calls.empty());
}

TEST(StoredView, HoverFollowsTheMouseAndNamesTheButton)
{
    ui::Strings::get().setLanguage("fr");
    StoredPanel panel(10);
    panel.view.select(9);
    const auto replace = panel.view.buttonBounds(4);
    panel.view.mouseMove(qrn_test::mouseAt(panel.view, replace.getCentreX(), replace.getCentreY()));
    EXPECT_EQ(panel.view.hoverButton, 4);
    EXPECT_EQ(panel.view.hoverRow, -1);
    EXPECT_EQ(panel.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    qrn_test::render(panel.view, "stored_view_hover_replace");

    const auto down = panel.view.buttonBounds(3);  // disabled on the last row: hovered, no hand
    panel.view.mouseMove(qrn_test::mouseAt(panel.view, down.getX(), down.getBottom() - 0.5f));
    EXPECT_EQ(panel.view.hoverButton, 3);
    EXPECT_EQ(panel.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

    const auto row = panel.view.rowBounds(7);
    panel.view.mouseMove(qrn_test::mouseAt(panel.view, row.getX() + 1.0f, row.getY() + 1.0f));
    EXPECT_EQ(panel.view.hoverRow, 7);
    EXPECT_EQ(panel.view.hoverButton, -1);
    EXPECT_EQ(panel.view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    panel.view.mouseExit(qrn_test::mouseAt(panel.view, -5.0f, -5.0f));
    EXPECT_EQ(panel.view.hoverRow, -1);
    EXPECT_EQ(panel.view.hoverButton, -1);
}

TEST(StoredView, AButtonsHintNeverLiesOverTheTitle)
{
    // In English the title is wider than the left 45 % of the panel that the hint used to leave
    // it; each hint goes beside it when it fits whole, else takes the line while the title waits.
    for (const char* language : {"fr", "en"}) {
        ui::Strings::get().setLanguage(language);
        const auto& texts = ui::Strings::get();
        const float titleRight = 18.0f +
                                 ui::textWidth(texts.lookup("stored.title"), ui::fonts::sans(11.0f, true, 2.5f));
        for (int width : {220, 300}) {
            StoredPanel panel(3, width);
            for (int i = 0; i < 5; ++i) {
                const auto hint = texts.lookup(ui::kButtonKeys[i]);
                const auto place = panel.view.hintPlace(hint);
                SCOPED_TRACE(std::string(language) + " " + std::to_string(width) + " " + hint.toStdString());
                if (place.titleShown) {
                    EXPECT_GE(place.area.getX(), titleRight);
                    // Beside the title it is never shortened.
                    EXPECT_LE(ui::textWidth(hint, ui::fonts::sans(11.0f)), place.area.getWidth());
                }
                EXPECT_LE(place.area.getRight(), static_cast<float>(width) - 18.0f + 0.01f);
            }
        }
        StoredPanel panel(3);
        const auto add = panel.view.buttonBounds(0);
        panel.view.mouseMove(qrn_test::mouseAt(panel.view, add.getCentreX(), add.getCentreY()));
        qrn_test::render(panel.view, std::string("stored_view_hint_") + language);
    }
    ui::Strings::get().setLanguage("fr");
}

TEST(StoredView, PaintsTheSelectionTheHelpAndTheDisabledButtons)
{
    ui::Strings::get().setLanguage("fr");
    const auto& p = ui::table(0, 0);

    StoredPanel empty(0, 220, 271);
    const auto blank = qrn_test::render(empty.view, "stored_view_empty");
    // The panel's face below the help lines.
    EXPECT_EQ(blank.getPixelAt(110, 130).getARGB(), p[Slot::panel].getARGB());

    StoredPanel panel(6, 220, 271);
    panel.view.select(1);
    const auto image = qrn_test::render(panel.view, "stored_view_rows");
    const auto selected = panel.view.rowBounds(1);
    // Inside the selection band, right of the name: the dark accent at 0x47 over the panel's face.
    const auto band = image.getPixelAt(static_cast<int>(selected.getRight()) - 4,
                                       static_cast<int>(selected.getCentreY()));
    EXPECT_TRUE(
        nearStored(band, p[Slot::panel].overlaidWith(p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x47)))))
        << band.toDisplayString(true).toStdString();
    const auto other = image.getPixelAt(static_cast<int>(selected.getRight()) - 4,
                                        static_cast<int>(panel.view.rowBounds(2).getCentreY()));
    EXPECT_EQ(other.getARGB(), p[Slot::panel].getARGB());

    StoredPanel many(12, 220, 271);  // 8 rows shown of 12: the scroll thumb
    many.view.select(11);
    qrn_test::render(many.view, "stored_view_scrolled");
    many.view.startRenaming(10);
    qrn_test::render(many.view, "stored_view_renaming");
}

}  // namespace
