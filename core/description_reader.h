#pragma once

// Reading circuit descriptions (JSON, format 1). Reading is all or nothing: the caller gets either
// a complete, consistent description or the empty description with one French message saying what
// is wrong and where.
//
// Inside, the reading steps refuse by throwing (core/json_reading.h), and the JSON library throws
// too; loadSchematic catches every exception raised while the text is parsed and read, whatever
// its type (a memory shortage there included), and turns it into the result's message. What can
// still leave it is a memory shortage (std::bad_alloc) outside that reading: while the message is
// copied into the result or the result is emptied. loadSchematicFile adds the reading of the file
// into memory, which throws std::bad_alloc or std::length_error for a file that does not fit; a
// file that cannot be opened is a result with its message, not an exception.

#include <string>

#include "core/schematic.h"

namespace qrn {

LoadResult loadSchematic(const std::string& text);

// Reads the whole file as bytes and passes it to loadSchematic.
LoadResult loadSchematicFile(const std::string& path);

}  // namespace qrn
