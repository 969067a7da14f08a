// How far the sound strays from the drawn curve: for each built-in circuit, at 44.1, 48 and
// 96 kHz, the largest |engine - analogue| level difference in each octave band, first at the
// circuits' defaults, then over a sweep of every switch position with each knob at its default
// and at either end. Prints Markdown tables (the README's figures come from here).
//
//   build/tests/sound_vs_curve [resources folder]

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/schematic.h"
#include "core/series.h"
#include "core/setup.h"
#include "sim/curve.h"
#include "tests/sim/sound_measure.h"

namespace {

namespace t = qrn::testing;
using t::kBuiltins;
using t::Variant;

// The position of a rate here is its row in Table::band, and printTable labels the rows from this
// same array.
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
// The frequency list is flat, one band after another with this many entries each, so main finds
// the band by division. It must be at least 2, because bandFrequencies divides by perBand - 1.
constexpr int kPerBand = 16;

// The defaults, then every switch position, each with the knobs at their defaults and with one
// knob at 0 or at 1.
std::vector<Variant> sweep(const qrn::Schematic& s)
{
    const qrn::Setup base = qrn::defaultSetup(s);
    std::vector<Variant> switched{{base, "defaults"}};
    for (const qrn::Control& c : s.controls) {
        if (!c.isSwitch)
            continue;
        // Positions count from 1. One switch moves at a time while the others keep their defaults,
        // so combinations of two moved switches are not covered.
        for (int p = 1; p <= c.positionCount; ++p) {
            Variant v{base, c.parameter + "=" + std::to_string(p)};
            v.setup.switches[std::size_t(c.slot)] = p;
            switched.push_back(v);
        }
    }
    std::vector<Variant> out;
    // With P switch positions in total and K knobs this gives (1 + P) * (1 + 2K) variants: one
    // switch of three positions and two knobs make 4 * 5 = 20.
    for (const Variant& v : switched) {
        out.push_back(v);
        for (const qrn::Control& c : s.controls) {
            if (c.isSwitch)
                continue;
            for (double end : {0.0, 1.0}) {
                Variant k = v;
                k.setup.knobs[std::size_t(c.slot)] = end;
                // The "defaults" prefix is dropped once a knob moves, so that only the untouched
                // setup carries exactly that name; main picks the variants for its first table by
                // comparing with it.
                k.name = (v.name == "defaults" ? "" : v.name + " ") + c.parameter + (end == 0.0 ? "=0" : "=1");
                out.push_back(k);
            }
        }
    }
    return out;
}

// The start value of -1 lies below every absolute difference, so even a difference of exactly 0 dB
// records its circuit and frequency.
struct Worst {
    double diff = -1.0;
    std::string where;  // circuit and setting
    double frequency = 0.0;
    double engine = 0.0;
    double analog = 0.0;
};

struct Table {
    Worst band[std::size(kRates)][t::kOctaveBandCount];
};

// Prints the Markdown table at two decimals, then where each figure arose at three, with both
// levels so the sign of the difference can be seen.
void printTable(const char* title, const Table& table)
{
    std::printf("\n%s\n\n| rate |", title);
    for (const auto& b : t::kOctaveBands) std::printf(" %s |", b.name);
    std::printf("\n| --- |");
    for (int i = 0; i < t::kOctaveBandCount; ++i) std::printf(" ---: |");
    std::printf("\n");
    for (std::size_t r = 0; r < std::size(kRates); ++r) {
        std::printf("| %g kHz |", kRates[r] / 1000.0);
        for (int i = 0; i < t::kOctaveBandCount; ++i) std::printf(" %.2f |", table.band[r][i].diff);
        std::printf("\n");
    }
    std::printf("\nWorst of each band (circuit, setting, frequency: engine / analogue dB):\n");
    for (std::size_t r = 0; r < std::size(kRates); ++r) {
        std::printf("%g kHz:\n", kRates[r] / 1000.0);
        for (int i = 0; i < t::kOctaveBandCount; ++i) {
            const Worst& w = table.band[r][i];
            std::printf("  %5s  %.3f dB  %s, %.0f Hz: %.2f / %.2f\n", t::kOctaveBands[i].name, w.diff, w.where.c_str(),
                        w.frequency, w.engine, w.analog);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : std::string(QRN_SOURCE_DIR) + "/resources";
    std::vector<double> frequencies;
    // Ten bands of 16 give 160 frequencies. Both edges are included, so the edge between two
    // neighbouring bands, such as 1414 Hz, is measured once for each.
    for (const auto& band : t::kOctaveBands)
        for (double f : t::bandFrequencies(band, kPerBand)) frequencies.push_back(f);

    Table atDefaults;
    Table swept;
    double longestTail = 0.0;
    int runs = 0;
    for (const char* name : kBuiltins) {
        const qrn::LoadResult loaded = qrn::loadSchematicFile(folder + "/" + name + ".json");
        if (!loaded.ok) {
            std::fprintf(stderr, "%s: %s\n", name, loaded.error.c_str());
            return 1;
        }
        const qrn::Schematic& s = loaded.schematic;
        for (const Variant& v : sweep(s)) {
            const qrn::Setup heard = qrn::heardSetup(s, v.setup, qrn::SeriesSet{});
            // The analogue curve has no sampling rate, so one per variant serves all three rates.
            // It gets the same heard setup as the engine, which leaves the engine's own processing
            // as the source of any difference.
            const qrn::Curve analog = qrn::curve(s, heard, frequencies);
            if (!analog.ok) {
                std::fprintf(stderr, "%s, %s: %s\n", name, v.name.c_str(), analog.error.c_str());
                return 1;
            }
            for (std::size_t r = 0; r < std::size(kRates); ++r) {
                const t::SoundLevels sound = t::engineLevels(s, heard, kRates[r], frequencies);
                if (!sound.ok) {
                    std::fprintf(stderr, "%s, %s: %s\n", name, v.name.c_str(), sound.error.c_str());
                    return 1;
                }
                ++runs;
                longestTail = std::max(longestTail, sound.tail);
                for (std::size_t k = 0; k < frequencies.size(); ++k) {
                    // Entry 35 gives 35 / 16 = 2, the 125 Hz band.
                    const int band = int(k) / kPerBand;
                    const double diff = std::fabs(sound.db[k] - analog.magnitudes[k]);
                    const Worst w{diff, std::string(name) + ", " + v.name, frequencies[k], sound.db[k],
                                  analog.magnitudes[k]};
                    if (v.name == "defaults" && diff > atDefaults.band[r][band].diff)
                        atDefaults.band[r][band] = w;
                    // The default variant is entered here too, so no cell of the swept table can
                    // be smaller than its counterpart at the defaults.
                    if (diff > swept.band[r][band].diff)
                        swept.band[r][band] = w;
                }
            }
        }
    }
    std::printf(
        "Largest |engine - analogue| level difference in dB per octave band (%d frequencies a band,\n"
        "the 16 kHz band up to 20 kHz), over the seven built-ins.\n",
        kPerBand);
    printTable("At their defaults:", atDefaults);
    printTable("Every switch position, each knob at its default, at 0 and at 1 (one at a time):", swept);
    // The levels hold only if this share is tiny; a large one means some response was cut off
    // before it had died away.
    std::printf("\n%d engine runs; the largest energy share in a response's last tenth: %.1e\n", runs, longestTail);
    return 0;
}
