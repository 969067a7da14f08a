// Hand-over under contention: one thread submits as fast as it can, one plays the audio thread,
// one collects. Run under ThreadSanitizer (a data race fails the test) and AddressSanitizer (a
// double free or a leak fails it); the structure counts below check "freed exactly once" in any
// build.

#include "sim/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "tests/sim/engine_circuits.h"

namespace {

// Structures are counted by their size while a participating thread allocates or frees.
thread_local bool counting = false;
std::atomic<long> structuresMade{0};
std::atomic<long> structuresFreed{0};

void* allocate(std::size_t size)
{
    if (counting && size == sizeof(qrn::Structure))
        ++structuresMade;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void release(void* p, std::size_t size)
{
    if (counting && p != nullptr && size == sizeof(qrn::Structure))
        ++structuresFreed;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t size) noexcept { release(p, size); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using qrn::QuarnelEngine;
namespace circuits = qrn::testing;

TEST(EngineHandoverThreads, SubmitProcessAndCollectConcurrently)
{
    // The three threads start together, and the submitter goes on until the other two have
    // really run beside it: a submitter that finished before the audio thread started would
    // prove nothing about the hand-over.
    constexpr long kStructures = 3000;
    constexpr long kBlocks = 200;
    constexpr long kRounds = 200;
    std::atomic<bool> go{false};
    std::atomic<bool> submitting{true};
    std::atomic<long> collectedRounds{0};
    std::atomic<long> blocks{0};
    long submitted = 0;
    {
        QuarnelEngine engine;
        // Counted from here: `prepare` makes and frees filters of its own, whose memory may
        // happen to have a structure's size.
        engine.prepare(48000.0, 2);
        counting = true;

        std::thread submitter([&] {
            counting = true;
            while (!go.load()) std::this_thread::yield();
            for (long i = 0; i < kStructures || blocks.load() < kBlocks || collectedRounds.load() < kRounds; ++i) {
                switch (i % 4) {
                case 0: engine.submit(circuits::rcLowPass()); break;
                case 1: engine.submit(circuits::rlcBandPass()); break;
                case 2: engine.submit(circuits::failed({int(i % 3), 0, 0, 0, 0})); break;
                default: engine.submit(circuits::ladder(4)); break;
                }
                ++submitted;
                (void)engine.latestPositions();
            }
            submitting = false;
        });
        std::thread collector([&] {
            counting = true;
            while (!go.load()) std::this_thread::yield();
            while (submitting.load()) {
                engine.collectRetired();
                ++collectedRounds;
                std::this_thread::yield();
            }
        });
        std::thread audio([&] {
            std::vector<float> left(64, 0.1f);
            std::vector<float> right(64, -0.1f);
            float* data[] = {left.data(), right.data()};
            while (!go.load()) std::this_thread::yield();
            while (submitting.load()) {
                engine.setKnobTarget(0, double(blocks.load() % 10) * 0.1);
                engine.process(data, 2, 64);
                ++blocks;
            }
        });
        go = true;
        submitter.join();
        collector.join();
        audio.join();
        EXPECT_GE(blocks.load(), kBlocks);
        EXPECT_GE(collectedRounds.load(), kRounds);
        // The engine's destructor frees what is left: waiting, current and retired.
    }
    counting = false;
    EXPECT_GE(submitted, kStructures);
    EXPECT_EQ(structuresMade.load(), submitted);
    EXPECT_EQ(structuresFreed.load(), submitted);
}

}  // namespace
