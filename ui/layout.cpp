/*
 * Computes the editor's rectangles and size limits from plain numbers, keeping no state between
 * calls. computeLayout places the top bar, derives the front panel's height from its switch
 * columns, stacks the response and schematic views in what remains, and finally adds up the least
 * sizes. splitterShare takes that result and reverses the split, turning a drag into the share for
 * the next layout. viewsScroll and roundedForChild are independent helpers for applying a layout
 * to real pixels.
 */
#include "ui/layout.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

using Rect = LayoutResult::Rect;

constexpr float kPanelTop = 64.0f;  // top bar plus its gap
constexpr float kSectionGap = 12.0f;
constexpr float kSectionPadding = 16.0f;
constexpr float kStoredPanelWidth = 220.0f;

// Works from both ends: r0 to r3 step leftwards from the right edge past the meter, memories and
// compensate zones, while logo and title start at the left. The schematic zone takes what is left
// between them.
void layoutTopBar(const LayoutInput& in, LayoutResult& out)
{
    const float W = in.width;
    out.compact = W < 1200.0f;
    out.bar = {0.0f, 0.0f, W, kTopBarHeight};
    out.menu = {W - 40.0f, 12.0f, 24.0f, 28.0f};
    out.clip = {W - 60.0f, 20.0f, 12.0f, 12.0f};

    const float cw = std::max(std::ceil(in.compensateWidth) + 24.0f, 84.0f);
    const float lw = std::max(std::ceil(in.gainLabelWidth), 28.0f) + 2.0f;
    const float sw = std::ceil(in.storedWidth) + 26.0f;
    const float tw = std::max(in.titleWidth, 10.0f) + 2.0f;
    // Left edge of the schematic zone: a title 190 wide gives tw = 192 and mx = 268, while short
    // titles leave it at 220.
    const float mx = std::max(tw + 76.0f, 220.0f);

    // 784 is every fixed width and gap of the wide bar with the slider at 62, the meter at 56 and
    // the circuit menu at 160: the room beyond it goes to the slider first, then the meter, and
    // what they cannot take widens the circuit menu.
    float meterWidth = 40.0f;
    float sliderWidth = 0.0f;
    if (!out.compact) {
        // At W = 1400 with the default text widths, room is 1400 - 84 - 30 - 86 - 268 - 784 = 148:
        // the slider gets 96.2 more and the meter 51.8. From a room of 298 both have their full
        // extra width.
        const float room = std::max(0.0f, W - cw - lw - sw - mx - 784.0f);
        const float toSlider = std::min(186.0f, 0.65f * room);
        sliderWidth = 62.0f + toSlider;
        meterWidth = 56.0f + std::min(112.0f, room - toSlider);
    }

    const float r0 = W - 66.0f;
    out.meter = {r0 - meterWidth, 16.0f, meterWidth, 18.0f};
    const float r1 = r0 - meterWidth - 16.0f;
    out.memories = {r1 - 60.0f, 12.0f, 60.0f, 28.0f};
    const float r2 = r1 - 72.0f;
    out.compensate = {r2 - cw, 12.0f, cw, 28.0f};
    const float r3 = r2 - cw - 12.0f;

    if (out.compact) {
        out.gainValue = {r3 - 84.0f, 12.0f, 84.0f, 28.0f};
        out.gainLabel = {r3 - 92.0f - lw, 12.0f, lw, 28.0f};
        out.gainSlider = {};
        out.preset = {r3 - 228.0f - lw, 12.0f, 120.0f, 28.0f};
    } else {
        const float sl = sliderWidth;
        out.gainValue = {r3 - 76.0f, 12.0f, 76.0f, 28.0f};
        out.gainSlider = {r3 - 80.0f - sl, 16.0f, sl, 20.0f};
        out.gainLabel = {r3 - 84.0f - sl - lw, 12.0f, lw, 28.0f};
        out.preset = {r3 - 284.0f - sl - lw, 12.0f, 188.0f, 28.0f};
    }

    out.stored = {out.preset.getX() - 16.0f - sw, 12.0f, sw, 28.0f};
    out.logo = {12.0f, 10.0f, 32.0f, 32.0f};
    out.title = {56.0f, 8.0f, tw, 20.0f};
    out.maker = {56.0f, 28.0f, tw, 14.0f};
    // The width stops at zero when the zones on the right leave no space, so it cannot turn
    // negative.
    out.schematic = {mx, 12.0f, std::max(0.0f, out.stored.getX() - 40.0f - mx), 28.0f};
}

}  // namespace

float facadeItemWidth(const FacadeItem& item)
{
    if (!item.isSwitch)
        return 104.0f;
    return item.positions.size() <= 8 ? 72.0f : 144.0f;
}

int facadeItemRows(const FacadeItem& item)
{
    if (!item.isSwitch)
        return 0;
    const int n = static_cast<int>(item.positions.size());
    if (n <= 0)
        return 0;
    // Beyond 8 positions the cells stand in two columns, and an odd count rounds up: 9 positions
    // need 5 rows. facadeItemWidth and positionCell break at the same count and must change
    // together with this one.
    return n <= 8 ? n : (n + 1) / 2;
}

float facadeSectionWidth(const FacadeSection& section)
{
    // Items stand side by side without gaps, so two knobs make 32 + 208 = 240.
    float width = 2.0f * kSectionPadding;
    for (const auto& item : section.items) width += facadeItemWidth(item);
    return width;
}

LayoutResult computeLayout(const LayoutInput& in)
{
    LayoutResult out;
    layoutTopBar(in, out);
    const float W = in.width;
    const float H = in.height;

    // Front panel. Its height follows the tallest switch column of any section, so that every
    // section lines up whatever it holds.
    int rows = 0;
    bool links = false;
    float total = 0.0f;
    for (std::size_t i = 0; i < in.sections.size(); ++i) {
        for (const auto& item : in.sections[i].items) {
            rows = std::max(rows, facadeItemRows(item));
            links = links || item.link >= 0;
        }
        total += facadeSectionWidth(in.sections[i]) + (i > 0 ? kSectionGap : 0.0f);
    }
    // Up to 6 rows fit in the minimum of 150, so the height grows only from the seventh. Eight
    // rows give 200 + 70 + 6 + 20 = 296, or 320 when any section holds a link.
    const float h = std::max(25.0f * static_cast<float>(rows), 150.0f) + 70.0f + (links ? 30.0f : 6.0f) + 20.0f;
    out.controlsHeight = h;
    float panelWidth = total;
    if (in.showStored)
        panelWidth += in.sections.empty() ? kStoredPanelWidth : kStoredPanelWidth + 12.0f;

    if (in.showControls) {
        float x = 0.0f;
        if (in.showStored) {
            out.storedPanel = {20.0f, kPanelTop, kStoredPanelWidth, h};
            // 252 is the snapshot panel's right edge plus a gap of 12. With W = 1000 and sections
            // 500 wide, they start at 252 + 228 / 2 = 366; when they are too wide, the zero limit
            // keeps them from sliding over the snapshot panel.
            x = 252.0f + std::max(0.0f, (W - 20.0f - 252.0f - total) / 2.0f);
        } else {
            x = (W - total) / 2.0f;
        }
        // Item widths, padding and gaps are whole numbers, so flooring the start puts every
        // section and item on a whole unit.
        x = std::floor(x);

        for (const auto& section : in.sections) {
            LayoutResult::Section placed;
            const float width = facadeSectionWidth(section);
            placed.bounds = {x, kPanelTop, width, h};
            float xi = x + kSectionPadding;
            std::vector<float> lefts;
            for (const auto& item : section.items) {
                const float iw = facadeItemWidth(item);
                placed.items.push_back({xi, kPanelTop, iw, h});
                lefts.push_back(xi);
                xi += iw;
            }
            for (std::size_t k = 1; k < section.items.size(); ++k) {
                const auto& before = section.items[k - 1];
                if (before.link < 0)
                    continue;
                // Centres the button on the border between two single columns: lefts of 100 and
                // 172 give (106 + 238) / 2 = 172. It sits below the longer of the two columns, so
                // it covers no cell of either.
                const float centre = ((lefts[k - 1] + 6.0f) + (lefts[k] + 66.0f)) / 2.0f;
                const int linkRows = std::max(facadeItemRows(before), facadeItemRows(section.items[k]));
                placed.links.push_back({centre - 26.0f, 142.0f + 25.0f * static_cast<float>(linkRows), 52.0f, 18.0f});
            }
            out.sections.push_back(std::move(placed));
            x += width + kSectionGap;
        }
    }
    out.viewsTop = in.showControls ? h + 76.0f : 64.0f;

    // The response and schematic views share the band above the view bar.
    const float top = out.viewsTop;
    out.viewBarArea = {0.0f, H - kViewBarHeight, W, kViewBarHeight};
    out.viewsHeight = std::max(0.0f, H - 52.0f - top);
    if (in.showResponse && in.showSchematic) {
        const float S = std::max(0.0f, H - 52.0f - top - kSplitterHeight);
        float sch = S * std::clamp(in.schematicShare, 0.05f, 0.95f);
        // Both views can have 160 only from 320 upwards. Below that the limits would cross, which
        // std::clamp does not allow, so the share alone decides.
        if (S >= 320.0f)
            sch = std::clamp(sch, 160.0f, S - 160.0f);
        // The response takes the remainder, so the two views and the splitter fill the band
        // exactly.
        const float resp = S - sch;
        out.responseArea = {20.0f, top, W - 40.0f, resp};
        out.splitterArea = {20.0f, top + resp, W - 40.0f, kSplitterHeight};
        out.schematicArea = {20.0f, top + resp + kSplitterHeight, W - 40.0f, sch};
    } else if (in.showResponse) {
        out.responseArea = {20.0f, top, W - 40.0f, out.viewsHeight};
    } else if (in.showSchematic) {
        out.schematicArea = {20.0f, top, W - 40.0f, out.viewsHeight};
    }

    // The front panel's width counts even when it is hidden, so that showing it again never needs
    // a wider window than the host already allows.
    out.minWidth = std::max(std::ceil(panelWidth + 40.0f), kMinContentWidth);
    // Centred, the front panel is whole down to its own width; beside the snapshot panel it starts
    // at a fixed place.
    const float leftOfSections = in.showStored ? 252.0f : 0.0f;
    out.wholeWidth = std::ceil(in.showStored && in.sections.empty() ? 20.0f + kStoredPanelWidth
                                                                    : leftOfSections + total);
    out.wholeWidth = std::min(out.wholeWidth, out.minWidth);
    // 64 for the top bar and its gap, plus the 52 kept free at the bottom. With all three views
    // and h = 296, the sum is 116 + 308 + 160 + 12 + 160 = 756.
    float minHeight = 116.0f;
    if (in.showControls)
        minHeight += (in.showResponse || in.showSchematic) ? h + 12.0f : h;
    if (in.showResponse)
        minHeight += in.showSchematic ? 160.0f : 200.0f;
    if (in.showResponse && in.showSchematic)
        minHeight += kSplitterHeight;
    if (in.showSchematic)
        minHeight += 160.0f;
    out.minHeight = std::ceil(minHeight);
    out.wholeHeight = out.minHeight - kGapAboveViewBar;
    return out;
}

ViewsScroll viewsScroll(juce::Point<int> area, juce::Point<int> whole, int bar)
{
    ViewsScroll scroll;
    // The second pass lets a bar found in the first take its room. An area of 1000 x 500, a whole
    // of 995 x 600 and a bar of 8 first need only the bar down; the 992 left then need the one
    // across as well.
    for (int pass = 0; pass < 2; ++pass) {
        scroll.across = area.x - (scroll.down ? bar : 0) < whole.x;
        scroll.down = area.y - (scroll.across ? bar : 0) < whole.y;
    }
    scroll.visibleWidth = area.x - (scroll.down ? bar : 0);
    scroll.visibleHeight = area.y - (scroll.across ? bar : 0);
    return scroll;
}

std::optional<float> splitterShare(const LayoutResult& layout, float y)
{
    const float S = layout.viewsHeight - kSplitterHeight;
    if (S <= 0.0f)
        return std::nullopt;
    // Distance from the top of the views to the splitter's upper edge, which is the response's
    // height. With S = 400, viewsTop = 64 and y = 310 it is 240, giving a share of 160 / 400 =
    // 0.4, from which computeLayout gets the same split.
    const float c = y - layout.viewsTop - kSplitterHeight / 2.0f;
    const float response = c < 160.0f ? 160.0f : std::min(c, S - 160.0f);
    return std::clamp((S - response) / S, 0.05f, 0.95f);
}

juce::Rectangle<int> roundedForChild(juce::Rectangle<float> r)
{
    // std::nearbyint follows the default rounding mode, round-half-even.
    const auto round = [](float v) { return static_cast<int>(std::nearbyint(v)); };
    // Width and height are rounded on their own rather than from the far edges, so a child keeps
    // its size when only its position shifts by a fraction. Ties go to the even number: 10.5 gives
    // 10, 11.5 gives 12.
    return {round(r.getX()), round(r.getY()), round(r.getWidth()), round(r.getHeight())};
}

}  // namespace ui
