#pragma once

// What the dossier's response pages plot, decided before anything is drawn: per front-panel
// section with knobs, graphs that sweep its level knobs through 0, 25, 50, 75 and 100 % (once
// with each width or frequency knob at its minimum and once at its maximum, when the section has
// such knobs), then the graphs that the description itself asks for. Each graph holds families of
// setups; a family is drawn in one hue, palest first, its last setup heavier.

#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "dossier/texts.h"

namespace qrn {

struct SeriesPlan {
    std::string label;
    std::string range;          // shown after the label; may be empty
    std::vector<Setup> setups;  // in plotting order
};

struct GraphPlan {
    std::string title;
    std::string subtitle;  // the switch positions, printed under the graph; may be empty
    std::vector<SeriesPlan> series;
};

// The setup with every knob control's knob at its neutral rotation; switches stay.
Setup neutralSetup(const Schematic& schematic, const Setup& setup);

// The graphs of the response pages, from the setup as printed (series mode off). Texts come from
// `texts`, numbers carry the decimal mark.
std::vector<GraphPlan> planGraphs(const Schematic& schematic, const Setup& setup, const Texts& texts, char decimal);

}  // namespace qrn
