// The audio thread may not allocate, free or lock: counted while the calling thread is inside a
// watched `process` call.

#include "sim/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "tests/audio_thread_counters.h"
#include "tests/sim/engine_scenario.h"

namespace {

using qrn::QuarnelEngine;
namespace circuits = qrn::testing;

TEST(EngineRealtime, CountersSeeAnAllocationAndALock)
{
    // Without this the checks below could pass because nothing is counted at all.
    const int allocationsBefore = allocations.load();
    const int freesBefore = frees.load();
    const int locksBefore = locks.load();
    {
        Watch watch;
        auto* p = new std::vector<int>(10);
        delete p;
        std::mutex m;
        m.lock();
        m.unlock();
    }
    EXPECT_GE(allocations.load() - allocationsBefore, 2);
    EXPECT_GE(frees.load() - freesBefore, 2);
    EXPECT_GE(locks.load() - locksBefore, 1);
}

TEST(EngineRealtime, ProcessNeitherAllocatesFreesNorLocks)
{
    for (double rate : {44100.0, 96000.0, 192000.0}) {
        for (int channels : {1, 2}) {
            allocations = 0;
            frees = 0;
            locks = 0;
            QuarnelEngine engine;
            engine.prepare(rate, channels);
            int calls = 0;
            circuits::runAudioScenario(engine, channels, [&](auto&& process) {
                Watch watch;
                process();
                ++calls;
            });
            EXPECT_GT(calls, 60);
            EXPECT_NE(engine.view().incoming(), nullptr);  // held back by the full retire slots
            EXPECT_EQ(allocations.load(), 0) << rate << " Hz, " << channels << " channels";
            EXPECT_EQ(frees.load(), 0) << rate << " Hz, " << channels << " channels";
            EXPECT_EQ(locks.load(), 0) << rate << " Hz, " << channels << " channels";
        }
    }
}

}  // namespace
