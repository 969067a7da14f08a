// The one UTF-8 writer the settings reader, the plug-in's state reader and the parameters' section
// names share: each range's first and last code point take the right number of bytes, and what
// is no character (a surrogate, a value past U+10FFFF) comes out as those callers need it.

#include "texts/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Encoding, EachRangeEndsWhereItsPatternDoes)
{
    struct Case {
        char32_t code;
        const char* bytes;
    };
    const Case cases[] = {
        {0x0, "\x00"},
        {0x7f, "\x7f"},
        {0x80, "\xc2\x80"},
        {0xe9, "\xc3\xa9"},  // é
        {0x7ff, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0x20ac, "\xe2\x82\xac"},  // €
        {0xffff, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10ffff, "\xf4\x8f\xbf\xbf"},
        // Written in their size's pattern all the same: a section name whose first letter decodes
        // to one keeps its bytes.
        {0xd800, "\xed\xa0\x80"},
        {0xdfff, "\xed\xbf\xbf"},
        {0x110000, "\xf4\x90\x80\x80"},
        {0x1fffff, "\xf7\xbf\xbf\xbf"},
        // No four-byte pattern holds it.
        {0x200000, "\xef\xbf\xbd"},
        {0xffffffff, "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        const std::string expected = c.code == 0 ? std::string(1, '\0') : std::string(c.bytes);
        std::string out = "x";
        qrn::appendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + expected) << "U+" << std::hex << static_cast<unsigned long>(c.code);
    }
}

}  // namespace
