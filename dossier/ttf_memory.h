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

// Rewrites the ToUnicode map of a font got with the UTF-8 encoder, whose codes are the characters'
// UTF-16 values. libharu 2.3.0 writes that map with a cidrange, an operator that belongs to
// encoding CMaps only, and PDF readers reject it: text search, copying and screen readers then
// guess. The new map sends every code the font has a glyph for to itself, in bfrange blocks of at
// most 100 entries. Returns HPDF_OK, or an error code when the font is not such a font or the map
// cannot be written.
HPDF_STATUS QRN_HPDF_WriteToUnicode(HPDF_Font font);

// True when the font has a glyph for the character (a code point; anything beyond U+FFFF has
// none, the UTF-8 encoder writes two-byte codes).
HPDF_BOOL QRN_HPDF_HasGlyph(HPDF_Font font, unsigned long codePoint);

#ifdef __cplusplus
}
#endif
