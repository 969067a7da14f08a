// Any text given to the memory reader ends in a memory or one message with the memory untouched;
// a memory it accepts writes a text that reads back to the same memory and the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/session_json.h"
#include "json_fuzz_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qrn::Schematic& schematic = qrn::fuzz::bench();
    const qrn::Montage untouched;
    qrn::Montage montage;
    std::string error;
    if (!qrn::montageFromJson(schematic, text, montage, error)) {
        if (error.empty() || !(montage == untouched))
            std::abort();
        return 0;
    }
    if (!(montage.gain >= -24.0 && montage.gain <= 48.0))
        std::abort();
    const std::string written = qrn::montageToJson(schematic, montage);
    qrn::Montage again;
    if (!qrn::montageFromJson(schematic, written, again, error) || !(again == montage) ||
        qrn::montageToJson(schematic, again) != written)
        std::abort();
    return 0;
}
