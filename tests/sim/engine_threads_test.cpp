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

void* allocate(std::size_t size) {
    if (counting && size == sizeof(qrn::Structure)) ++structuresMade;
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void release(void* p, std::size_t size) {
    if (counting && p != nullptr && size == sizeof(qrn::Structure)) ++structuresFreed;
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

TEST(EngineHandoverThreads, SubmitProcessAndCollectConcurrently) {
    constexpr long kStructures = 3000;
    std::atomic<bool> submitting{true};
    long submitted = 0;
    long collectedRounds = 0;
    long blocks = 0;
    {
        counting = true;
        QuarnelEngine engine;
        engine.prepare(48000.0, 2);

        std::thread submitter([&] {
            counting = true;
            for (long i = 0; i < kStructures; ++i) {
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
            while (submitting.load()) {
                engine.potTargets[0].store((blocks % 10) * 0.1);
                engine.process(data, 2, 64);
                ++blocks;
            }
        });
        submitter.join();
        collector.join();
        audio.join();
        EXPECT_GT(blocks, 0);
        EXPECT_GT(collectedRounds, 0);
        // The engine's destructor frees what is left: waiting, current and retired.
    }
    counting = false;
    EXPECT_EQ(submitted, kStructures);
    EXPECT_EQ(structuresMade.load(), kStructures);
    EXPECT_EQ(structuresFreed.load(), kStructures);
}

}  // namespace
