#pragma once

// The RealtimeSanitizer runtime linked whole-archive into a g++ program: g++ has no
// [[clang::nonblocking]], so the tests bracket audio work with the runtime's enter/exit calls.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

extern "C" {
void __rtsan_init();
void __rtsan_realtime_enter();
void __rtsan_realtime_exit();
}

namespace qrn_test {

struct RealtimeSection {
    RealtimeSection() { __rtsan_realtime_enter(); }
    ~RealtimeSection() { __rtsan_realtime_exit(); }
};

// Death tests fork: the runtime must be initialised first, and the style must survive threads.
class RealtimeSanitized : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        __rtsan_init();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// What the sanitizer must stop: the death tests built on these prove it is active in the program,
// so a scenario cannot pass because nothing was checked.
inline void allocateInARealtimeSection()
{
    RealtimeSection section;
    auto* v = new std::vector<double>(100);
    delete v;
}

inline void lockInARealtimeSection()
{
    static std::mutex m;
    RealtimeSection section;
    std::lock_guard<std::mutex> lock(m);
}

inline constexpr const char* kViolation = "Real-time violation";

}  // namespace qrn_test
