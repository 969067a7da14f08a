// Any text given to the setup reader ends in a setup or one message with the setup untouched, never
// a crash, a hang, a leak or an escaping exception; a setup it accepts writes a text that reads back
// to the same setup and writes the same bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/setup_json.h"
#include "json_fuzz_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qrn::Schematic& schematic = qrn::fuzz::bench();
    const qrn::Setup untouched;
    qrn::Setup setup;
    std::string error;
    if (!qrn::setupFromJson(schematic, text, setup, error)) {
        if (error.empty() || !(setup == untouched))
            std::abort();
        return 0;
    }
    const std::string written = qrn::setupToJson(schematic, setup);
    qrn::Setup again;
    if (!qrn::setupFromJson(schematic, written, again, error) || !(again == setup) ||
        qrn::setupToJson(schematic, again) != written)
        std::abort();
    return 0;
}
