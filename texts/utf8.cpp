/*
 * Appends one code value to a string in the fewest UTF-8 bytes that hold it, leaving the text
 * already there untouched.
 */
#include "texts/utf8.h"

namespace qrn {

void appendUtf8(std::string& out, char32_t code)
{
    const auto byte = [&out](char32_t bits) { out += static_cast<char>(static_cast<unsigned char>(bits)); };
    // Four bytes carry 21 bits; a larger value would spill into the lead byte's marker bits.
    if (code > 0x1fffff)
        code = 0xfffd;
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        // For example, 0xe9 gives 0xc3 0xa9.
        byte(0xc0 | (code >> 6));
        byte(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        byte(0xe0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3f));
        byte(0x80 | (code & 0x3f));
    } else {
        byte(0xf0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3f));
        byte(0x80 | ((code >> 6) & 0x3f));
        byte(0x80 | (code & 0x3f));
    }
}

}  // namespace qrn
