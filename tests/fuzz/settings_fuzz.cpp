// Any bytes read as the settings file (any content, size or encoding) end in settings whose every
// value is one that the interface accepts: never a crash, a hang, a leak or an exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "texts/settings.h"

namespace {

std::size_t codePoints(const std::string& utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++n;
    return n;
}

bool oneOf(int v, std::initializer_list<int> allowed)
{
    for (const int a : allowed)
        if (v == a)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto s = qrn::readSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    const bool valid = oneOf(s.palette, {0, 1}) && !s.language.empty() && oneOf(s.zoom, {100, 125, 150}) &&
                       oneOf(s.scaleDb, {6, 12, 18, 24}) && s.width >= 400 && s.width <= 8000 && s.height >= 300 &&
                       s.height <= 8000 && (s.controls || s.response || s.schematic) && s.schematicShare > 0.05f &&
                       s.schematicShare < 0.95f && oneOf(s.resistors, {12, 24, 48, 96}) &&
                       oneOf(s.capacitors, {6, 12, 24}) && oneOf(s.inductors, {0, 12}) && codePoints(s.author) <= 200 &&
                       codePoints(s.company) <= 200 && codePoints(s.contact) <= 300;
    if (!valid)
        std::abort();
    return 0;
}
