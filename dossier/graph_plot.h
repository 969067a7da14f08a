#pragma once

// The dossier's frequency-response graphs: a box with a logarithmic frequency axis from 20 Hz to
// 20 kHz and a linear level axis on its scale (graph_scale.h), its grid and scale labels, and
// curves clipped to it. The response pages and the snapshot page draw with these.

#include <array>

#include "dossier/graph_scale.h"
#include "dossier/pdf_frame.h"
#include "sim/curve.h"

namespace qrn {

// A graph box in points, top-down like every dossier position.
struct Graph {
    double x = 0.0;
    double y = 0.0;  // top edge
    double w = 0.0;
    double h = 0.0;
    GraphScale scale;

    // Where a frequency lies across the box: 20 Hz at the left edge, 20 kHz at the right.
    double xOf(double hz) const;
    // Where a level lies down the box: centre + half range at the top edge.
    double yOf(double db) const;
};

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;

    bool operator==(const Rgb&) const = default;
};

// The curve hues, chosen by a family's index modulo 8.
inline constexpr std::array<Rgb, 8> kHues = {{
    {0.05, 0.47, 0.52},
    {0.82, 0.40, 0.05},
    {0.42, 0.26, 0.62},
    {0.22, 0.50, 0.16},
    {0.72, 0.16, 0.22},
    {0.12, 0.32, 0.68},
    {0.50, 0.42, 0.10},
    {0.30, 0.30, 0.30},
}};

// The hue mixed with white: strength 1 is the hue itself, 0 is white.
Rgb shade(Rgb hue, double strength);

const Rgb& hueOf(std::size_t index);

// Frequency and level lines (the scale's steps) with their labels, the units, and the frame.
void drawGrid(Pdf& pdf, const Graph& graph, char decimal, const Texts& texts);

// One response, clipped to the box; a failed response draws nothing. Levels far outside the box
// are held 50 points beyond its edges, so a response that is exactly zero runs along the clipped
// bottom instead of shooting off the page.
void drawCurve(Pdf& pdf, const Graph& graph, const Curve& curve, Rgb colour, double lineWidth);

// The level at 1 kHz, interpolated on a log frequency axis between the two points around it; the
// last point's level when no point reaches 1 kHz, 0 with fewer than two points.
double levelAtKilohertz(const Curve& curve);

}  // namespace qrn
