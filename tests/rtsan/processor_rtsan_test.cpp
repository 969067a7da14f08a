// The processor's threaded scenario with every block call inside a RealtimeSanitizer real-time
// section: an allocation, free, lock or other blocking call in the block routine aborts with a
// report. The death tests prove that the sanitizer is active in this program, JUCE linked.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "tests/plugin/processor_scenario.h"

extern "C" {
void __rtsan_init();
void __rtsan_realtime_enter();
void __rtsan_realtime_exit();
}

namespace {

struct RealtimeSection {
    RealtimeSection() { __rtsan_realtime_enter(); }
    ~RealtimeSection() { __rtsan_realtime_exit(); }
};

class ProcessorRtsan : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        __rtsan_init();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(ProcessorRtsan, CatchesAnAllocationInARealtimeSection)
{
    EXPECT_DEATH(
        {
            RealtimeSection section;
            auto* v = new std::vector<double>(100);
            delete v;
        },
        "Real-time violation");
}

TEST_F(ProcessorRtsan, CatchesALockInARealtimeSection)
{
    std::mutex m;
    EXPECT_DEATH(
        {
            RealtimeSection section;
            std::lock_guard<std::mutex> lock(m);
        },
        "Real-time violation");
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
