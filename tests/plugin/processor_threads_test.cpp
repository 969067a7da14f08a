// The block routine in real time never allocates, frees or locks, whatever the message thread
// does meanwhile. Every global allocation function and pthread_mutex_lock are replaced here by
// counting versions; the counters only move while the audio thread is inside a block call. The
// same scenario runs under ThreadSanitizer (the suite's name matches 'Threads').

#include "tests/plugin/processor_scenario.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

thread_local bool watching = false;
std::atomic<int> allocations{0};
std::atomic<int> frees{0};
std::atomic<int> locks{0};

void* countedAllocate(std::size_t size, std::size_t alignment)
{
    if (watching) ++allocations;
    if (size == 0) size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void countedFree(void* p)
{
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
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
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

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (watching) ++locks;
    if (realLock == nullptr) realLock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return realLock(mutex);
}

namespace {

struct Watch {
    Watch() { watching = true; }
    ~Watch() { watching = false; }
};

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
