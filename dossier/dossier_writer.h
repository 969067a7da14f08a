#pragma once

// The technical dossier of one circuit as a PDF document, made entirely in memory with libharu.
// Runs on its caller's thread and owns its document; it shares only read-only tables built once,
// so separate calls may run at the same time. Every failure is a French text in the result.

#include <string>

#include "dossier/dossier_input.h"

namespace qrn {

// With a non-empty path the document is also written to that file (replacing it); with a
// non-null `bytes` the document's bytes are handed back there (left untouched on failure).
DossierResult writeDossier(const DossierInput& input, const std::string& path, std::string* bytes);

}  // namespace qrn
