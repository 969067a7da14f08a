#pragma once

// Reading circuit descriptions (JSON, format 1). Reading is all or nothing: the caller gets either
// a complete, consistent description or the empty description with one French message saying what
// is wrong and where. Nothing is thrown.

#include <string>

#include "core/schematic.h"

namespace qrn {

LoadResult loadSchematic(const std::string& text);

// Reads the whole file as bytes and passes it to loadSchematic.
LoadResult loadSchematicFile(const std::string& path);

}  // namespace qrn
