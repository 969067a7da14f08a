#pragma once

// The small circuit of tests/core/bench_description.h, read, and the same circuit under another id.

#include <gtest/gtest.h>

#include <string>

#include "core/description_reader.h"
#include "tests/core/bench_description.h"

namespace qrn::fixtures {

// The same circuit under another id, for texts that belong to a different description.
inline std::string otherDescriptionText()
{
    std::string text = kBenchDescription;
    text.replace(text.find("\"bench\""), 7, "\"other\"");
    return text;
}

inline Schematic load(const std::string& text)
{
    LoadResult r = loadSchematic(text);
    EXPECT_TRUE(r.ok) << r.error;
    return r.schematic;
}

inline const Schematic& bench()
{
    static const Schematic s = load(kBenchDescription);
    return s;
}

inline const Schematic& other()
{
    static const Schematic s = load(otherDescriptionText());
    return s;
}

}  // namespace qrn::fixtures
