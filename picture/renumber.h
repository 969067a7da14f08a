#pragma once

// Reference designators that follow the drawing: per prefix ("R", "C", "P"...), the parts the
// circuit really uses first, each group numbered in reading order (rows top to bottom, then left to
// right within a row).

#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

// One designator per component, as renumber would store them; changes nothing. Switches and
// components whose description designator has no number keep their current designator.
std::vector<std::string> renumberedRefs(const Schematic& schematic, const Setup& setup);

// Stores the renumbered designators in the setup; false, and the setup untouched, when none
// differs from the current ones.
bool renumber(const Schematic& schematic, Setup& setup);

}  // namespace qrn
