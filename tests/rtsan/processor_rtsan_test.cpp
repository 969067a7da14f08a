// The processor's threaded scenario with every block call inside a RealtimeSanitizer real-time
// section: an allocation, free, lock or other blocking call in the block routine aborts with a
// report. The death tests prove that the sanitizer is active in this program, JUCE linked.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "tests/plugin/processor_scenario.h"
#include "tests/rtsan/realtime_section.h"

namespace {

using qrn_test::RealtimeSection;
class ProcessorRtsan : public qrn_test::RealtimeSanitized {};

TEST_F(ProcessorRtsan, CatchesAnAllocationInARealtimeSection)
{
    EXPECT_DEATH(qrn_test::allocateInARealtimeSection(), qrn_test::kViolation);
}

TEST_F(ProcessorRtsan, CatchesALockInARealtimeSection)
{
    EXPECT_DEATH(qrn_test::lockInARealtimeSection(), qrn_test::kViolation);
}

TEST_F(ProcessorRtsan, BlockRoutineStaysRealtimeSafeWhileTheMessageThreadWorks)
{
    auto p = qrn_test::kitProcessor();
    int blocks = 0;
    const int ticks = qrn_test::runThreadedScenario(*p, 3000, [&](auto&& block) {
        RealtimeSection section;
        block();
        ++blocks;
    });
    EXPECT_EQ(blocks, 3000);
    EXPECT_GT(ticks, 20);
    EXPECT_GT(p->builtCounter.load(), 0);
}

}  // namespace
