#pragma once

// The setup JSON: the circuit part of a setup for one description (values, winding resistances,
// tapers, designators, open wires, disabled positions, links, series mode, source and load), as a
// compact text with its keys in byte order. Knob and switch positions are not part of it: the
// memory JSON adds them. It is the base of every memory object, and the old host state keeps it
// alone.

#include <string>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

// Cannot fail. The setup's lists are indexed by the description's; an entry missing from a short
// list is written as the description's own.
std::string setupToJson(const Schematic& schematic, const Setup& setup);

// Reads a setup for the description. On success the whole setup is replaced; on failure it is left
// untouched and `error` holds a French message (or the JSON library's own for a type error).
bool setupFromJson(const Schematic& schematic, const std::string& text, Setup& setup, std::string& error);

}  // namespace qrn
