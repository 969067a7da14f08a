// The zoom on a small screen (CTest runs this at 1366 x 768 and at 1280 x 720): the content is never
// laid out below the layout's minimum. A zoom whose minimum does not fit the screen gives way to
// the largest of 100, 125 and 150 % that fits, while the settings keep the user's choice and the
// preferences say that the screen limits it; where even 100 % does not fit, the content scrolls.

#include "on_screen.h"

#include <string>

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::userArea;

// What the user sees holds the layout: the content at its minimum size or more, each shown view
// at least as tall as the layout keeps it, the front panel and the top bar within the content,
// no scale label of the response graph over another, the 0 dB label shown.
void expectWholeLayout(const QuarnelEditor& editor)
{
    const auto& layout = editor.view().layout;
    EXPECT_GE(editor.content.getWidth(), static_cast<int>(layout.minWidth));
    EXPECT_GE(editor.content.getHeight(), static_cast<int>(layout.minHeight));
    const float W = static_cast<float>(editor.content.getWidth());
    if (editor.view().prefs.response) {
        EXPECT_GE(editor.curveView.getHeight(), 160) << "response view " << editor.curveView.getBounds().toString();
    }
    if (editor.view().prefs.schematic) {
        EXPECT_GE(editor.schematicView.getHeight(), 160) << "schematic view";
    }
    for (const auto& section : layout.sections) {
        EXPECT_GE(section.bounds.getX(), 0.0f);
        EXPECT_LE(section.bounds.getRight(), W) << "section cut off at the right";
    }
    for (const auto& zone : {layout.preset, layout.gainSlider, layout.gainValue, layout.menu, layout.meter}) {
        EXPECT_GE(zone.getX(), 0.0f);
        EXPECT_LE(zone.getRight(), W) << "top bar zone " << zone.toString();
    }
    if (editor.view().prefs.response) {
        const auto labels = editor.curveView.scaleLabels();
        bool zero = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            zero = zero || labels[i].text == "0";
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].box.intersects(labels[j].box))
                    << labels[i].text << " over " << labels[j].text << " at " << labels[i].box.toString();
        }
        EXPECT_TRUE(zero);
    }
}

// The zoom in force is the largest allowed one whose minimum fits the room the window has.
void expectFittingZoom(const QuarnelEditor& editor, int asked)
{
    const auto room = editor.screenRoom();
    const auto fits = [&](int zoom) {
        return std::ceil(editor.view().layout.minWidth * zoom / 100.0f) <= static_cast<float>(room.getWidth()) &&
               std::ceil(editor.view().layout.minHeight * zoom / 100.0f) <= static_cast<float>(room.getHeight());
    };
    int expected = 100;
    for (int zoom : {100, 125, 150})
        if (zoom <= asked && fits(zoom))
            expected = zoom;
    EXPECT_EQ(editor.view().zoom, expected);
    EXPECT_EQ(editor.view().prefs.zoom, asked) << "the settings keep the user's choice";
    EXPECT_EQ(editor.preferencesView.limitedZoom, expected < asked ? expected : 0);
    EXPECT_EQ(editor.preferencesView.zoomNote().isEmpty(), expected == asked);
    // Where even 100 % does not fit, the content scrolls in the window instead.
    const bool scrolls = !fits(100);
    EXPECT_EQ(editor.scroller.canScrollVertically() || editor.scroller.canScrollHorizontally(), scrolls);
}

TEST(ZoomFit, EveryZoomAndViewSetKeepsTheWholeLayout)
{
    const auto area = userArea();
    ASSERT_TRUE(area.getWidth() == 1366 || area.getWidth() == 1280)
        << "run under own_display.sh at 1366x768x24 or 1280x720x24";
    const char* const viewSets[] = {
        R"("controls": true, "response": true, "schematic": false)",
        R"("controls": true, "response": true, "schematic": true)",
        R"("controls": false, "response": true, "schematic": true)",
    };
    for (int zoom : {100, 125, 150}) {
        for (const char* views : viewSets) {
            const std::string what = "zoom " + std::to_string(zoom) + ", views " + views;
            SCOPED_TRACE(what);
            qrn_test::writeSettings(juce::String(R"({"format": 1, "width": 1280, "height": 800, "zoom": )") +
                                    juce::String(zoom) + R"(, "views": {)" + views + "}}");
            OnScreen screen(qrn_test::kitProcessor());
            auto& editor = *screen.editor;
            pump(200);
            expectFittingZoom(editor, zoom);
            expectWholeLayout(editor);
            EXPECT_TRUE(area.contains(screen.window->getBounds())) << screen.window->getBounds().toString();

            // The splitter dragged to the top, then to the bottom, leaves both views their height.
            if (editor.view().prefs.response && editor.view().prefs.schematic) {
                for (float y : {0.0f, 5000.0f}) {
                    editor.splitter.onDrag(y);
                    pump(50);
                    expectWholeLayout(editor);
                }
            }
        }
    }
    qrn_test::removeSettings();
}

TEST(ZoomFit, AZoomThereAndBackBringsBackTheWindowsSize)
{
    // At 125 % (which fits the 1366 x 768 screen for this view) the stored width is wider than the
    // screen: the window is cut to the screen there, and must still come back to its width.
    qrn_test::writeSettings(R"({"format": 1, "zoom": 100, "width": 1100, "height": 600,
                                "views": {"controls": false, "response": true, "schematic": false}})");
    OnScreen screen(qrn_test::benchProcessor());
    auto& editor = *screen.editor;
    pump(200);
    const auto opened = editor.getBounds();
    editor.openPreferences();
    for (const auto& [option, zoom] : {std::pair{2, 150}, std::pair{1, 125}, std::pair{0, 100}}) {
        editor.preferencesView.choose(2, option);
        pump(300);
        expectFittingZoom(editor, zoom);
        expectWholeLayout(editor);
    }
    editor.preferencesView.onClose();
    pump(100);
    EXPECT_EQ(editor.getBounds().toString(), opened.toString());
    qrn_test::removeSettings();
}

}  // namespace
