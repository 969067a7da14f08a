#include "headless.h"
#include "view_events.h"

#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/view_bar.h"
#include "u8_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using ui::Slot;

bool nearBar(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 16 && std::abs(a.getGreen() - b.getGreen()) <= 16 &&
           std::abs(a.getBlue() - b.getBlue()) <= 16;
}

float labelWidth(const char* text) { return ui::textWidth(u8(text), ui::fonts::sans(11.0f, true, 2.5f)) + 16.0f; }

TEST(ViewBar, StartsWithControlsAndResponseShownAndNothingHovered)
{
    ui::ViewBar bar;
    EXPECT_EQ(bar.getName(), "ViewBar");
    EXPECT_TRUE(bar.shown[ui::View::controls] && bar.shown[ui::View::response] && !bar.shown[ui::View::schematic]);
    EXPECT_EQ(bar.hoverToggle, -1);
}

// Each toggle is its label's width plus 16, the full height of the bar; the toggles are 36 px
// apart and centred as a group, which may start left of a narrow bar. A shown view's toggle has a
// dot 6 px across at its left edge, the label 14 px in, both lit.
TEST(ViewBar, TogglesAreTheirLabelsWide36PxApartAndCentredInEveryLanguage)
{
    struct Case {
        const char* language;
        const char* labels[ui::View::kCount];
        int width;
        int height;
    };
    const Case cases[] = {
        {"fr", {"COMMANDES", "RÉPONSE", "SCHÉMA"}, 1200, 28},
        {"fr", {"COMMANDES", "RÉPONSE", "SCHÉMA"}, 100, 28},
        {"en", {"CONTROLS", "RESPONSE", "SCHEMATIC"}, 1201, 40},
        {"en", {"CONTROLS", "RESPONSE", "SCHEMATIC"}, 120, 40},
    };
    const auto& p = ui::table(0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(juce::String(c.language) + " " + juce::String(c.width) + " x " + juce::String(c.height));
        ui::Strings::get().setLanguage(c.language);
        ui::ViewBar bar;
        bar.setBounds(0, 0, c.width, c.height);
        float group = 72.0f;
        for (int i = 0; i < ui::View::kCount; ++i) {
            const auto t = bar.toggleBounds(i);
            EXPECT_FLOAT_EQ(t.getWidth(), labelWidth(c.labels[i])) << "toggle " << i;
            EXPECT_EQ(t.getY(), 0.0f) << "toggle " << i;
            EXPECT_EQ(t.getHeight(), static_cast<float>(c.height)) << "toggle " << i;
            if (i > 0) {
                EXPECT_NEAR(t.getX() - bar.toggleBounds(i - 1).getRight(), 36.0f, 1e-3f) << "gap before " << i;
            }
            group += t.getWidth();
        }
        // As much room left of the first toggle as right of the last.
        EXPECT_NEAR(bar.toggleBounds(0).getX(), static_cast<float>(c.width) - bar.toggleBounds(2).getRight(), 1e-3f);
        if (static_cast<float>(c.width) < group) {
            EXPECT_LT(bar.toggleBounds(0).getX(), 0.0f);
            continue;
        }

        const auto image = qrn_test::render(bar, "view_bar_" + juce::String(c.language));
        const int middle = c.height / 2;
        for (int i = 0; i < ui::View::kCount; ++i) {
            const auto t = bar.toggleBounds(i);
            const int x = static_cast<int>(t.getX());
            EXPECT_EQ(image.getPixelAt(x + 3, middle).getARGB(),
                      (bar.shown[i] ? p[Slot::accent] : p[Slot::panel]).getARGB())
                << "toggle " << i << (bar.shown[i] ? ": a dot" : ": a ring");
            // Between the dot and the label nothing is drawn; the label is lit like its dot.
            bool gapBlank = true, labelLit = false;
            for (int y = 1; y < c.height; ++y) {
                for (int gx = x + 8; gx < static_cast<int>(t.getX() + 14.0f); ++gx)
                    gapBlank = gapBlank && image.getPixelAt(gx, y).getARGB() == p[Slot::panel].getARGB();
                for (int lx = static_cast<int>(t.getX() + 14.0f); lx < static_cast<int>(t.getRight()); ++lx)
                    labelLit = labelLit || nearBar(image.getPixelAt(lx, y),
                                                   bar.shown[i] ? p[Slot::accent] : p[Slot::secondaryText]);
            }
            EXPECT_TRUE(gapBlank) << "toggle " << i;
            EXPECT_TRUE(labelLit) << "toggle " << i;
        }
    }
    ui::Strings::get().setLanguage("fr");
}

TEST(ViewBar, TheReleaseReportsTheToggleUnderIt)
{
    ui::ViewBar bar;
    bar.setBounds(0, 0, 1200, 28);
    std::vector<int> toggled;
    bar.onToggle = [&](int i) { toggled.push_back(i); };

    const auto t0 = bar.toggleBounds(ui::View::controls), t2 = bar.toggleBounds(ui::View::schematic);
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getX(), 0.0f));               // left and top edges belong to the toggle
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getRight() + 18.0f, 14.0f));  // the gap
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getRight(), 14.0f));          // the right edge does not
    // Pressed on the first toggle, dragged and released over the third.
    bar.mouseUp(qrn_test::mouseAt(bar, t2.getCentreX(), 14.0f, t0.getCentreX(), 14.0f));
    EXPECT_EQ(toggled, (std::vector<int>{ui::View::controls, ui::View::schematic}));

    bar.onToggle = nullptr;
    bar.mouseUp(qrn_test::mouseAt(bar, t0.getCentreX(), 14.0f));  // no callback: nothing happens
}

TEST(ViewBar, HoverBrightensOnlyAHiddenView)
{
    ui::Strings::get().setLanguage("fr");
    ui::ViewBar bar;
    bar.setBounds(0, 0, 600, 28);
    const auto& p = ui::table(0, 0);
    const auto t1 = bar.toggleBounds(ui::View::response), t2 = bar.toggleBounds(ui::View::schematic);

    bar.mouseMove(qrn_test::mouseAt(bar, t2.getCentreX(), 14.0f));
    EXPECT_EQ(bar.hoverToggle, ui::View::schematic);
    // The ring of the hidden schematic view (its left edge, half-way down, an antialiased 1-px line)
    // and the middle of the shown response view's dot.
    const juce::Point<int> ring{juce::roundToInt(t2.getX()), 14}, dot{juce::roundToInt(t1.getX()) + 3, 14};
    const auto hovered = qrn_test::render(bar, "view_bar_hover");
    EXPECT_EQ(hovered.getPixelAt(dot.x, dot.y).getARGB(), p[Slot::accent].getARGB());

    bar.mouseMove(qrn_test::mouseAt(bar, t1.getCentreX(), 14.0f));
    EXPECT_EQ(bar.hoverToggle, ui::View::response);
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
struct Divider {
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
    for (float pressed : {0.0f, 2.5f, 5.0f}) {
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
    orphan.mouseUp(qrn_test::mouseAt(orphan, 400.0f, 20.0f));  // no onDragEnd: nothing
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

}  // namespace
