#pragma once

// The source-and-load presets that the top bar offers and names: five usual situations of a
// passive equaliser between a source impedance and a load.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qrn {

struct SourceLoadPreset {
    const char* key;   // interface text key
    const char* name;  // French name
    double source;     // ohm
    double load;       // ohm; +infinity for no load
};

inline constexpr std::array<SourceLoadPreset, 5> kSourceLoadPresets{{
    {"preset.activeKit", "Kit actif", 0.0, 1e6},
    {"preset.ideal", "Idéal", 0.0, std::numeric_limits<double>::infinity()},
    {"preset.modernLine", "Ligne moderne", 100.0, 10000.0},
    {"preset.vintage600", "600 Ω d'époque", 600.0, 600.0},
    {"preset.instrument", "Vers une entrée instrument", 100.0, 1e6},
}};

// A source and a load match a preset when each lies within a millionth of the preset's (at least
// within 1e-6 ohm); an infinite load matches only the infinite load and a source that is not
// finite matches nothing.
inline bool matchesPreset(const SourceLoadPreset& preset, double source, double load)
{
    const auto near = [](double value, double target) {
        return std::abs(value - target) <= 1e-6 * std::max(std::abs(target), 1.0);
    };
    if (!std::isfinite(source) || !near(source, preset.source))
        return false;
    if (!std::isfinite(load) || !std::isfinite(preset.load))
        return std::isinf(load) && std::isinf(preset.load) && load > 0;
    return near(load, preset.load);
}

// Index of the first matching preset, -1 when none matches.
inline int matchingPreset(double source, double load)
{
    for (std::size_t i = 0; i < kSourceLoadPresets.size(); ++i)
        if (matchesPreset(kSourceLoadPresets[i], source, load))
            return int(i);
    return -1;
}

}  // namespace qrn
