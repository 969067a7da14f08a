#pragma once

// What the fuzz targets through the processor itself share (processor_fuzz_fixture.cpp): a new
// instance of the plug-in with the seven built-in circuits, given outside bytes through one of
// its doors, then saved by getStateInformation as a host saves its project. The save after it
// must be:
// - something: a host stores what it is given, and an empty state loses the user's work at the
//   next load;
// - bounded by what was read: at most twice the bytes read plus what a fresh instance saves
//   (beyond it, what came in was expanded, as a list of empty entries written back whole);
// - settled: read by a new instance, and by the instance that saved it, it saves the same bytes.
// A check that fails says which on stderr before it aborts, so that the fuzzer's log tells a grown
// save from one that does not settle.
//
// Only this much is declared here: the targets' own sources stay free of the framework's headers,
// which the fixture's source parses once for both.

#include <cstddef>
#include <cstdint>

namespace qrn::fuzz {

// The host state's door: `state` (the framework's wrapper around the XML) read by
// setStateInformation.
void checkSaveAfterStateRead(const std::uint8_t* state, std::size_t size);

// The editor's "open project" (QuarnelProcessor::openProjectFile) on a file holding `file`; a file
// it refuses must say why.
void checkSaveAfterProjectOpen(const std::uint8_t* file, std::size_t size);

}  // namespace qrn::fuzz
