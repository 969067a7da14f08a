/*
 * Shows a scrolling list of stored settings above a strip of five buttons, and turns mouse input
 * into calls to the owner. The view works on its own copy of the list and does not edit it: add,
 * delete, move, replace and rename are only reported, and a changed list comes back through
 * setList. Rows, selection and rename are indices into that copy, so setList and select clamp the
 * selection to its size. Painting and hit testing share rowBounds and buttonBounds, which keeps
 * what is drawn and what is clicked in step. A rename places one temporary text field over its
 * row, and finishRenaming closes it.
 */
#include "ui/stored_view.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>
#include <cmath>

namespace ui {

// The position in this table is the button's number everywhere: in buttonBounds, buttonEnabled,
// drawButtonIcon and the switch in mouseUp. A new order here needs the same order there.
const char* const kButtonKeys[5] = {"stored.add", "stored.delete", "stored.up", "stored.down", "stored.update"};

namespace {

constexpr float kTop = 34.0f;  // first row's top, below the title
constexpr float kRowHeight = 24.0f;
constexpr float kBottom = 36.0f;  // the button strip under the rows

juce::String nameOf(const qrn::StoredSetting& s)
{
    // The bytes are read as UTF-8, so accented letters survive, and the explicit length means no
    // terminator is relied on.
    return juce::String::fromUTF8(s.name.data(), static_cast<int>(s.name.size()));
}

// Only what the list shows or recalls decides whether it changed; the gain alone does not.
bool sameShown(const std::vector<qrn::StoredSetting>& a, const std::vector<qrn::StoredSetting>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].knobs != b[i].knobs || a[i].switches != b[i].switches)
            return false;
    return true;
}

}  // namespace

StoredView::StoredView() { setName("StoredView"); }

StoredView::~StoredView()
{
    // Hiding a focused field on the way out must not report a rename to a half-destroyed editor.
    if (renameField.exists())
        renameField->onFocusLost = nullptr;
}

int StoredView::visibleRows() const
{
    // The room is the height less title and button strip: at a height of 200 it is 200 - 34 - 36 =
    // 130, and 130 / 24 gives 5 whole rows. The result is at least 1 even with no room, so
    // scrolling always has a row to work with.
    const float room = std::max(std::max(static_cast<float>(getHeight()) - kTop, 0.0f) - kBottom, 0.0f);
    return std::max(1, static_cast<int>(std::floor(room / kRowHeight)));
}

// The furthest the list scrolls: 8 items with 5 visible give 3, so the last row ends at the
// bottom. It is 0 when everything fits.
int StoredView::maxFirstRow() const { return std::max(static_cast<int>(items.size()) - visibleRows(), 0); }

juce::Rectangle<float> StoredView::rowBounds(int index) const
{
    // A row that is scrolled out or does not exist gets an empty rectangle; rowAt and
    // placeRenameField rely on that. With firstRow at 2, row 3 starts at 34 + 24 = 58.
    if (index < firstRow || index >= firstRow + visibleRows() || index >= static_cast<int>(items.size()))
        return {};
    return {10.0f, kTop + kRowHeight * static_cast<float>(index - firstRow),
            std::max(static_cast<float>(getWidth()) - 20.0f, 0.0f), kRowHeight};
}

juce::Rectangle<float> StoredView::buttonBounds(int button) const
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // Five buttons of 30 at a step of 36 span 4 * 36 + 30 = 174, which is centred: at a width of
    // 300 the first one starts at 63.
    return {(w - 174.0f) / 2.0f + 36.0f * static_cast<float>(button), h - 32.0f, 30.0f, 24.0f};
}

bool StoredView::buttonEnabled(int button) const
{
    const int size = static_cast<int>(items.size());
    // Decides the look and the pointer only. The switch in mouseUp tests the same conditions
    // itself, so a changed rule has to be changed in both.
    switch (button) {
    case 0: return true;
    case 1:
    case 4: return selectedRow >= 0;
    case 2: return selectedRow >= 1;
    case 3: return selectedRow >= 0 && selectedRow + 1 < size;
    default: return false;
    }
}

int StoredView::rowAt(juce::Point<float> point) const
{
    for (int i = firstRow; i < static_cast<int>(items.size()); ++i) {
        const auto r = rowBounds(i);
        // Rows past the visible ones have empty bounds, so the first empty one ends the search.
        if (r.isEmpty())
            break;
        if (r.contains(point))
            return i;
    }
    return -1;
}

int StoredView::buttonAt(juce::Point<float> point) const
{
    // Finds disabled buttons too, which lets their hint show. The gaps of 6 between buttons give
    // -1.
    for (int i = 0; i < 5; ++i)
        if (buttonBounds(i).contains(point))
            return i;
    return -1;
}

void StoredView::setList(const std::vector<qrn::StoredSetting>& list)
{
    // An equal list leaves everything as it is, without a repaint; a difference in the gain alone
    // is therefore not copied into items either.
    if (sameShown(list, items))
        return;
    items = list;
    const int size = static_cast<int>(items.size());
    // The selection stays at its index, not with its entry. If the list shrinks below it, the last
    // row is selected, and an empty list gives -1, which means none.
    if (selectedRow >= size)
        selectedRow = size - 1;
    firstRow = std::clamp(firstRow, 0, maxFirstRow());
    // An open rename stays where it is; finishing it checks that its row still exists.
    repaint();
}

void StoredView::select(int row)
{
    const int size = static_cast<int>(items.size());
    // Row -1 clears the selection, and an empty list can give nothing else. No callback is made
    // here: recalling is left to mouseUp.
    selectedRow = std::clamp(row, -1, size - 1);
    if (selectedRow >= 0) {
        const int visible = visibleRows();
        // Scrolls just far enough to show the row: with 5 visible rows from 0, selecting row 7
        // sets firstRow to 7 - 5 + 1 = 3, which shows rows 3 to 7.
        if (selectedRow < firstRow)
            firstRow = selectedRow;
        else if (selectedRow >= firstRow + visible)
            firstRow = selectedRow - visible + 1;
    }
    repaint();
}

void StoredView::placeRenameField()
{
    if (renamingRow < 0)
        return;
    // If a resize has pushed the row out of view, its bounds are empty and the field shrinks to
    // nothing, but the rename stays open.
    auto r = rowBounds(renamingRow);
    if (!r.isEmpty())
        r = r.withTrimmedLeft(2.0f).withTrimmedRight(2.0f);
    renameField.setBounds(r.toNearestInt());
}

void StoredView::resized()
{
    // A taller view shows more rows and so lowers the furthest scroll position. This comes before
    // the field is placed, since the row's bounds depend on firstRow.
    firstRow = std::clamp(firstRow, 0, maxFirstRow());
    placeRenameField();
}

void StoredView::startRenaming(int row)
{
    if (row < 0 || row >= static_cast<int>(items.size()))
        return;
    // Selecting first scrolls the row into view, so that placeRenameField finds bounds that are
    // not empty.
    select(row);
    renamingRow = row;

    const auto& p = paletteOf(*this);
    // A rename started over another one takes its field over, as it is.
    auto& field = renameField.make(*this);
    // Finishing drops the field whose callback runs: each hands over to the member at once.
    field.onReturnKey = [this] { finishRenaming(true); };
    // Clicking elsewhere therefore commits the name just as Return does; only Escape discards it.
    field.onFocusLost = [this] { finishRenaming(true); };
    field.onEscapeKey = [this] { finishRenaming(false); };
    field.setFont(fonts::sans(12.5f));
    field.setColour(juce::TextEditor::backgroundColourId, p[Slot::panel]);
    field.setColour(juce::TextEditor::textColourId, p[Slot::text]);
    field.setColour(juce::TextEditor::outlineColourId, p[Slot::accentDark]);
    field.setColour(juce::TextEditor::focusedOutlineColourId, p[Slot::accent]);
    field.setIndents(6, 3);
    // Passing false sets the text without a change message.
    field.setText(nameOf(items[static_cast<size_t>(row)]), false);
    placeRenameField();
    field.grabKeyboardFocus();
    field.selectAll();
    repaint();
}

void StoredView::finishRenaming(bool commit)
{
    if (renamingRow < 0)
        return;
    // Cleared first: the field's focus loss, on its way while it is hidden, calls back here.
    const int index = renamingRow;
    renamingRow = -1;
    // Read before the drop, since text() is empty once the field is gone.
    const auto text = renameField.text().trim();
    renameField.drop();
    // Only a real change is reported: an empty text, or the old name with spaces around it, counts
    // as none. The index is checked again because setList may have shortened the list during the
    // rename. The new name is not written to items here.
    if (commit && text.isNotEmpty() && index < static_cast<int>(items.size()) &&
        text != nameOf(items[static_cast<size_t>(index)]) && onRename)
        onRename(index, text);
    repaint();
}

namespace {

// One font for measuring in hintPlace and drawing in paintTitle; if they differed, the hint could
// run into the title.
juce::Font titleFont() { return fonts::sans(11.0f, true, 2.5f); }
juce::Font hintFont() { return fonts::sans(11.0f); }

// A button's icon around (cx, cy), in the colour already set: plus, minus, up, down, and a
// circular arrow for replace.
void drawButtonIcon(juce::Graphics& g, int button, float cx, float cy)
{
    switch (button) {
    case 0:
        g.fillRect(cx - 5.0f, cy - 0.75f, 10.0f, 1.5f);
        g.fillRect(cx - 0.75f, cy - 5.0f, 1.5f, 10.0f);
        break;
    case 1: g.fillRect(cx - 5.0f, cy - 0.75f, 10.0f, 1.5f); break;
    case 2:
    case 3: {
        // y grows downwards, so a base at +3 with its apex at -3.5 points up; the down arrow is
        // the same shape mirrored.
        const float base = button == 2 ? 3.0f : -3.0f, apex = button == 2 ? -3.5f : 3.5f;
        juce::Path triangle;
        triangle.addTriangle(cx - 5.0f, cy + base, cx + 5.0f, cy + base, cx, cy + apex);
        g.fillPath(triangle);
        break;
    }
    default: {
        // The arc runs clockwise from the top, its head at the arc's start.
        juce::Path arc;
        // Angles are in radians from the top, so the arc from 0.6 to 5.6 leaves a gap of about
        // 1.28 for the head.
        arc.addCentredArc(cx, cy, 5.0f, 5.0f, 0.0f, 0.6f, 5.6f, true);
        g.strokePath(arc, juce::PathStrokeType(1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // The arc's starting point: 5 * sin(0.6) = 2.823 to the right and 5 * cos(0.6) = 4.127 up.
        // A new radius or start angle needs new numbers here.
        const float px = cx + 2.8232124f, py = cy - 4.126678f;
        juce::Path head;
        head.addTriangle(px - 3.2f, py - 2.2f, px + 1.6f, py - 0.4f, px - 1.2f, py + 2.8f);
        g.fillPath(head);
        break;
    }
    }
}

}  // namespace

StoredView::HintPlace StoredView::hintPlace(const juce::String& hint) const
{
    const float w = static_cast<float>(getWidth());
    const float titleRight = 18.0f + std::min(textWidth(Strings::get().lookup("stored.title"), titleFont()),
                                              std::max(w - 36.0f, 0.0f));
    // At a width of 300 with a title 100 wide, the title ends at 118 and the hint starts at
    // max(135, 128) = 135, leaving 147. A longer hint gets the full width of 264 instead, and the
    // title gives way to it.
    const float left = std::max(0.45f * w, titleRight + 10.0f);
    const juce::Rectangle<float> beside{left, 11.0f, std::max(w - 18.0f - left, 0.0f), 16.0f};
    if (textWidth(hint, hintFont()) <= beside.getWidth())
        return {beside, true};
    return {{18.0f, 11.0f, std::max(w - 36.0f, 0.0f), 16.0f}, false};
}

void StoredView::paint(juce::Graphics& g)
{
    const auto& p = paletteOf(*this);
    const auto& texts = Strings::get();
    const juce::String hint = hoverButton >= 0 && hoverButton < 5 ? texts.lookup(kButtonKeys[hoverButton])
                                                                  : juce::String();
    const auto place = hintPlace(hint);

    // The frame fills the whole background, so it has to be painted before everything else.
    paintFrame(g, p);
    if (hint.isEmpty() || place.titleShown)
        paintTitle(g, p);
    if (items.empty())
        paintEmptyHelp(g, p);
    paintRows(g, p);
    if (visibleRows() < static_cast<int>(items.size()))
        paintScrollThumb(g, p);
    paintButtons(g, p);
    if (hint.isNotEmpty())
        drawText(g, hint, hintFont(), place.area, juce::Justification::centredRight, p[Slot::accent], Fit::ellipsis);
}

float StoredView::rowWidth() const { return std::max(static_cast<float>(getWidth()) - 20.0f, 0.0f); }

void StoredView::paintFrame(juce::Graphics& g, const Palette& p) const
{
    g.setColour(p[Slot::panel]);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 8.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(0.5f), 8.0f, 1.0f);
}

void StoredView::paintTitle(juce::Graphics& g, const Palette& p) const
{
    const float w = static_cast<float>(getWidth());
    drawText(g, Strings::get().lookup("stored.title"), titleFont(), {18.0f, 11.0f, w - 36.0f, 16.0f},
             juce::Justification::centredLeft, p[Slot::secondaryText], Fit::ellipsis);
}

// What an empty list shows in place of rows: how snapshots are made.
void StoredView::paintEmptyHelp(juce::Graphics& g, const Palette& p) const
{
    const auto& texts = Strings::get();
    const auto left = juce::Justification::centredLeft;
    const float helpWidth = std::max(rowWidth() - 8.0f, 0.0f);
    drawText(g, texts.lookup("stored.empty1"), fonts::sans(12.0f), {14.0f, 40.0f, helpWidth, 18.0f}, left,
             p[Slot::secondaryText], Fit::ellipsis);
    const char* const more[3] = {"stored.empty2", "stored.empty3", "stored.empty4"};
    for (int i = 0; i < 3; ++i)
        drawText(g, texts.lookup(more[i]), fonts::sans(11.0f),
                 {14.0f, 60.0f + 16.0f * static_cast<float>(i), helpWidth, 16.0f}, left, p[Slot::faintText],
                 Fit::ellipsis);
}

// The visible rows: the selected one on a tinted band, the hovered one on a raised band, each name
// unless the rename field stands over it.
void StoredView::paintRows(juce::Graphics& g, const Palette& p) const
{
    const float w = static_cast<float>(getWidth());
    const int size = static_cast<int>(items.size());
    for (int i = firstRow; i < std::min(size, firstRow + visibleRows()); ++i) {
        const float top = rowBounds(i).getY();
        // The band is 22 high in a row of 24, so bands on neighbouring rows stay 2 apart.
        // Selection wins over hover where both fall on one row.
        const juce::Rectangle<float> band{10.0f, top + 1.0f, rowWidth(), 22.0f};
        if (i == selectedRow) {
            g.setColour(p[Slot::accentDark].withAlpha(static_cast<juce::uint8>(0x47)));
            g.fillRoundedRectangle(band, 4.0f);
        } else if (i == hoverRow) {
            g.setColour(p[Slot::raised]);
            g.fillRoundedRectangle(band, 4.0f);
        }
        if (i != renamingRow)
            drawText(g, nameOf(items[static_cast<size_t>(i)]), fonts::sans(12.5f),
                     {20.0f, top, std::max(w - 32.0f, 0.0f), kRowHeight}, juce::Justification::centredLeft,
                     i == selectedRow ? p[Slot::accent] : p[Slot::text].withAlpha(static_cast<juce::uint8>(0xd9)),
                     Fit::ellipsis);
    }
}

void StoredView::paintScrollThumb(juce::Graphics& g, const Palette& p) const
{
    const float h = static_cast<float>(getHeight());
    // The thumb mirrors the list's proportions. With a room of 120, 10 items, 5 visible and
    // firstRow at 5, it starts at 34 + 60 and is 60 long, ending exactly at the bottom. paint
    // calls this only when items outnumber the visible rows, so n is never zero.
    const float e = std::max(std::max(h - kTop, 0.0f) - kBottom, 0.0f);
    const float n = static_cast<float>(items.size());
    g.setColour(p[Slot::outline]);
    g.fillRoundedRectangle(rowWidth() + 13.0f, kTop + e * static_cast<float>(firstRow) / n, 3.0f,
                           e * static_cast<float>(visibleRows()) / n, 1.5f);
}

void StoredView::paintButtons(juce::Graphics& g, const Palette& p) const
{
    for (int i = 0; i < 5; ++i) {
        const auto b = buttonBounds(i);
        const bool enabled = buttonEnabled(i), hovered = i == hoverButton;
        const auto outline = !enabled  ? p[Slot::outline].withAlpha(static_cast<juce::uint8>(0x66))
                             : hovered ? p[Slot::accent]
                                       : p[Slot::outline];
        g.setColour(outline);
        // The half-pixel offset and the size of 29 by 23 keep the one-pixel line inside the
        // button's 30 by 24.
        g.drawRoundedRectangle(b.getX() + 0.5f, b.getY() + 0.5f, 29.0f, 23.0f, 5.0f, 1.0f);
        g.setColour(!enabled ? p[Slot::faintText] : hovered ? p[Slot::accent] : p[Slot::text]);
        drawButtonIcon(g, i, b.getX() + 15.0f, b.getY() + 12.0f);
    }
}

void StoredView::mouseMove(const juce::MouseEvent& e)
{
    const int button = buttonAt(e.position);
    const int row = rowAt(e.position);
    // Moving within the same row or button changes nothing shown, so it costs no repaint.
    if (button != hoverButton || row != hoverRow) {
        hoverButton = button;
        hoverRow = row;
        repaint();
    }
    const bool pointing = (button >= 0 && buttonEnabled(button)) || row >= 0;
    setMouseCursor(pointing ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void StoredView::mouseExit(const juce::MouseEvent&)
{
    // No further move arrives once the pointer has left, so the highlight and the hint would
    // otherwise stay.
    hoverRow = -1;
    hoverButton = -1;
    repaint();
}

void StoredView::mouseUp(const juce::MouseEvent& e)
{
    // A press that turned into a drag is not a click, wherever it ends.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    const int size = static_cast<int>(items.size());
    // Taken before any callback runs, since the owner may call setList from inside one and so
    // change selectedRow.
    const int selected = selectedRow;
    // Each button case returns even when its button is disabled, so a click on the strip never
    // reaches the row code below.
    switch (buttonAt(e.position)) {
    case 0:
        if (onAdd)
            onAdd();
        return;
    case 1:
        if (selected >= 0 && onDelete)
            onDelete(selected);
        return;
    case 2:
        if (selected >= 1 && onMove) {
            onMove(selected, selected - 1);
            // The selection follows the moved entry, and only after the callback, so that select
            // clamps against the list as the owner left it.
            select(selected - 1);
        }
        return;
    case 3:
        if (selected >= 0 && selected + 1 < size && onMove) {
            onMove(selected, selected + 1);
            select(selected + 1);
        }
        return;
    case 4:
        if (selected >= 0 && onReplace)
            onReplace(selected);
        return;
    default: break;
    }
    const int row = rowAt(e.position);
    if (row >= 0) {
        select(row);
        // Clicking the row already selected recalls it again.
        if (onRecall)
            onRecall(row);
    }
}

void StoredView::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The first click of the pair has already selected and recalled the row through mouseUp.
    const int row = rowAt(e.position);
    if (row >= 0)
        startRenaming(row);
}

void StoredView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    // Each wheel event moves one row, whatever its size; a positive delta goes towards the top. At
    // either end nothing moves, and an open rename is left alone.
    const int moved = std::clamp(firstRow + (wheel.deltaY < 0.0f ? 1 : -1), 0, maxFirstRow());
    if (moved == firstRow)
        return;
    firstRow = moved;
    // The field would now sit over another row: keep what was typed.
    finishRenaming(true);
    repaint();
}

}  // namespace ui
