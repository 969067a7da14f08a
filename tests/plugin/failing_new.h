#pragma once

// Allocations through operator new refused on one thread from the Nth on, as they are once memory
// has run out: the C++ allocations (the standard containers, the JSON library's, the framework's
// strings and elements) then throw std::bad_alloc, whoever makes them. The framework's own arrays
// take malloc and write through the null it would give: a failure there is out of the plug-in's
// hands, and malloc is left alone.
//
// This program's operator new and delete, every form of them, replace the C++ library's and go to
// malloc and free. Include in exactly one source of a test program.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qrn_test {

struct FailingNew {
    bool armed = false;
    std::int64_t allowed = 0;  // allocations still granted while armed
    std::int64_t refused = 0;
    bool once = false;  // only the first allocation after the allowed ones is refused
};

// Constant-initialised, of this thread only: the other threads of the process allocate as ever.
inline thread_local FailingNew failingNew;

// While it lasts, the `allowed` first allocations of this thread through operator new succeed and
// every later one fails.
class NewFailsFrom {
public:
    explicit NewFailsFrom(std::int64_t allowed) { failingNew = {true, allowed, 0, false}; }
    ~NewFailsFrom() { failingNew.armed = false; }
    std::int64_t refused() const { return failingNew.refused; }
    NewFailsFrom(const NewFailsFrom&) = delete;
    NewFailsFrom& operator=(const NewFailsFrom&) = delete;
};

// While it lasts, the allocation after the `allowed` first ones of this thread fails, and only it:
// memory that ran out for one large request and is there again for the next.
class NewFailsOnceAfter {
public:
    explicit NewFailsOnceAfter(std::int64_t allowed) { failingNew = {true, allowed, 0, true}; }
    ~NewFailsOnceAfter() { failingNew.armed = false; }
    std::int64_t refused() const { return failingNew.refused; }
    NewFailsOnceAfter(const NewFailsOnceAfter&) = delete;
    NewFailsOnceAfter& operator=(const NewFailsOnceAfter&) = delete;
};

inline bool newGranted()
{
    auto& f = failingNew;
    if (!f.armed)
        return true;
    if (f.allowed > 0) {
        --f.allowed;
        return true;
    }
    if (f.once && f.refused > 0)
        return true;
    ++f.refused;
    return false;
}

inline void* newOrNull(std::size_t size, std::size_t alignment)
{
    if (!newGranted())
        return nullptr;
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return ::posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

inline void* newOrThrow(std::size_t size, std::size_t alignment)
{
    void* p = newOrNull(size, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace qrn_test

void* operator new(std::size_t size) { return qrn_test::newOrThrow(size, 0); }
void* operator new[](std::size_t size) { return qrn_test::newOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return qrn_test::newOrNull(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return qrn_test::newOrNull(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return qrn_test::newOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return qrn_test::newOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return qrn_test::newOrNull(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return qrn_test::newOrNull(size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
