// The block routine in real time never allocates, frees or locks, whatever the message thread
// does meanwhile (counted while the audio thread is inside a block call). The same scenario runs
// under ThreadSanitizer (the suite's name matches 'Threads').

#include "tests/plugin/processor_scenario.h"

#include "tests/audio_thread_counters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

TEST(ProcessorThreads, CountersSeeAnAllocationAndALock)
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

TEST(ProcessorThreads, BlockRoutineNeitherAllocatesFreesNorLocksWhileTheMessageThreadWorks)
{
    auto p = qrn_test::kitProcessor();
    allocations = 0;
    frees = 0;
    locks = 0;
    int blocks = 0;
    const int ticks = qrn_test::runThreadedScenario(*p, 4000, [&](auto&& block) {
        Watch watch;
        block();
        ++blocks;
    });
    EXPECT_EQ(blocks, 4000);
    EXPECT_GT(ticks, 20) << "the message thread must have worked during the blocks";
    EXPECT_GT(p->builtCounter.load(), 0) << "structures were built and handed over meanwhile";
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(frees.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

}  // namespace
