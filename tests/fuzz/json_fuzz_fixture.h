#pragma once

// The circuit that the setup, memory, session and project fuzz targets read against: one part of
// every kind, linked switches, openable wires and a designator longer than a user may type. Read
// once; a fixture that fails to read is a broken target, not a finding.

#include <cstdlib>
#include <string>
#include <utility>

#include "core/description_reader.h"
#include "tests/core/bench_description.h"

namespace qrn::fuzz {

using fixtures::kBenchDescription;

inline const Schematic& bench()
{
    static const Schematic schematic = [] {
        LoadResult r = loadSchematic(kBenchDescription);
        if (!r.ok)
            std::abort();
        return std::move(r.schematic);
    }();
    return schematic;
}

inline const Schematic* resolve(const std::string& id) { return id == "bench" ? &bench() : nullptr; }

}  // namespace qrn::fuzz
