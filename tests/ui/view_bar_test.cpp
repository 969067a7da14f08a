#include "headless.h"
#include "view_events.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/view_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::Slot;
using ui::View;

juce::String u8(const char* text)
{
    return juce::String::fromUTF8(text);
}

float labelWidth(const char* text)
{
    return ui::textWidth(u8(text), ui::fonts::sans(11.0f, true, 2.5f)) + 16.0f;
}

TEST(ViewBar, TogglesAreCentredAsAGroupEvenWhenWiderThanTheBar)
{
    ui::Strings::get().setLanguage("fr");
    ui::ViewBar bar;
    EXPECT_EQ(bar.getName(), "ViewBar");
    EXPECT_TRUE(bar.shown[View::controls] && bar.shown[View::response] && !bar.shown[View::schematic]);
    EXPECT_EQ(bar.hoverToggle, -1);

    const float w0 = labelWidth("COMMANDES"), w1 = labelWidth("RÉPONSE"), w2 = labelWidth("SCHÉMA");
    for (int width : { 1200, 100 })
    {
        bar.setBounds(0, 0, width, 28);
        const float start = (static_cast<float>(width) - (w0 + w1 + w2 + 72.0f)) / 2.0f;
        const juce::Rectangle<float> expected[] = {
            { start, 0, w0, 28 }, { start + w0 + 36.0f, 0, w1, 28 }, { start + w0 + w1 + 72.0f, 0, w2, 28 } };
        for (int i = 0; i < View::kCount; ++i)
            EXPECT_EQ(bar.toggleBounds(i), expected[i]) << "width " << width << " toggle " << i;
    }
    EXPECT_LT(bar.toggleBounds(View::controls).getX(), 0.0f);
}

TEST(ViewBar, TheReleaseReportsTheToggleUnderIt)
{
    ui::ViewBar bar;
    bar.setBounds(0, 0, 1200, 28);
    std::vector<int> toggled;
    bar.onToggle = [&](int i) { toggled.push_back(i); };

    const auto t0 = bar.toggleBounds(View::controls), t2 = bar.toggleBounds(View::schematic);
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getX(), 0.0f)); // left and top edges belong to the toggle
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getRight() + 18.0f, 14.0f)); // the gap
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getRight(), 14.0f));         // the right edge does not
    // Pressed on the first toggle, dragged and released over the third.
    bar.mouseUp(qrn_test::mouseAt(bar, t2.getCentreX(), 14.0f, t0.getCentreX(), 14.0f));
    EXPECT_EQ(toggled, (std::vector<int> { View::controls, View::schematic }));

    bar.onToggle = nullptr;
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getCentreX(), 14.0f)); // no callback: nothing happens
}

TEST(ViewBar, HoverBrightensOnlyAHiddenView)
{
    ui::Strings::get().setLanguage("fr");
    ui::ViewBar bar;
    bar.setBounds(0, 0, 600, 28);
    const auto& p = ui::table(0, 0);
    const auto t1 = bar.toggleBounds(View::response), t2 = bar.toggleBounds(View::schematic);

    bar.mouseMove(qrn_test::mouseAt(bar, t2.getCentreX(), 14.0f));
    EXPECT_EQ(bar.hoverToggle, View::schematic);
    // The ring of the hidden schematic view (its left edge, half-way down, an antialiased 1-px line)
    // and the middle of the shown response view's dot.
    const juce::Point<int> ring { juce::roundToInt(t2.getX()), 14 }, dot { juce::roundToInt(t1.getX()) + 3, 14 };
    const auto hovered = qrn_test::render(bar, "view_bar_hover");
    EXPECT_EQ(hovered.getPixelAt(dot.x, dot.y).getARGB(), p[Slot::accent].getARGB());

    bar.mouseMove(qrn_test::mouseAt(bar, t1.getCentreX(), 14.0f));
    EXPECT_EQ(bar.hoverToggle, View::response);
    const auto image = qrn_test::render(bar, "view_bar_plain");
    EXPECT_EQ(image.getPixelAt(dot.x, dot.y).getARGB(), p[Slot::accent].getARGB())
        << "a shown view stays lit when hovered";
    // The main text is brighter than the secondary text in every channel: the hovered ring is brighter.
    const auto lit = hovered.getPixelAt(ring.x, ring.y), plain = image.getPixelAt(ring.x, ring.y);
    EXPECT_NE(plain.getARGB(), p[Slot::panel].getARGB());
    EXPECT_GT(lit.getRed(), plain.getRed());
    EXPECT_GT(lit.getGreen(), plain.getGreen());
    EXPECT_GT(lit.getBlue(), plain.getBlue());
    EXPECT_EQ(image.getPixelAt(juce::roundToInt(t2.getX()) + 3, 14).getARGB(), p[Slot::panel].getARGB())
        << "a ring, not a dot";
    EXPECT_EQ(image.getPixelAt(2, 0).getARGB(), p[Slot::outline].getARGB()) << "the line along the top";

    bar.mouseExit(qrn_test::mouseAt(bar, 0.0f, -5.0f));
    EXPECT_EQ(bar.hoverToggle, -1);
}

// A parent with the splitter 6 px high at y 200.
struct Divider
{
    juce::Component parent;
    ui::Splitter splitter;
    std::vector<float> centres;
    int ends = 0;

    Divider()
    {
        parent.setBounds(0, 0, 800, 600);
        parent.addAndMakeVisible(splitter);
        splitter.setBounds(0, 200, 800, 6);
        splitter.onDrag = [this](float y) { centres.push_back(y); };
        splitter.onDragEnd = [this] { ++ends; };
    }
};

TEST(Splitter, DragReportsTheCentreFollowingTheMouseWhereverItWasPressed)
{
    Divider d;
    EXPECT_EQ(d.splitter.getName(), "Splitter");
    for (float pressed : { 0.0f, 2.5f, 5.0f })
    {
        d.centres.clear();
        d.splitter.mouseDown(qrn_test::mouseAt(d.splitter, 400.0f, pressed));
        EXPECT_EQ(d.splitter.pressY, pressed);
        d.splitter.mouseDrag(qrn_test::mouseAt(d.splitter, 400.0f, pressed + 30.0f, 400.0f, pressed));
        ASSERT_EQ(d.centres.size(), 1u);
        EXPECT_FLOAT_EQ(d.centres[0], 203.0f + 30.0f) << "pressed at " << pressed;
    }
    d.splitter.mouseUp(qrn_test::mouseAt(d.splitter, 400.0f, 30.0f));
    EXPECT_EQ(d.ends, 1);
}

TEST(Splitter, ReportsNothingWithoutAParentOrACallback)
{
    Divider d;
    d.splitter.onDrag = nullptr;
    d.splitter.mouseDrag(qrn_test::mouseAt(d.splitter, 400.0f, 20.0f, 400.0f, 3.0f));

    ui::Splitter orphan;
    orphan.setBounds(0, 200, 800, 6);
    bool called = false;
    orphan.onDrag = [&](float) { called = true; };
    orphan.mouseDrag(qrn_test::mouseAt(orphan, 400.0f, 20.0f, 400.0f, 3.0f));
    orphan.mouseUp(qrn_test::mouseAt(orphan, 400.0f, 20.0f)); // no onDragEnd: nothing
    EXPECT_FALSE(called);
}

TEST(Splitter, DrawsOnlyAGripAtRest)
{
    Divider d;
    const auto image = qrn_test::render(d.splitter, "splitter");
    const auto& p = ui::table(0, 0);
    EXPECT_EQ(image.getPixelAt(400, 3).getARGB(), p[Slot::outline].getARGB());
    EXPECT_EQ(image.getPixelAt(380, 3).getAlpha(), 0) << "nothing beside the 36 px grip";
    EXPECT_EQ(image.getPixelAt(400, 0).getAlpha(), 0);
}

} // namespace
