#pragma once

// The JSON objects behind the setup, memory, session and project texts, shared by their writers
// and readers. Readers work on the parsed value itself rather than on a dump of it read again:
// the result is the same, and nothing walks (or copies) nesting that a damaged text may carry.
// Outside these formats, use the text functions of setup_json.h, session_json.h and
// project_json.h.

#include <string>

#include <nlohmann/json.hpp>

#include "core/schematic.h"
#include "core/session.h"
#include "core/setup.h"

namespace qrn::json_objects {

using Json = nlohmann::json;

// Every text these formats write goes through here: a designator or a title typed by the user may
// hold bytes that are not UTF-8, and the writers cannot fail, so such bytes become U+FFFD.
std::string compactDump(const Json& value);
std::string indentedDump(const Json& value);

Json setupObject(const Schematic& schematic, const Setup& setup);
Json montageObject(const Schematic& schematic, const Montage& montage);
Json titleBlockObject(const TitleBlock& titleBlock);

// Reads the setup keys of an object onto the description's default setup; `setup` is written only
// on success. A missing "schematic" is an error unless `schematicOptional` (a project's memory,
// which may leave it out). Library exceptions pass through to the caller.
bool readSetup(const Schematic& schematic, const Json& object, Setup& setup, std::string& error,
               bool schematicOptional = false);

// A memory object onto a montage; `montage` is written only on success. Library exceptions pass
// through to the caller.
bool readMontage(const Schematic& schematic, const Json& value, Montage& montage, std::string& error,
                 bool schematicOptional = false);

// The title-block members of an object onto `titleBlock`; anything that is not an object, and any
// member of another type, changes nothing. Never throws.
void readTitleBlock(const Json& value, TitleBlock& titleBlock);

}  // namespace qrn::json_objects
