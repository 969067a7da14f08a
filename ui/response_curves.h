#pragma once

// The curves of the response view: the circuit as heard, the same circuit with its values taken
// the other way (exact instead of series-snapped, or the reverse) when some value lies outside
// its series, and the reference of the description's default values. All three are levels after
// the plug-in's output gain. Pure: the editor calls it on the message thread while the frequency
// worker runs other analysis functions.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/schematic.h"
#include "core/series.h"
#include "core/setup.h"

namespace ui {

struct ResponseCurves {
    std::vector<double> frequencies;  // Hz
    std::vector<double> curve;        // dB, gain included
    std::vector<double> phase;        // degrees, no offset
    std::vector<double> reference;    // dB, gain included
    bool curveValid = false;
    bool referenceValid = false;
    std::vector<double> other;  // dB, gain included
    bool hasOther = false;
    bool otherIsExact = false;  // the other curve is the exact-values one
};

// `heard` is the circuit as the processor plays it (its setupToHear: the host's knob and switch
// positions, a previewed candidate's values).
ResponseCurves computeResponseCurves(const qrn::Schematic& schematic, const qrn::Setup& heard,
                                     const qrn::SeriesSet& series, double gainDb, bool withReference);

// What tells the editor whether a costly result is still up to date: everything the result depends
// on, compared whole at every display tick. Plain values rather than texts: a text of every value
// in full precision took most of an idle tick to write. A double is compared by its bits, as its
// full-precision text was.

// What a preview may change of the circuit heard: its values, terminals and series mode.
struct HeardKey {
    std::vector<std::uint64_t> values;
    std::uint64_t source = 0, load = 0;
    bool seriesMode = false;
    bool operator==(const HeardKey&) const = default;
};

struct CurveKey {
    const void* schematic = nullptr;
    int editCounter = 0;
    std::uint64_t gainDb = 0;
    bool withReference = false;
    std::array<std::uint64_t, qrn::kKnobSlots> knobs{};
    std::array<int, qrn::kSwitchSlots> switches{};
    HeardKey heard;
    int resistors = 0, capacitors = 0, inductors = 0;
    bool operator==(const CurveKey&) const = default;
};

struct RequestKey {
    const void* schematic = nullptr;
    int editCounter = 0;
    std::vector<int> positions;
    int resistors = 0, capacitors = 0, inductors = 0;
    HeardKey heard;
    bool operator==(const RequestKey&) const = default;
};

struct PictureKey {
    const void* schematic = nullptr;
    int editCounter = 0;
    std::array<int, qrn::kSwitchSlots> switches{};
    bool operator==(const PictureKey&) const = default;
};

// `heard` is the circuit as heard: its values, source, load and series mode are part of the key,
// so that a preview starting or ending is a change; the three series numbers are the settings'.
CurveKey curveKey(const void* schematic, int editCounter, double gainDb, bool withReference, const qrn::Setup& heard,
                  int resistors, int capacitors, int inductors);

// The worker's request: the switches' effective positions (a host move of a linked leader moves
// its follower too) rather than the stored ones, and the heard circuit's values.
RequestKey requestKey(const qrn::Schematic& schematic, int editCounter, const qrn::Setup& heard, int resistors,
                      int capacitors, int inductors);

// The schematic picture: the stored switch positions draw the blades.
PictureKey pictureKey(const void* schematic, int editCounter, const qrn::Setup& setup);

}  // namespace ui
