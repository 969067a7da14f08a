// The processor's threaded scenario with every block call inside a RealtimeSanitizer real-time
// section: an allocation, free, lock or other blocking call in the block routine aborts with a
// report. Covered: knobs, switches, gain and bypass moving, the audio preview, memory and circuit
// switches, edits with undo and redo, language changes, a host thread saving and restoring good
// and damaged states, mono and stereo, a sample-rate change, and real time after an offline
// render. The death tests prove that the sanitizer is active in this program, JUCE linked.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "tests/plugin/processor_scenario.h"
#include "tests/rtsan/realtime_section.h"

namespace {

using qrn_test::RealtimeSection;
using qrn_test::Scenario;
class ProcessorRtsan : public qrn_test::RealtimeSanitized {};

TEST_F(ProcessorRtsan, CatchesAnAllocationInARealtimeSection)
{
    EXPECT_DEATH(qrn_test::allocateInARealtimeSection(), qrn_test::kViolation);
}

TEST_F(ProcessorRtsan, CatchesALockInARealtimeSection)
{
    EXPECT_DEATH(qrn_test::lockInARealtimeSection(), qrn_test::kViolation);
}

void runSanitized(QuarnelProcessor& p, const Scenario& s, const char* what)
{
    SCOPED_TRACE(what);
    int blocks = 0;
    const int builtBefore = p.view().builtCounter();
    const int ticks = qrn_test::runThreadedScenario(p, s, [&](auto&& block) {
        RealtimeSection section;
        block();
        ++blocks;
    });
    EXPECT_EQ(blocks, s.blocks);
    EXPECT_GE(ticks, 32) << "every step of the session ran at least twice during the blocks";
    EXPECT_GT(p.view().builtCounter(), builtBefore);
}

TEST_F(ProcessorRtsan, BlockRoutineStaysRealtimeSafeWhileMessageAndHostThreadsWork)
{
    auto p = qrn_test::kitProcessor();
    runSanitized(*p, Scenario{.blocks = 3000}, "stereo at 48 kHz");
    runSanitized(*p, Scenario{.blocks = 2000, .sampleRate = 44100.0, .channels = 1}, "mono at 44.1 kHz");
    runSanitized(*p, Scenario{.blocks = 2000, .sampleRate = 96000.0}, "stereo at 96 kHz");
}

TEST_F(ProcessorRtsan, RealTimeAfterAnOfflineRenderStaysRealtimeSafe)
{
    auto p = qrn_test::kitProcessor();
    p->setNonRealtime(true);
    // Offline the block routine may build and free: outside any real-time section.
    qrn_test::runThreadedScenario(*p, Scenario{.blocks = 1500, .hostThread = false, .timer = false},
                                  [](auto&& block) { block(); });
    p->setNonRealtime(false);
    runSanitized(*p, Scenario{.blocks = 2000}, "real time after the render");
}

}  // namespace
