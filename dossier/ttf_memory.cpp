#include "dossier/ttf_memory.h"

#include <cstdint>

#include <hpdf_doc.h>
#include <hpdf_fontdef.h>
#include <hpdf_list.h>
#include <hpdf_streams.h>
#include <hpdf_utils.h>

namespace {

// libharu's subset tags: six upper-case letters counted like a base-26 number from the last one.
void nextTag(HPDF_Doc pdf)
{
    if (pdf->ttfont_tag[0] == 0) {
        HPDF_MemCpy(pdf->ttfont_tag, reinterpret_cast<const HPDF_BYTE*>("HPDFAA"), HPDF_TTF_FONT_TAG_LEN);
        return;
    }
    for (int i = HPDF_TTF_FONT_TAG_LEN - 1; i >= 0; --i) {
        pdf->ttfont_tag[i] = static_cast<HPDF_BYTE>(pdf->ttfont_tag[i] + 1);
        if (pdf->ttfont_tag[i] > 'Z')
            pdf->ttfont_tag[i] = 'A';
        else
            break;
    }
}

std::uint32_t bigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Every table of the font's directory lies inside the blob. libharu reads most tables only when a
// glyph is first measured or the document is saved, so a cut-off font would load and fail much
// later, with nothing to say which font was at fault.
bool wholeTables(const unsigned char* data, std::uint64_t size)
{
    if (size < 12)
        return false;
    const std::uint64_t tables = bigEndian(data + 4, 2);
    if (12 + 16 * tables > size)
        return false;
    for (std::uint64_t t = 0; t < tables; ++t) {
        const unsigned char* record = data + 12 + 16 * t;
        const std::uint64_t offset = bigEndian(record + 8, 4);
        const std::uint64_t length = bigEndian(record + 12, 4);
        if (offset + length > size)
            return false;
    }
    return true;
}

const char* failed(HPDF_Doc pdf)
{
    HPDF_CheckError(&pdf->error);
    return nullptr;
}

}  // namespace

extern "C" const char* QRN_HPDF_LoadTTFontFromMemory(HPDF_Doc pdf, const void* data, HPDF_UINT size,
                                                     HPDF_BOOL embedding)
{
    if (!HPDF_HasDoc(pdf) || size == 0 || data == nullptr)
        return nullptr;
    if (!wholeTables(static_cast<const unsigned char*>(data), size)) {
        HPDF_SetError(&pdf->error, HPDF_TTF_INVALID_FOMAT, 0);
        return failed(pdf);
    }

    // One byte more than the font: libharu 2.3.0's memory stream cannot seek to its exact end when
    // the data fills its last chunk (it looks for a chunk that does not exist), and reading a font
    // whose last glyph is empty seeks exactly there. With a spare byte the end lies in the chunk.
    HPDF_Stream stream = size < 0xFFFFFFFFu ? HPDF_MemStream_New(pdf->mmgr, size + 1) : nullptr;
    if (!HPDF_Stream_Validate(stream))
        return failed(pdf);
    if (HPDF_Stream_Write(stream, static_cast<const HPDF_BYTE*>(data), size) != HPDF_OK
        || HPDF_Stream_Seek(stream, 0, HPDF_SEEK_SET) != HPDF_OK) {
        HPDF_Stream_Free(stream);
        return failed(pdf);
    }

    // The definition owns the stream from here on, also when loading fails.
    HPDF_FontDef def = HPDF_TTFontDef_Load(pdf->mmgr, stream, embedding);
    if (def == nullptr)
        return failed(pdf);

    if (HPDF_FontDef existing = HPDF_Doc_FindFontDef(pdf, def->base_font)) {
        HPDF_FontDef_Free(def);
        return existing->base_font;
    }

    if (HPDF_List_Add(pdf->fontdef_list, def) != HPDF_OK) {
        HPDF_FontDef_Free(def);
        return failed(pdf);
    }

    if (embedding) {
        nextTag(pdf);
        // The document keeps its tag without a terminator; libharu measures what it is given.
        char tag[HPDF_TTF_FONT_TAG_LEN + 1] = {};
        HPDF_MemCpy(reinterpret_cast<HPDF_BYTE*>(tag), pdf->ttfont_tag, HPDF_TTF_FONT_TAG_LEN);
        HPDF_TTFontDef_SetTagName(def, tag);
    }
    return def->base_font;
}
