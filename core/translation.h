#pragma once

// Per-language copies of a description. A description keeps its readable texts in a base language
// and every language given for them in `translations`; a copy in another language is the same
// circuit with only those texts replaced, so setups, pictures and analyses work on it unchanged.

#include <string>
#include <vector>

#include "core/schematic.h"

namespace qrn {

// The description with every text that has a translation in that language code ("en") replaced
// by it; texts without one keep the base text. The copy keeps `translations`, so it can itself be
// copied into another language.
Schematic localizedSchematic(const Schematic& schematic, const std::string& language);

// Every language code in the description's translations, once each, sorted by bytes.
std::vector<std::string> schematicLanguages(const Schematic& schematic);

}  // namespace qrn
