#pragma once

// TrueType fonts from memory for libharu, whose own loader reads fonts only from files. The
// dossier embeds the fonts that the plug-in carries inside itself, so it has no file to give.
// C linkage and libharu's conventions: document first, errors recorded in the document's error
// object (its error handler is called), the name returned is owned by the document.

#include <hpdf.h>

#ifdef __cplusplus
extern "C" {
#endif

// Loads a TrueType font held in `size` bytes at `data` into the document and returns its base font
// name, to be passed to HPDF_GetFont; null when the document is not valid, the buffer is empty or
// the font cannot be read. A font whose name the document already holds is not loaded again: its
// existing name is returned, which libharu's file loader would report as an error instead.
// With embedding, each newly loaded font takes the next subset tag (HPDFAA, HPDFAB, ...).
const char* QRN_HPDF_LoadTTFontFromMemory(HPDF_Doc pdf, const void* data, HPDF_UINT size, HPDF_BOOL embedding);

#ifdef __cplusplus
}
#endif
