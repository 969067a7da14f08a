// The seven built-in circuits through the real engine: what it plays must be the curve the response
// view draws, moved only by the bilinear transform at the oversampled rate. The engine reaches the
// circuit by its own path (the structure reduced once, pots re-solved as knobs turn, a discrete
// model at the oversampled rate), the view by a direct solve; a taper, a switch position, a knob
// turned away from where the network was reduced, or a discretisation at the wrong rate that one
// path gets wrong shows here as a level difference on a real circuit.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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
using t::Variant;

// The defaults, each knob at either end, and each switch position, the rest at the defaults.
std::vector<Variant> variantsOf(const qrn::Schematic& s)
{
    const qrn::Setup base = qrn::defaultSetup(s);
    std::vector<Variant> out{{base, "defaults"}};
    for (const qrn::Control& c : s.controls) {
        if (c.isSwitch) {
            for (int p = 1; p <= c.positionCount; ++p) {
                out.push_back({base, c.parameter + "=" + std::to_string(p)});
                out.back().setup.switches[std::size_t(c.slot)] = p;
            }
        } else {
            for (double end : {0.0, 1.0}) {
                out.push_back({base, c.parameter + (end == 0.0 ? "=0" : "=1")});
                out.back().setup.knobs[std::size_t(c.slot)] = end;
            }
        }
    }
    return out;
}

TEST(EngineBuiltins, EachPlaysItsDrawnCurveAtTheBilinearlyWarpedFrequency)
{
    // Where the bilinear transform puts an analogue frequency f when the model runs at fs.
    auto warped = [](double f, double fs) { return fs / std::numbers::pi * std::tan(std::numbers::pi * f / fs); };
    std::vector<double> frequencies;
    for (const auto& band : t::kOctaveBands) frequencies.push_back(band.centre);

    for (const char* name : t::kBuiltins) {
        const qrn::LoadResult loaded = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/" + name +
                                                              ".json");
        ASSERT_TRUE(loaded.ok) << name << ": " << loaded.error;
        const qrn::Schematic& s = loaded.schematic;
        for (const Variant& v : variantsOf(s)) {
            const qrn::Setup heard = qrn::heardSetup(s, v.setup, qrn::SeriesSet{});
            // 44.1 kHz runs the model four times oversampled, 96 kHz twice.
            for (double rate : {44100.0, 96000.0}) {
                // Half a second holds every built-in's response; `tail` says when it no longer does.
                const t::SoundLevels sound = t::engineLevels(s, heard, rate, frequencies, 0.5);
                ASSERT_TRUE(sound.ok) << name << ", " << v.name << ": " << sound.error;
                ASSERT_LT(sound.tail, 1e-12) << name << ", " << v.name << ": the response outlasts the record";
                std::vector<double> moved;
                for (double f : frequencies) moved.push_back(warped(f, sound.factor * rate));
                const qrn::Curve analog = qrn::curve(s, heard, moved);
                ASSERT_TRUE(analog.ok) << analog.error;
                for (std::size_t k = 0; k < frequencies.size(); ++k) {
                    EXPECT_NEAR(sound.db[k], analog.magnitudes[k], 0.001)
                        << name << ", " << v.name << ", " << frequencies[k] << " Hz at " << rate << " Hz";
                }
            }
        }
    }
}

}  // namespace
