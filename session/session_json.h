#pragma once

// The memory JSON (one memory A or B of one circuit: its setup, positions, gain and snapshots) and
// the session JSON (every visited circuit's memories, view and title block, format 2) that the
// host keeps in the plug-in state. Compact texts with their keys in byte order.

#include <functional>
#include <string>

#include "core/schematic.h"
#include "core/session.h"

namespace qrn {

// The description with that id, or null when the system knows none. Asked once per circuit of the
// session, in id order; each memory is written with or read against what it gives.
using SchematicResolver = std::function<const Schematic*(const std::string& id)>;

// Cannot fail.
std::string montageToJson(const Schematic& schematic, const Montage& montage);

// On success replaces the whole montage; on failure leaves it untouched and sets `error`.
bool montageFromJson(const Schematic& schematic, const std::string& text, Montage& montage, std::string& error);

// Cannot fail. Circuits the resolver does not know are dropped.
std::string sessionToJson(const Session& session, const SchematicResolver& resolve);

// On success replaces the session's current id and its whole map; on failure leaves it untouched.
// A memory that cannot be read falls back to the circuit's defaults without failing the session;
// circuits the resolver does not know are dropped.
bool sessionFromJson(const std::string& text, const SchematicResolver& resolve, Session& session, std::string& error);

}  // namespace qrn
