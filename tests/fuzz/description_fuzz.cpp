// Any text given to the description reader must end in a description or one refusal message with
// the empty description: never a crash, a hang, a leak or an escaping exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/description_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qrn::LoadResult r = qrn::loadSchematic(text);
    const bool consistent = r.ok ? r.error.empty() : !r.error.empty() && r.schematic == qrn::Schematic{};
    if (!consistent)
        std::abort();
    return 0;
}
