#pragma once

// Counting replacements of every global allocation function and of pthread_mutex_lock, for the
// tests proving that audio-thread code never allocates, frees or locks. The counters move only
// while the calling thread holds a `Watch`. Replacement functions may exist once per program:
// include this header in exactly one source file of a test program.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local bool watching = false;
std::atomic<int> allocations{0};
std::atomic<int> frees{0};
std::atomic<int> locks{0};

void* countedAllocate(std::size_t size, std::size_t alignment)
{
    if (watching)
        ++allocations;
    if (size == 0)
        size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void countedFree(void* p)
{
    if (watching && p != nullptr)
        ++frees;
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
    if (watching)
        ++locks;
    if (realLock == nullptr)
        realLock = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    return realLock(mutex);
}

namespace {

struct Watch {
    Watch() { watching = true; }
    ~Watch() { watching = false; }
};

}  // namespace
