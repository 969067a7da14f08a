#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace ui {

// Key -> text, ordered by the bytes of the (ASCII) key.
using TextTable = std::map<std::string, juce::String>;

// The built-in French table: the interface texts with the dossier texts (qrn::dossierFrenchText)
// merged in, a dossier text winning over an interface text of the same key. Built once on first
// use; every other language falls back to it and translates its keys.
const TextTable& builtInFrench();

}  // namespace ui
