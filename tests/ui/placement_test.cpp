// Where the pop-overs and panels open: by their anchor when they fit in the part of the window the
// screen shows, else moved inside it, never across an edge; one larger than that part takes the
// room there is and scrolls within itself.

#include "ui/placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ui::Anchoring;

std::string text(const juce::Rectangle<int>& r) { return r.toString().toStdString(); }

TEST(Placement, ByItsAnchorWhenItFitsElseMovedInside)
{
    struct Case {
        const char* name;
        juce::Rectangle<int> visible;
        juce::Rectangle<float> anchor;
        juce::Point<int> size;
        Anchoring how;
        juce::Rectangle<int> expected;
        bool scrolls;
    };
    const juce::Rectangle<int> page{0, 0, 1000, 500};
    const Case cases[] = {
        {"beside, room on the right",
         page,
         {100, 100, 20, 16},
         {330, 162},
         Anchoring::beside,
         {130, 92, 330, 162},
         false},
        {"beside, at the right edge: on the left",
         page,
         {960, 100, 20, 16},
         {330, 162},
         Anchoring::beside,
         {620, 92, 330, 162},
         false},
        {"beside, bottom-right corner: left and lifted",
         page,
         {970, 480, 24, 16},
         {330, 162},
         Anchoring::beside,
         {630, 330, 330, 162},
         false},
        {"beside, top-left corner: kept 8 from the top",
         page,
         {0, 0, 24, 16},
         {330, 162},
         Anchoring::beside,
         {34, 8, 330, 162},
         false},
        {"beside, bottom edge: lifted inside",
         page,
         {400, 492, 24, 8},
         {330, 196},
         Anchoring::beside,
         {434, 296, 330, 196},
         false},
        {"below, room below", page, {100, 100, 120, 28}, {420, 118}, Anchoring::below, {100, 134, 420, 118}, false},
        {"below, at the bottom: above",
         page,
         {100, 470, 120, 20},
         {420, 118},
         Anchoring::below,
         {100, 346, 420, 118},
         false},
        {"below, at the right edge: moved left",
         page,
         {900, 100, 80, 20},
         {420, 118},
         Anchoring::below,
         {572, 126, 420, 118},
         false},
        {"below, left edge: kept 8 from it",
         page,
         {0, 40, 60, 20},
         {330, 172},
         Anchoring::below,
         {8, 66, 330, 172},
         false},
        {"centred, fits", page, {0, 0, 1000, 500}, {560, 300}, Anchoring::centred, {220, 100, 560, 300}, false},
        {"centred, fits only without the margins",
         page,
         {0, 0, 1000, 500},
         {560, 490},
         Anchoring::centred,
         {220, 5, 560, 490},
         false},
        {"centred, taller than the part shown: scrolls",
         page,
         {0, 0, 1000, 500},
         {560, 502},
         Anchoring::centred,
         {220, 0, 560, 500},
         true},
        {"narrower part than the pop-over: scrolls across",
         {0, 0, 300, 600},
         {10, 10, 20, 16},
         {330, 162},
         Anchoring::beside,
         {0, 8, 300, 162},
         true},
        {"a window partly off the screen: in the part shown",
         {300, 200, 700, 400},
         {0, 0, 20, 16},
         {330, 162},
         Anchoring::beside,
         {308, 208, 330, 162},
         false},
        {"an anchor below the part shown: lifted into it",
         page,
         {100, 700, 20, 16},
         {420, 118},
         Anchoring::below,
         {100, 374, 420, 118},
         false},
    };
    for (const auto& c : cases) {
        const auto placed = ui::placePopover(c.anchor, c.size, c.how, c.visible);
        EXPECT_EQ(text(placed.bounds), text(c.expected)) << c.name;
        EXPECT_EQ(placed.scrolls, c.scrolls) << c.name;
    }
}

// The part of the Standalone's window the screen shows, in content units, on the screens people
// have at each zoom: the screen less a 28-px panel, the window manager's frame (24 above, 1 around)
// and the window's own 30-px title bar.
std::vector<std::pair<std::string, juce::Rectangle<int>>> visibleParts()
{
    std::vector<std::pair<std::string, juce::Rectangle<int>>> parts;
    const juce::Point<int> screens[] = {{1024, 600}, {1280, 720}, {1366, 768}, {1920, 1080}, {2560, 1440}};
    for (const auto screen : screens)
        for (int zoom : {100, 125, 150}) {
            const float s = static_cast<float>(zoom) / 100.0f;
            const int w = static_cast<int>(static_cast<float>(screen.x - 2) / s);
            const int h = static_cast<int>(static_cast<float>(screen.y - 28 - 25 - 30 - 1) / s);
            parts.push_back(
                {std::to_string(screen.x) + "x" + std::to_string(screen.y) + " at " + std::to_string(zoom) + " %",
                 {0, 0, w, h}});
        }
    // A host's window whose top left lies off the screen: only its lower right part shows.
    parts.push_back({"a host's window half off the screen", {240, 180, 600, 320}});
    return parts;
}

TEST(Placement, EveryScreenZoomAndAnchorAtEachEdgeAndCornerStaysInThePartShown)
{
    const std::pair<Anchoring, juce::Point<int>> popovers[] = {
        {Anchoring::beside, {330, 162}},   // the value editor
        {Anchoring::beside, {330, 196}},   // the value editor of a pot or an inductor
        {Anchoring::below, {420, 118}},    // the title-block text editor
        {Anchoring::below, {330, 172}},    // the source-and-load editor
        {Anchoring::centred, {560, 502}},  // the preferences
        {Anchoring::centred, {560, 392}},  // the about panel
    };
    for (const auto& [name, visible] : visibleParts())
        for (float fx : {0.0f, 0.5f, 1.0f})
            for (float fy : {0.0f, 0.5f, 1.0f})
                for (const auto& [how, size] : popovers) {
                    // A 24 x 16 box at this edge or corner of the part shown.
                    const juce::Rectangle<float> anchor{
                        static_cast<float>(visible.getX()) + fx * static_cast<float>(visible.getWidth() - 24),
                        static_cast<float>(visible.getY()) + fy * static_cast<float>(visible.getHeight() - 16), 24.0f,
                        16.0f};
                    const auto box = how == Anchoring::centred ? visible.toFloat() : anchor;
                    const auto placed = ui::placePopover(box, size, how, visible);
                    const auto where = name + ", anchor " + anchor.toString().toStdString() + ", size " +
                                       std::to_string(size.x) + "x" + std::to_string(size.y);
                    EXPECT_TRUE(visible.contains(placed.bounds)) << where << ": " << text(placed.bounds);
                    const bool fits = size.x <= visible.getWidth() && size.y <= visible.getHeight();
                    EXPECT_EQ(placed.scrolls, !fits) << where;
                    if (fits) {
                        EXPECT_EQ(placed.bounds.getWidth(), size.x) << where;
                        EXPECT_EQ(placed.bounds.getHeight(), size.y) << where;
                    }
                    if (size.x + 16 <= visible.getWidth() && size.y + 16 <= visible.getHeight()) {
                        EXPECT_TRUE(visible.reduced(ui::kPopoverMargin).contains(placed.bounds))
                            << where << ": " << text(placed.bounds) << " closer than 8 to an edge";
                    }
                    // Where the part shown leaves room beside (or above and below) the anchor, the
                    // pop-over leaves the anchor uncovered.
                    const auto inner = visible.reduced(ui::kPopoverMargin).toFloat();
                    const bool roomBeside = anchor.getRight() + 10.0f + float(size.x) <= inner.getRight() ||
                                            anchor.getX() - 10.0f - float(size.x) >= inner.getX();
                    const bool roomBelow = anchor.getBottom() + 6.0f + float(size.y) <= inner.getBottom() ||
                                           anchor.getY() - 6.0f - float(size.y) >= inner.getY();
                    if ((how == Anchoring::beside && roomBeside) || (how == Anchoring::below && roomBelow)) {
                        EXPECT_FALSE(placed.bounds.toFloat().intersects(anchor))
                            << where << ": " << text(placed.bounds) << " covers its anchor";
                    }
                }
}

// A panel dims the whole part shown; where its card does not fit, it scrolls, its bar inside the
// card's edge (it lay at the window's edge, over the dimmed view bar and the grip, 215 px from the
// card).
TEST(Placement, APanelThatScrollsHasItsBarsInsideItsCard)
{
    struct Case {
        const char* name;
        juce::Point<int> visible, card;
        juce::Point<int> size;
        juce::Rectangle<int> downBar, acrossBar;
    };
    const juce::Point<int> prefs{560, 502}, about{560, 392};
    const Case cases[] = {
        {"fits: the part shown, no bar", {1000, 600}, prefs, {1000, 600}, {}, {}},
        {"the card and its margins, exactly", {576, 518}, prefs, {576, 518}, {}, {}},
        {"a pixel too low: the card and its margins, a bar down",
         {1000, 517},
         prefs,
         {1000, 518},
         {768, 18, 8, 481},
         {}},
        {"the window's minimum height", {1000, 338}, prefs, {1000, 518}, {768, 18, 8, 302}, {}},
        {"an odd width: the bar inside the card's whole pixels",
         {1001, 338},
         prefs,
         {1001, 518},
         {768, 18, 8, 302},
         {}},
        {"too narrow: a bar across, at the card's bottom", {500, 600}, about, {576, 600}, {}, {18, 484, 464, 8}},
        {"both: each bar short of the other", {500, 300}, prefs, {576, 518}, {480, 18, 8, 262}, {18, 280, 462, 8}},
    };
    for (const auto& c : cases) {
        const auto plan = ui::planPanel(c.visible, c.card, 8);
        EXPECT_EQ(plan.size.toString(), c.size.toString()) << c.name;
        EXPECT_EQ(plan.scrollsDown, !c.downBar.isEmpty()) << c.name;
        EXPECT_EQ(plan.scrollsAcross, !c.acrossBar.isEmpty()) << c.name;
        EXPECT_EQ(text(plan.downBar), text(c.downBar)) << c.name;
        EXPECT_EQ(text(plan.acrossBar), text(c.acrossBar)) << c.name;
    }

    // Whatever the part shown and the scroll, a bar lies on the card as it is drawn there (centred
    // in the panel), inside the part shown, never at its edge.
    for (const auto card : {prefs, about})
        for (int width : {400, 575, 576, 700, 1000, 1366})
            for (int height : {200, 338, 391, 392, 517, 700}) {
                const juce::Point<int> visible{width, height};
                const auto plan = ui::planPanel(visible, card, 8);
                const juce::Rectangle<int> shown{0, 0, width, height};
                for (int scrollX = 0; scrollX <= plan.size.x - width; scrollX += 7)
                    for (int scrollY = 0; scrollY <= plan.size.y - height; scrollY += 7) {
                        const auto drawn = juce::Rectangle<float>(float(card.x), float(card.y))
                                               .withCentre({plan.size.x / 2.0f - float(scrollX),
                                                            plan.size.y / 2.0f - float(scrollY)})
                                               .reduced(float(ui::kPanelBarInset) - 0.5f);
                        for (const auto& bar : {plan.downBar, plan.acrossBar}) {
                            if (bar.isEmpty())
                                continue;
                            const auto where = "part shown " + visible.toString().toStdString() + ", scroll " +
                                               std::to_string(scrollX) + ", " + std::to_string(scrollY) + ": " +
                                               text(bar);
                            EXPECT_TRUE(drawn.contains(bar.toFloat())) << where;
                            EXPECT_TRUE(shown.reduced(ui::kPopoverMargin).contains(bar)) << where;
                        }
                    }
            }
}

}  // namespace
