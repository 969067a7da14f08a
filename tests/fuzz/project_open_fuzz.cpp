// A project file through the editor's "open project" (QuarnelProcessor::openProjectFile: the file
// read, its circuit found among the seven built-in ones, its memory and title block read and
// opened) on a new instance of the plug-in, then the next state the host saves. A file refused
// says why; the save after it, opened or not, is never empty, holds at most twice the file plus
// what a fresh instance saves, and is settled (processor_fuzz_fixture.h).
//
// Input: the file's bytes.

#include <cstddef>
#include <cstdint>

#include "processor_fuzz_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qrn::fuzz::checkSaveAfterProjectOpen(data, size);
    return 0;
}
