// Any bytes read as a language file (the user's languages folder holds whatever was put there) end
// in nothing or in a language whose code is usable: never a crash, a hang, a leak or an exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "texts/language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto file = qrn::readLanguageFile(text);
    if (!file)
        return 0;
    // French is built in: no file may stand for it, and a file without a code counts for nothing.
    if (file->code.empty() || file->code == "fr" || file->name.empty())
        std::abort();
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (blank(file->code.front()) || blank(file->code.back()))
        std::abort();
    if (!file->hasStrings && !file->strings.empty())
        std::abort();
    return 0;
}
