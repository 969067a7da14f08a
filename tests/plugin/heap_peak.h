#pragma once

// The heap's peak over a stretch of a test, every allocation of the process counted (operator new,
// and malloc itself, which the framework's memory blocks call): this program's malloc family
// replaces the C library's (as the C library allows) and forwards to it. While a measurement is
// armed, an allocation that would take the live heap beyond its cap fails instead (and counts in
// the peak as asked), so that a reader that allocates on trust fails its test rather than take the
// machine's memory.
//
// Include in exactly one source of a test program.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace qrn_test {

struct HeapCounters {
    std::atomic<std::int64_t> live{0};
    std::atomic<std::int64_t> peak{0};
    std::atomic<std::int64_t> cap{0};  // 0: none
};

inline HeapCounters& heapCounters()
{
    static HeapCounters counters;  // constant-initialised: ready before any allocation
    return counters;
}

inline void heapPeakAt(std::int64_t now)
{
    auto& c = heapCounters();
    std::int64_t seen = c.peak.load(std::memory_order_relaxed);
    while (now > seen && !c.peak.compare_exchange_weak(seen, now)) {}
}

// An allocation refused for the cap still counts in the peak: what was asked is what the code
// under test would have taken.
inline bool heapTake(std::size_t bytes)
{
    auto& c = heapCounters();
    const std::int64_t cap = c.cap.load(std::memory_order_relaxed);
    const std::int64_t wanted = c.live.load(std::memory_order_relaxed) + std::int64_t(bytes);
    if (cap > 0 && wanted > cap) {
        heapPeakAt(wanted);
        return false;
    }
    return true;
}

inline void* heapCounted(void* p)
{
    if (p == nullptr)
        return p;
    const auto bytes = std::int64_t(malloc_usable_size(p));
    heapPeakAt(heapCounters().live.fetch_add(bytes) + bytes);
    return p;
}

inline void heapReleased(void* p)
{
    if (p != nullptr)
        heapCounters().live.fetch_sub(std::int64_t(malloc_usable_size(p)));
}

// The heap's growth over a scope: its peak above what was live when it began. Allocations that
// would take it beyond `cap` bytes above that fail while it lasts.
class HeapPeak {
public:
    explicit HeapPeak(std::int64_t capBytes) : start(heapCounters().live.load())
    {
        heapCounters().peak.store(start);
        heapCounters().cap.store(start + capBytes);
    }
    ~HeapPeak() { heapCounters().cap.store(0); }
    std::int64_t growth() const { return heapCounters().peak.load() - start; }

private:
    std::int64_t start;
};

}  // namespace qrn_test

extern "C" {
void* malloc(std::size_t size)
{
    return qrn_test::heapTake(size) ? qrn_test::heapCounted(__libc_malloc(size)) : nullptr;
}
void* calloc(std::size_t count, std::size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return qrn_test::heapTake(count * size) ? qrn_test::heapCounted(__libc_calloc(count, size)) : nullptr;
}
void* realloc(void* p, std::size_t size)
{
    if (!qrn_test::heapTake(size))
        return nullptr;
    const std::int64_t before = p != nullptr ? std::int64_t(malloc_usable_size(p)) : 0;
    void* moved = __libc_realloc(p, size);
    if (moved == nullptr && size != 0)
        return nullptr;
    qrn_test::heapCounters().live.fetch_sub(before);
    return qrn_test::heapCounted(moved);
}
void free(void* p)
{
    qrn_test::heapReleased(p);
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    return qrn_test::heapTake(size) ? qrn_test::heapCounted(__libc_memalign(alignment, size)) : nullptr;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* p = memalign(alignment, size);
    if (p == nullptr)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
