#pragma once

// The level scale of the dossier's response graphs: the level of the middle line, how far the box
// reaches either way, where its level lines stand and how many decimals their labels carry. The
// response pages and the snapshot page each take a graph's scale from here.

#include <vector>

#include "sim/curve.h"

namespace qrn {

struct GraphScale {
    double centreDb = 0.0;      // level of the middle line
    double halfRangeDb = 0.0;   // from the middle line to either edge
    std::vector<double> steps;  // the level lines from the bottom edge up, as offsets from the centre
    int decimals = 0;           // of the level labels

    bool operator==(const GraphScale&) const = default;
};

// The widest half range a graph takes: beyond it a curve is left to run along the box's edge. A
// response that is exactly zero somewhere (a perfect notch) has no bottom to show.
inline constexpr double kWidestHalfRangeDb = 48.0;

// The scale of a graph centred on `centreDb` for the chosen response scale `scaleDb` (in dB):
// - the half range is the chosen one, never below 3 dB, widened when some point of the computed
//   curves between 19 Hz and 21 kHz would leave the box, to the next step of the response scale
//   (6, 12, 18, 24 dB, then on by 12 dB) that holds them all, at most kWidestHalfRangeDb; the
//   choice stays the smallest: a graph never zooms in;
// - a level line every 3 dB up to a half range of 6 dB, every 6 dB up to 24 dB, every 12 dB beyond;
// - one decimal on the labels only when the centre is not a whole number of dB.
GraphScale graphScale(double centreDb, int scaleDb, const std::vector<Curve>& curves);

}  // namespace qrn
