#pragma once

#include "core/session.h"
#include "ui/shown_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui {

struct Palette;

// The hint keys of the five buttons, in their order: add, delete, up, down, replace.
extern const char* const kButtonKeys[5];

// The snapshot panel at the left of the front panel: the named snapshots of the current circuit and
// memory, one row each. A click recalls a snapshot, a double-click renames it in place, five
// buttons store, delete, move and replace. It holds no processor: every action is reported through
// the callbacks, and the editor pushes the processor's list back in with setList.
class StoredView : public juce::Component {
public:
    std::function<void(int)> onRecall;                       // a row was clicked (after it was selected)
    std::function<void(int, const juce::String&)> onRename;  // index, new name (trimmed, not empty)
    std::function<void()> onAdd;
    std::function<void(int)> onDelete;     // the selected index
    std::function<void(int)> onReplace;    // the selected index
    std::function<void(int, int)> onMove;  // from, to
    std::vector<qrn::StoredSetting> items;
    int selectedRow = -1;
    int renamingRow = -1;
    int hoverRow = -1;
    int hoverButton = -1;  // 0 add, 1 delete, 2 up, 3 down, 4 replace
    int firstRow = 0;
    // Made as a rename starts and dropped as it finishes.
    ShownField renameField;

    StoredView();
    ~StoredView() override;

    // Replaces the list unless it shows the same snapshots (names, knobs and switches); keeps the
    // selection within the new list and the scroll position within its range.
    void setList(const std::vector<qrn::StoredSetting>& list);
    // Selects a row (-1 for none, clamped to the list) and scrolls it into view.
    void select(int row);
    void startRenaming(int row);
    void finishRenaming(bool commit);

    // Rows that fit between the title and the buttons, at least one.
    int visibleRows() const;
    // The largest first row that still fills the view.
    int maxFirstRow() const;
    // Row `index` of the list; empty when it is not visible.
    juce::Rectangle<float> rowBounds(int index) const;
    juce::Rectangle<float> buttonBounds(int button) const;
    // Where a hovered button's hint goes: right-aligned on the title line beside the title when it
    // fits there whole; otherwise it takes the whole line and the title is left out meanwhile (a
    // long title, as in English, leaves little room beside it). Never over the title.
    struct HintPlace {
        juce::Rectangle<float> area;
        bool titleShown = true;
    };
    HintPlace hintPlace(const juce::String& hint) const;
    bool buttonEnabled(int button) const;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    int rowAt(juce::Point<float> point) const;
    int buttonAt(juce::Point<float> point) const;
    void placeRenameField();

    // The rows' width: the view's, less 10 px on each side.
    float rowWidth() const;
    // The painting steps, in the order they are drawn.
    void paintFrame(juce::Graphics& g, const Palette& p) const;
    void paintTitle(juce::Graphics& g, const Palette& p) const;
    void paintEmptyHelp(juce::Graphics& g, const Palette& p) const;
    void paintRows(juce::Graphics& g, const Palette& p) const;
    void paintScrollThumb(juce::Graphics& g, const Palette& p) const;
    void paintButtons(juce::Graphics& g, const Palette& p) const;
};

}  // namespace ui
