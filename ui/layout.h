#pragma once

// The editor window's layout: a pure computation from the content size, the views shown and the
// front panel's shape to every zone of the top bar, the front panel's sections, the lower views
// and the smallest content size that still holds them. All numbers are content units (the window
// divided by the zoom). No component is touched here, so the whole layout is testable as tables.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <vector>

#include "texts/settings.h"

namespace ui {

// One control of the front panel: a knob, or a column of switch positions.
struct FacadeItem {
    int control = -1;  // index in the description's controls
    bool isSwitch = false;
    int slot = 0;                // knob 0..5, switch 0..4
    std::vector<int> positions;  // a switch's shown positions, ascending from 1; empty for a knob
    int link = -1;               // the description link joining this switch with the next item, -1 none
};

// The narrowest content the layout allows, whatever the front panel needs: what a 1024 px screen
// leaves the views inside the Standalone's borders beside the scroll bar of views that scroll down
// (at 1024, they scrolled sideways on such a screen whenever they scrolled down).
inline constexpr float kMinContentWidth = 1000.0f;

struct FacadeSection {
    std::string name;  // as the description gives it; empty when it names fewer sections
    std::vector<FacadeItem> items;
};

struct LayoutInput {
    std::vector<FacadeSection> sections;
    float width = static_cast<float>(qrn::kDefaultWindowWidth);
    float height = static_cast<float>(qrn::kDefaultWindowHeight);
    bool showControls = true;
    bool showResponse = true;
    bool showSchematic = false;
    float schematicShare = 0.45f;
    float titleWidth = 190.0f;  // measured texts of the top bar
    float compensateWidth = 60.0f;
    float gainLabelWidth = 28.0f;
    bool showStored = false;
    float storedWidth = 60.0f;
};

struct LayoutResult {
    using Rect = juce::Rectangle<float>;

    struct Section {
        Rect bounds;
        std::vector<Rect> items;  // one per item, in item order
        std::vector<Rect> links;  // one per link button, in order
    };

    bool compact = false;
    // The top bar's zones.
    Rect logo, maker, bar, title, schematic, preset, gainLabel, gainSlider, gainValue, compensate, memories, meter,
        clip, menu, stored;
    Rect storedPanel;
    std::vector<Section> sections;
    float controlsHeight = 0.0f;
    Rect responseArea, splitterArea, schematicArea, viewBarArea;
    float minWidth = kMinContentWidth;
    // The narrowest width at which the front panel (and the snapshot panel) are still whole, their
    // margins on the right given up: narrower, something of them is cut.
    float wholeWidth = 0.0f;
    // The lowest height at which every view is still whole: the minimum less the gap between the
    // views and the view bar, which a bar down would scroll alone.
    float wholeHeight = 0.0f;
    float minHeight = 0.0f;
    float viewsTop = 0.0f;
    float viewsHeight = 0.0f;
};

// Fixed heights of the window's strips.
inline constexpr float kTopBarHeight = 52.0f;
inline constexpr float kViewBarHeight = 40.0f;
inline constexpr float kSplitterHeight = 12.0f;
// The gap between the last view (or the front panel) and the view bar: the views end 52 above the
// content's bottom.
inline constexpr float kGapAboveViewBar = 52.0f - kViewBarHeight;

// Widths the front panel gives its items, and the number of position rows a switch column needs.
float facadeItemWidth(const FacadeItem& item);
int facadeItemRows(const FacadeItem& item);
float facadeSectionWidth(const FacadeSection& section);

LayoutResult computeLayout(const LayoutInput& input);

// Whether the views scroll in their area (window pixels): `whole` is the least size that shows
// them whole, `bar` the scroll bars' thickness. A bar takes its room from the area, which may make
// the other one needed. They scroll only where something of them would be cut, never for their
// margins alone: a bar down takes the right margin first (a bar across that scrolled 1 to 8 px of
// empty margin showed wherever the views scrolled down at their minimum width), and a bar down
// never scrolls the gap above the view bar alone.
struct ViewsScroll {
    bool across = false, down = false;
    int visibleWidth = 0, visibleHeight = 0;  // the area less the bars shown
};
ViewsScroll viewsScroll(juce::Point<int> area, juce::Point<int> whole, int bar);

// The schematic share that a splitter dragged to centre y (content units) gives, or nothing when
// the two views have no room to share.
std::optional<float> splitterShare(const LayoutResult& layout, float y);

// A rectangle rounded coordinate by coordinate, ties to even, as every child receives it.
juce::Rectangle<int> roundedForChild(juce::Rectangle<float> r);

}  // namespace ui
