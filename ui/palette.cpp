/*
 * Holds the colour tables, two palettes in two memories each, and the contrast arithmetic that
 * finds a readable background for a text. The process-wide choice sits in `current`; paletteOf()
 * prefers the table the component's look and feel last took and falls back on that choice.
 */
#include "ui/palette.h"

#include <algorithm>
#include <cmath>

#include "ui/look_and_feel.h"

namespace ui {
namespace {

Palette make(const char* name, const std::array<juce::uint32, Palette::kSlots>& argb)
{
    Palette p;
    p.name = name;
    // Values go in by position, so their order must follow Slot; a list that is too short still
    // compiles and leaves the last slots transparent.
    for (size_t i = 0; i < argb.size(); ++i) p.colours[i] = juce::Colour(argb[i]);
    return p;
}

size_t index(Slot slot) { return static_cast<size_t>(slot); }

// Memory B shows in the accent pair: blue on graphite, yellow on ambre.
Palette memoryB(Palette p)
{
    const bool graphite = p.name == "graphite";
    p.colours[index(Slot::accent)] = juce::Colour(graphite ? 0xff6fa8e4u : 0xffd8c45au);
    p.colours[index(Slot::accentDark)] = juce::Colour(graphite ? 0xff47739fu : 0xff9f8f38u);
    return p;
}

int zeroOrOne(int v) { return v > 0 ? 1 : 0; }

}  // namespace

std::atomic<int> current{0};

const Palette& table(int palette, int memory)
{
    static const std::array<Palette, 4> palettes = [] {
        // In slot order: windowBackground, panel, raised, outline, grid, text,
        // secondaryText, faintText, accent, accentDark, textOnAccent, changed,
        // referenceCurve, phaseCurve, knobBody, track, warning, error.
        const auto graphite = make(
            "graphite", {0xff141619, 0xff1b1e22, 0xff202429, 0xff2b3036, 0xff262a30, 0xffdde1e6, 0xff8a929b, 0xff5d646d,
                         0xff5cc2c9, 0xff3e8f95, 0xff141619, 0xffe3a64a, 0xff7a828c, 0xffa294d8, 0xff262a30, 0xff343a41,
                         0xffe0605a, 0xffd9705f});
        const auto ambre = make("ambre", {0xff17140f, 0xff1e1a15, 0xff25211b, 0xff352e26, 0xff2b261f, 0xffece5da,
                                          0xffa39886, 0xff6e6457, 0xffe3a64a, 0xffae7a30, 0xff17140f, 0xff5cc2c9,
                                          0xff8d8476, 0xffb4a3e0, 0xff2b261f, 0xff3b342b, 0xffe0605a, 0xffd9705f});
        return std::array<Palette, 4>{graphite, memoryB(graphite), ambre, memoryB(ambre)};
    }();
    // Palette 1 in memory 0 gives 1 * 2 + 0 = 2, ambre in A. Reducing both to 0 or 1 keeps the
    // index in range for any int.
    return palettes[static_cast<size_t>(zeroOrOne(palette) * 2 + zeroOrOne(memory))];
}

// Only stores the choice: a look and feel keeps its shown palette until its refresh() runs.
void setCurrentPalette(int palette) { current.store(zeroOrOne(palette)); }

const Palette& paletteOf(const juce::Component& component)
{
    if (const auto* lookAndFeel = dynamic_cast<const QuarnelLookAndFeel*>(&component.getLookAndFeel()))
        return lookAndFeel->palette();
    return table(current.load(), 0);
}

// The WCAG contrast ratio, from 1 for equal luminance to 21 for black on white, whichever colour
// comes first; alpha is ignored.
double contrastRatio(juce::Colour a, juce::Colour b)
{
    const auto luminance = [](juce::Colour c) {
        const auto linear = [](juce::uint8 v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double contrastForText(float pixels)
{
    constexpr float small = 12.0f, large = 18.0f;
    const float share = std::clamp((large - pixels) / (large - small), 0.0f, 1.0f);
    // 7 at 12 px or less, 4.5 at 18 px or more, linear between: 15 px gives a share of 0.5, hence
    // 5.75.
    return 4.5 + 2.5 * static_cast<double>(share);
}

juce::Colour backgroundFor(juce::Colour background, juce::Colour text, double ratio)
{
    const auto toward = text.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
    // In steps of 2 %, at most to black or white, which every text but a mid grey reads on.
    for (int step = 0; step <= 50; ++step) {
        // Step 0 is the background itself, so one that already reaches the ratio comes back
        // unchanged.
        const auto candidate = background.interpolatedWith(toward, static_cast<float>(step) / 50.0f);
        if (contrastRatio(candidate, text) >= ratio)
            return candidate;
    }
    // Even the extreme missed the ratio, so the result can fall short of it.
    return toward;
}

}  // namespace ui
