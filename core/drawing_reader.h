#pragma once

// Reading the "drawing" member of a circuit description. The description reader
// calls this last, once every other member has been read and cross-checked,
// because the drawing names components, switches and links by id.

#include <string>

#include <nlohmann/json.hpp>

namespace qrn {

struct Schematic;

// Reads the "drawing" member of `document` into `s.drawing`, then runs the
// drawing check, which may place points that the description left unplaced.
// Returns "" on success, else the one French refusal message; nothing is
// thrown. Does nothing and returns "" when the document has no "drawing".
std::string readDrawingSection(const nlohmann::json& document, Schematic& s);

}  // namespace qrn
