// The host state through the processor itself: a new instance of the plug-in (the seven built-in
// circuits) given any bytes by setStateInformation, then saved by getStateInformation. The save is
// never empty, holds at most twice what was read plus what a fresh instance saves, and is settled
// (processor_fuzz_fixture.h).
//
// Input: the state's bytes; an input that does not start with the framework's wrapper magic is
// taken as the XML text and wrapped, so that the fuzzer reaches the XML without having to find the
// header. The bound counts the wrapped bytes, what the host handed over.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "processor_fuzz_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= 4 && std::memcmp(data, "VC2!", 4) == 0) {
        qrn::fuzz::checkSaveAfterStateRead(data, size);
        return 0;
    }
    // The wrapper: the magic, the text's length (both little-endian), the text and its zero.
    std::vector<std::uint8_t> state{'V', 'C', '2', '!'};
    for (int shift = 0; shift < 32; shift += 8) state.push_back(std::uint8_t(std::uint32_t(size) >> shift));
    state.insert(state.end(), data, data + size);
    state.push_back(0);
    qrn::fuzz::checkSaveAfterStateRead(state.data(), state.size());
    return 0;
}
