#pragma once

// The memory JSON (one memory A or B of one circuit: its setup, positions, gain and snapshots) and
// the session JSON (every visited circuit's memories, view and title block, format 2) that the
// host keeps in the plug-in state. Compact texts with their keys in byte order.

#include <cstddef>
#include <functional>
#include <string>

#include "core/schematic.h"
#include "core/session.h"

namespace qrn {

// What a memory or session text brings in is bounded, whichever door it comes through (the host's
// state or a project file), far above what a user makes by hand; beyond a bound, the rest is
// dropped:
// - a memory keeps the first kMaxSnapshotsPerMemory elements of its snapshot list, those that are
//   no object skipped; and every other array or object of these texts its first as many elements
//   or members (the texts' parser keeps no more). A user adds snapshots one click at a time and
//   the list shows them in one panel: a few dozen is much, ten thousand is hours of clicking;
// - a snapshot's name and a title block's texts keep their first kMaxStoredTextBytes bytes, cut
//   back to a whole character. The editor takes at most 240 characters in a title-block field;
// - a session keeps only circuits the plug-in knows, one entry each, with two memories each.
// A snapshot is kept as small as it came (StoredSetting::held): what is written back after a
// reading is never more than about what was read, plus the circuits' memories at their defaults.
inline constexpr std::size_t kMaxSnapshotsPerMemory = 10000;
inline constexpr std::size_t kMaxStoredTextBytes = std::size_t(64) << 10;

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
// circuits the resolver does not know are dropped. Memory running out while the text is read is no
// fault of the text: std::bad_alloc passes out, so that the caller keeps what it had rather than
// take the session for unreadable (or a memory for the defaults).
bool sessionFromJson(const std::string& text, const SchematicResolver& resolve, Session& session, std::string& error);

}  // namespace qrn
