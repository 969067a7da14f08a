// The audio thread may not allocate, free or lock. Every global allocation function and
// pthread_mutex_lock is replaced here by a counting version; the counters only move while the
// calling thread is inside a watched `process` call.

#include "sim/engine.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#include "tests/sim/engine_scenario.h"

namespace {

thread_local bool watching = false;
std::atomic<int> allocations{0};
std::atomic<int> frees{0};
std::atomic<int> locks{0};

void* countedAllocate(std::size_t size, std::size_t alignment) {
    if (watching) ++allocations;
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void countedFree(void* p) {
    if (watching && p != nullptr) ++frees;
    std::free(p);
}

using LockFunction = int (*)(pthread_mutex_t*);
LockFunction realLock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));

}  // namespace

void* operator new(std::size_t size) { return countedAllocate(size, 0); }
void* operator new[](std::size_t size) { return countedAllocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAllocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAllocate(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    if (watching) ++locks;
    if (realLock == nullptr) realLock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return realLock(mutex);
}

namespace {

using qrn::QuarnelEngine;
namespace circuits = qrn::testing;

struct Watch {
    Watch() { watching = true; }
    ~Watch() { watching = false; }
};

TEST(EngineRealtime, CountersSeeAnAllocationAndALock) {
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

TEST(EngineRealtime, ProcessNeitherAllocatesFreesNorLocks) {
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
            EXPECT_NE(engine.incoming.load(), nullptr);  // held back by the full retire slots
            EXPECT_EQ(allocations.load(), 0) << rate << " Hz, " << channels << " channels";
            EXPECT_EQ(frees.load(), 0) << rate << " Hz, " << channels << " channels";
            EXPECT_EQ(locks.load(), 0) << rate << " Hz, " << channels << " channels";
        }
    }
}

}  // namespace
