// The block routine in real time never allocates, frees or locks, whatever the message thread and
// a host thread do meanwhile (counted while the audio thread is inside a block call): stereo and
// mono, one sample rate after another on one live processor, and real time again after an
// offline render. The same program runs under ThreadSanitizer in the test command (the suite's
// name matches 'Threads'), which checks every thread of the scenario against the others.

#include "tests/plugin/processor_scenario.h"

#include "tests/audio_thread_counters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

using qrn_test::Scenario;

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

// Runs the scenario with every block call counted; the counters must stay at zero.
void expectRealtimeSafe(QuarnelProcessor& p, const Scenario& s, const char* what)
{
    SCOPED_TRACE(what);
    allocations = 0;
    frees = 0;
    locks = 0;
    int blocks = 0;
    const int builtBefore = p.view().builtCounter();
    const int ticks = qrn_test::runThreadedScenario(p, s, [&](auto&& block) {
        Watch watch;
        block();
        ++blocks;
    });
    EXPECT_EQ(blocks, s.blocks);
    // Sixteen ticks make one round of the session's steps (preview, memory, edit, undo, redo,
    // snapshot, circuit, language): every step ran at least twice during the blocks.
    EXPECT_GE(ticks, 32) << "the message thread must have worked during the blocks";
    EXPECT_GT(p.view().builtCounter(), builtBefore) << "structures were built and handed over meanwhile";
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(frees.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

TEST(ProcessorThreads, BlockRoutineNeitherAllocatesFreesNorLocksWhileMessageAndHostThreadsWork)
{
    auto p = qrn_test::kitProcessor();
    expectRealtimeSafe(*p, Scenario{}, "stereo at 48 kHz");
    // The host stops the audio, changes layout or rate and prepares again, on the same instance.
    expectRealtimeSafe(*p, Scenario{.blocks = 3000, .sampleRate = 44100.0, .channels = 1}, "mono at 44.1 kHz");
    expectRealtimeSafe(*p, Scenario{.blocks = 3000, .sampleRate = 96000.0}, "stereo at 96 kHz");
}

// Offline the timer may never run: the block routine builds a stale circuit itself (allocating is
// allowed there), so the render hears every change; back in real time it is clean again.
TEST(ProcessorThreads, OfflineRenderBuildsItselfAndRealTimeIsCleanAfterwards)
{
    auto p = qrn_test::kitProcessor();
    p->setNonRealtime(true);
    const int builtBefore = p->view().builtCounter();
    int blocks = 0;
    qrn_test::runThreadedScenario(*p, Scenario{.blocks = 3000, .hostThread = false, .timer = false}, [&](auto&& block) {
        block();
        ++blocks;
    });
    EXPECT_EQ(blocks, 3000);
    EXPECT_GT(p->view().builtCounter(), builtBefore) << "the render built the edited circuits itself";
    // One more block with nothing changing meanwhile: it hears the last change.
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    p->processBlock(buffer, midi);
    EXPECT_FALSE(p->structureIsStale());

    p->setNonRealtime(false);
    expectRealtimeSafe(*p, Scenario{.blocks = 3000}, "real time after the render");
}

}  // namespace
