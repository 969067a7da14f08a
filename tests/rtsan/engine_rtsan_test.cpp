// The audio-thread scenario of the engine tests, with every `process` call inside a
// RealtimeSanitizer real-time section: any allocation, free, lock or other blocking call in it
// aborts the program with a report. The death tests prove that the sanitizer is really active,
// so the scenario cannot pass because nothing was checked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "sim/engine.h"
#include "tests/sim/engine_scenario.h"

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

class EngineRtsan : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        __rtsan_init();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(EngineRtsan, CatchesAnAllocationInARealtimeSection) {
    EXPECT_DEATH(
        {
            RealtimeSection section;
            auto* v = new std::vector<double>(100);
            delete v;
        },
        "Real-time violation");
}

TEST_F(EngineRtsan, CatchesALockInARealtimeSection) {
    std::mutex m;
    EXPECT_DEATH(
        {
            RealtimeSection section;
            std::lock_guard<std::mutex> lock(m);
        },
        "Real-time violation");
}

TEST_F(EngineRtsan, AllocationOutsideARealtimeSectionIsAllowed) {
    auto* v = new std::vector<double>(100);
    EXPECT_EQ(v->size(), 100u);
    delete v;
}

TEST_F(EngineRtsan, ProcessStaysRealtimeSafe) {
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
            EXPECT_NE(engine.incoming.load(), nullptr);
        }
    }
}

}  // namespace
