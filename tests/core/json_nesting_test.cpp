// The nesting check that runs before the JSON library sees a text from outside. Through the
// readers its faults hide: the library stops at the first stray bracket and refuses the text
// anyway. Here the scanner answers on its own, on texts that need not be JSON at all.

#include "core/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NestingCase {
    const char* what;
    std::string text;
    int limit;
    bool deeper;
};

std::string repeated(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(JsonNesting, DepthCountsOnlyOpenBracketsOutsideStrings)
{
    const NestingCase cases[] = {
        {"empty text", "", 0, false},
        {"a scalar at limit 0", "12", 0, false},
        {"one array at limit 0", "[]", 0, true},
        {"exactly the limit", R"({"a":[{"b":[1]}]})", 4, false},
        {"one more than the limit", R"({"a":[{"b":[[1]]}]})", 4, true},
        {"brackets and braces alike at the limit", repeated("[{", 32) + repeated("}]", 32), 64, false},
        {"brackets and braces alike past the limit", repeated("[{", 32) + "[" + repeated("}]", 32), 64, true},
        {"siblings close what they open", repeated("[[]]", 100), 2, false},
        {"a deep part after shallow siblings", "[[],[],[[[]]]]", 3, true},
        // A closing bracket with nothing open must not lend depth to what follows.
        {"stray closings before a deep part", "]]]]}}" + repeated("[", 4), 3, true},
        {"stray closings between deep parts", "[[]]]]]][[[", 2, true},
        {"stray closings, then exactly the limit", "}}}}[[[]]]", 3, false},
        // Brackets inside strings are text, escaped quotes do not end the string.
        {"brackets in a string", R"(["[[[[{{{{"])", 1, false},
        {"escaped quote before brackets", R"(["a\"[[[[{{{{"])", 1, false},
        {"escaped backslash ends the string", R"(["a\\"[[[[]]]]])", 1, true},
        {"escaped backslash, then a quoted bracket", R"(["\\\\", "\\\"[[[["])", 1, false},
        {"string key holding brackets", R"({"[[[[": {"}}}}]]]]": [1]}})", 3, false},
        {"closing brackets in a string do not lower", R"([["]]]]]]"[[[]]]])", 4, true},
    };
    for (const NestingCase& c : cases) {
        EXPECT_EQ(qrn::jsonNestsDeeperThan(c.text, c.limit), c.deeper) << c.what << ": " << c.text;
    }
}

}  // namespace
