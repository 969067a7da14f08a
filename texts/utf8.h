#pragma once

// Writing a code point as UTF-8, for the readers that decode a text and write it out again: the
// settings reader (from UTF-16), the plug-in's state reader (character references) and the
// section names of the host parameters (one letter lowered).

#include <string>

namespace qrn {

// Appends `code` as UTF-8: one byte up to U+007F, two up to U+07FF, three up to U+FFFF, four
// beyond. A surrogate (U+D800 to U+DFFF) and a value past U+10FFFF up to 0x1FFFFF are written in
// the pattern of their size all the same: the section names decode their first letter without
// checking it, and such bytes must come back as they were. Past 0x1FFFFF no pattern fits four
// bytes; U+FFFD stands in its place.
void appendUtf8(std::string& out, char32_t code);

}  // namespace qrn
