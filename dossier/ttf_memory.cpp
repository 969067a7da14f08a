#include "dossier/ttf_memory.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <hpdf_doc.h>
#include <hpdf_font.h>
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
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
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
    if (HPDF_Stream_Write(stream, static_cast<const HPDF_BYTE*>(data), size) != HPDF_OK ||
        HPDF_Stream_Seek(stream, 0, HPDF_SEEK_SET) != HPDF_OK) {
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

namespace {

// The TrueType definition behind a font got with the UTF-8 encoder, null for any other font.
HPDF_FontDef trueTypeDef(HPDF_Font font)
{
    if (font == nullptr || font->attr == nullptr)
        return nullptr;
    const auto* attr = static_cast<HPDF_FontAttr>(font->attr);
    if (attr->type != HPDF_FONT_TYPE0_TT || attr->fontdef == nullptr ||
        attr->fontdef->type != HPDF_FONTDEF_TYPE_TRUETYPE)
        return nullptr;
    return attr->fontdef;
}

// Looked up by hand: HPDF_Dict_GetItem records an error for a missing key.
bool hasKey(HPDF_Dict dict, const char* key)
{
    for (HPDF_UINT i = 0; i < dict->list->count; ++i) {
        const auto* element = static_cast<HPDF_DictElement>(HPDF_List_ItemAt(dict->list, i));
        if (element != nullptr && std::string(element->key) == key)
            return true;
    }
    return false;
}

void hex4(std::string& out, unsigned code)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '<';
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(code >> shift) & 0xF];
    out += '>';
}

}  // namespace

extern "C" HPDF_BOOL QRN_HPDF_HasGlyph(HPDF_Font font, unsigned long codePoint)
{
    const HPDF_FontDef def = trueTypeDef(font);
    if (def == nullptr || codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return HPDF_FALSE;
    return HPDF_TTFontDef_GetGlyphid(def, static_cast<HPDF_UINT16>(codePoint)) != 0 ? HPDF_TRUE : HPDF_FALSE;
}

extern "C" HPDF_STATUS QRN_HPDF_WriteToUnicode(HPDF_Font font)
{
    const HPDF_FontDef def = trueTypeDef(font);
    if (def == nullptr)
        return HPDF_INVALID_FONT;
    auto* attr = static_cast<HPDF_FontAttr>(font->attr);
    HPDF_Dict map = attr->cmap_stream;
    if (map == nullptr || map->stream == nullptr)
        return HPDF_INVALID_OBJECT;

    // Runs of codes with a glyph; a bfrange may only vary the last byte of its codes, so a run
    // also ends at every multiple of 256. Control codes and surrogates are never characters.
    std::vector<std::pair<unsigned, unsigned>> runs;
    for (unsigned code = 0x20; code <= 0xFFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        if (HPDF_TTFontDef_GetGlyphid(def, static_cast<HPDF_UINT16>(code)) == 0)
            continue;
        if (!runs.empty() && runs.back().second + 1 == code && (code & 0xFF) != 0)
            runs.back().second = code;
        else
            runs.emplace_back(code, code);
    }

    std::string text =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    constexpr std::size_t kBlock = 100;  // entries per block, the most a reader must accept
    for (std::size_t first = 0; first < runs.size(); first += kBlock) {
        const std::size_t n = std::min(kBlock, runs.size() - first);
        text += std::to_string(n) + " beginbfrange\n";
        for (std::size_t i = first; i < first + n; ++i) {
            hex4(text, runs[i].first);
            text += ' ';
            hex4(text, runs[i].second);
            text += ' ';
            hex4(text, runs[i].first);
            text += '\n';
        }
        text += "endbfrange\n";
    }
    text +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";

    // The stream keeps its dictionary object, so the font's reference to it stays; the entries
    // that made it look like an encoding CMap go.
    for (const char* key : {"Type", "CMapName", "CIDSystemInfo", "WMode"})
        if (hasKey(map, key))
            HPDF_Dict_RemoveElement(map, key);
    HPDF_MemStream_FreeData(map->stream);
    return HPDF_Stream_WriteStr(map->stream, text.c_str());
}
