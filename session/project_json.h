#pragma once

// Project files (one memory of one circuit with its title block, "quarnel-project" format 1) and
// the title-block JSON that the session shares. The project text is indented by two spaces and
// ends with a line feed; the file on disk has CR LF line ends, and the readers accept either.

#include <cstddef>
#include <string>

#include "core/schematic.h"
#include "core/session.h"
#include "session/session_json.h"

namespace qrn {

inline constexpr char kProjectKind[] = "quarnel-project";

// The largest project text read, in bytes. A snapshot takes about 400 bytes of a project, so this
// holds a memory of the most snapshots one keeps (kMaxSnapshotsPerMemory) several times over; and
// the parser keeps no more than kMaxJsonValues values of it, so that the costliest text of this
// size (lists of ten thousand empty objects in a list; the nesting is limited apart) takes about
// 0.5 GB with the text itself, while it parses, and a flat list of empty objects 0.2 GB. Larger
// files are refused before they are read.
inline constexpr std::size_t kMaxProjectBytes = std::size_t(48) << 20;
inline constexpr char kProjectTooLarge[] = "Ce fichier est trop gros pour être un projet de Quarnel.";

// Cannot fail.
std::string projectToJson(const Schematic& schematic, const Montage& montage, const TitleBlock& titleBlock,
                          const std::string& producer);

// The text as the file holds it: every line feed written as CR LF (one already so is kept).
std::string withCrLf(const std::string& text);

// Checks the project header; when it is sound, true with the id of the circuit the project is made
// on, else false with the header's message. A text larger than kMaxProjectBytes, or nesting far
// deeper than a project does, is refused before it is parsed.
bool projectSchematicId(const std::string& text, std::string& schematicId, std::string& error);

// Reads a whole project for the description. On success replaces the montage and the title block;
// on failure leaves both untouched and sets `error`.
bool projectFromJson(const Schematic& schematic, const std::string& text, Montage& montage, TitleBlock& titleBlock,
                     std::string& error);

// A whole project in one parse, as the editor opens it: the header checked as projectSchematicId
// does, the circuit it is made on asked of `resolve` (a circuit it does not know is an error), and
// the project read against that circuit as projectFromJson does. On success sets the circuit's id,
// the montage and the title block; on failure leaves all three untouched and sets `error`.
bool projectFromText(const std::string& text, const SchematicResolver& resolve, std::string& schematicId,
                     Montage& montage, TitleBlock& titleBlock, std::string& error);

// Cannot fail: compact dump of all nine fields.
std::string titleBlockToJson(const TitleBlock& titleBlock);

// Reads the object's fields onto a default title block and replaces the whole title block; false,
// with no change, for a text that is not a JSON object. Never throws.
bool titleBlockFromJson(const std::string& text, TitleBlock& titleBlock);

}  // namespace qrn
