// The audio-thread scenario of the engine tests, with every `process` call inside a
// RealtimeSanitizer real-time section: any allocation, free, lock or other blocking call in it
// aborts the program with a report. The death tests prove that the sanitizer is really active,
// so the scenario cannot pass because nothing was checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "sim/engine.h"
#include "tests/rtsan/realtime_section.h"
#include "tests/sim/engine_scenario.h"

namespace {

using qrn_test::RealtimeSection;
class EngineRtsan : public qrn_test::RealtimeSanitized {};

TEST_F(EngineRtsan, CatchesAnAllocationInARealtimeSection)
{
    EXPECT_DEATH(qrn_test::allocateInARealtimeSection(), qrn_test::kViolation);
}

TEST_F(EngineRtsan, CatchesALockInARealtimeSection)
{
    EXPECT_DEATH(qrn_test::lockInARealtimeSection(), qrn_test::kViolation);
}

TEST_F(EngineRtsan, AllocationOutsideARealtimeSectionIsAllowed)
{
    auto* v = new std::vector<double>(100);
    EXPECT_EQ(v->size(), 100u);
    delete v;
}

TEST_F(EngineRtsan, ProcessStaysRealtimeSafe)
{
    for (double rate : {44100.0, 96000.0, 192000.0}) {
        for (int channels : {1, 2}) {
            qrn::QuarnelEngine engine;
            engine.prepare(rate, channels);
            int calls = 0;
            qrn::testing::runAudioScenario(engine, channels, [&](auto&& process) {
                RealtimeSection section;
                process();
                ++calls;
            });
            EXPECT_GT(calls, 60) << rate << " Hz, " << channels << " channels";
            EXPECT_NE(engine.view().incoming(), nullptr);
        }
    }
}

}  // namespace
