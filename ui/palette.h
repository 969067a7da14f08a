#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace ui {

// A named interface colour set addressed by slot (0 window background ... 17 error texts).
struct Palette
{
    static constexpr int kSlots = 18;
    juce::String name; // "graphite" or "ambre"
    std::array<juce::Colour, kSlots> colours;

    juce::Colour operator[](int slot) const { return colours[static_cast<size_t>(slot)]; }
};

// Palette 0 "graphite" or 1 "ambre", memory 0 A or 1 B (B changes the accent pair, slots 8 and 9).
// Built once on first use.
const Palette& table(int palette, int memory);

// The palette and memory in force, process-wide: every plug-in instance in a host paints with them.
// The editor writes them (through setCurrentPalette / setCurrentMemory, which store 0 or 1 only);
// every paint reads them.
extern std::atomic<int> current;
extern std::atomic<int> currentMemory;

void setCurrentPalette(int palette);
void setCurrentMemory(int memory);

// table(current, currentMemory).
const Palette& currentPalette();

} // namespace ui
