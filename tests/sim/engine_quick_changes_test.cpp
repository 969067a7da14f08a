// Switch changes faster than the 20 ms crossfade, as an automation ramp through the positions makes
// them: a 500 Hz sine through the kit with its mid band boosted, the mid FREQ switch stepped two
// or three times, 1 to 40 ms apart, at each sample rate, in host blocks of 32 to 1024 samples.
// The structures are handed over between blocks, taken on the audio thread as in an offline render
// (which empties the retire slots itself) or collected at the message thread's 30 Hz as in real
// time. No change may click louder than a single change does, and the last position must be the
// one that plays once the changes stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/description_reader.h"
#include "core/series.h"
#include "core/setup.h"
#include "sim/engine.h"
#include "sim/structure.h"
#include "tests/sim/quick_changes.h"

namespace {

using qrn::QuarnelEngine;
using qrn::testing::ChangeRun;

constexpr double kFirstChangeSeconds = 0.25;  // the circuit has settled on the sine by then
constexpr double kAfterSeconds = 0.3;         // played after the last change

// The kit with its mid LEVEL fully up: the FREQ positions then differ most around 500 Hz.
struct Kit {
    qrn::Schematic schematic;
    qrn::Setup setup;
    int freqSlot = -1;
};

const Kit& kit()
{
    static const Kit k = [] {
        Kit out;
        auto loaded = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/quarnelkit.json");
        if (!loaded.ok)
            ADD_FAILURE() << loaded.error;
        out.schematic = std::move(loaded.schematic);
        out.setup = qrn::defaultSetup(out.schematic);
        for (const qrn::Control& c : out.schematic.controls) {
            if (c.parameter == "knob3")
                out.setup.knobs[std::size_t(c.slot)] = 1.0;
            if (c.parameter == "switch2")
                out.freqSlot = c.slot;
        }
        return out;
    }();
    return k;
}

std::unique_ptr<qrn::Structure> kitAt(int position)
{
    qrn::Setup setup = kit().setup;
    setup.switches[std::size_t(kit().freqSlot)] = position;
    return qrn::buildStructure(kit().schematic, qrn::heardSetup(kit().schematic, setup, qrn::SeriesSet{}));
}

enum class Handing { offline, realtime };

struct Played : ChangeRun {
    bool waiting = false;  // a structure left in the incoming slot at the end
    bool crossfading = false;
};

// The sine through the kit at positions[0]; positions[k] handed over k × spacing after the first
// change, at the first block start at or after that moment (when a block holds two changes, only
// the later one is handed over, as the processor builds only what it sees at a block's start).
Played play(double rate, int block, Handing handing, const std::vector<int>& positions, double spacingMs)
{
    std::vector<std::unique_ptr<qrn::Structure>> built;
    for (int p : positions) built.push_back(kitAt(p));

    auto engine = std::make_unique<QuarnelEngine>();
    for (int i = 0; i < qrn::kKnobSlots; ++i) engine->setKnobTarget(i, kit().setup.knobs[std::size_t(i)]);
    engine->prepare(rate, 2);
    engine->setOfflineRendering(handing == Handing::offline);
    engine->submit(std::move(built[0]));

    Played played;
    static_cast<ChangeRun&>(played) = qrn::testing::changeRun(rate, positions.size() - 1, spacingMs,
                                                              kFirstChangeSeconds, kAfterSeconds);
    const std::size_t timerPeriod = std::size_t(rate / 30.0);

    std::vector<float> left(static_cast<std::size_t>(block));
    std::vector<float> right(static_cast<std::size_t>(block));
    std::size_t handed = 0;  // changes handed over or skipped
    std::size_t nextTick = timerPeriod;
    for (std::size_t start = 0; start < played.total; start += std::size_t(block)) {
        if (handing == Handing::offline)
            engine->collectRetired();
        while (start >= nextTick) {
            engine->collectRetired();
            nextTick += timerPeriod;
        }
        std::size_t due = handed;
        while (due < played.at.size() && played.at[due] <= start) ++due;
        if (due > handed) {
            engine->submit(std::move(built[due]));
            handed = due;
        }
        const int n = int(std::min<std::size_t>(std::size_t(block), played.total - start));
        for (int i = 0; i < n; ++i)
            left[std::size_t(i)] = right[std::size_t(i)] = qrn::testing::changeInput(start + std::size_t(i), rate);
        float* data[] = {left.data(), right.data()};
        engine->process(data, 2, n);
        std::copy(left.begin(), left.begin() + n, played.out.begin() + long(start));
    }
    const auto view = engine->view();
    played.playing = view.current() != nullptr ? view.current()->switchPositions[std::size_t(kit().freqSlot)] : 0;
    played.waiting = view.incoming() != nullptr;
    played.crossfading = view.crossfading();
    engine->collectRetired();
    return played;
}

struct Sequence {
    const char* name;
    std::vector<int> positions;
};

const Sequence kSequences[] = {
    {"two changes up", {1, 2, 3}},
    {"three changes up", {1, 2, 3, 4}},
    {"three changes down", {4, 3, 2, 1}},
};
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
constexpr int kBlocks[] = {32, 256, 1024};
constexpr double kSpacingsMs[] = {1.0, 3.0, 5.0, 8.0, 12.0, 17.0, 25.0, 40.0};
constexpr Handing kHandings[] = {Handing::offline, Handing::realtime};

// A change that arrives while the previous one still fades in must be no louder than a change
// that arrives alone: within 3 dB of the loudest single change between any two positions of the
// sequence (one of which is what a user hears when the engine joins or skips changes), and far
// below the sine.
TEST(EngineQuickChanges, NoChangeClicksLouderThanASingleChangeAndTheLastPositionPlays)
{
    ASSERT_GE(kit().freqSlot, 0);
    std::map<std::tuple<double, int, Handing, int, int>, Played> single;
    auto singleChange = [&](double rate, int block, Handing handing, int from, int to) -> const Played& {
        const auto key = std::make_tuple(rate, block, handing, from, to);
        auto found = single.find(key);
        if (found == single.end())
            found = single.emplace(key, play(rate, block, handing, {from, to}, 0.0)).first;
        return found->second;
    };

    for (double rate : kRates) {
        for (int block : kBlocks) {
            for (Handing handing : kHandings) {
                for (const Sequence& sequence : kSequences) {
                    const std::vector<int>& positions = sequence.positions;
                    const double singleStep = qrn::testing::loudestSingleChangeDb(positions, [&](int a, int b) {
                        return qrn::testing::changeStepDb(singleChange(rate, block, handing, a, b), rate);
                    });
                    const Played& direct = singleChange(rate, block, handing, positions.front(), positions.back());
                    for (double spacing : kSpacingsMs) {
                        std::ostringstream where;
                        where << sequence.name << ", " << spacing << " ms apart, " << rate << " Hz, blocks of " << block
                              << (handing == Handing::offline ? ", offline" : ", real time");
                        const Played p = play(rate, block, handing, positions, spacing);
                        const double step = qrn::testing::changeStepDb(p, rate);
                        EXPECT_LE(step, singleStep + 3.0) << where.str() << ": single change " << singleStep << " dB";
                        EXPECT_LE(step, qrn::testing::levelBeforeDb(p, rate) - 50.0) << where.str();
                        EXPECT_EQ(p.playing, positions.back()) << where.str();
                        EXPECT_FALSE(p.waiting) << where.str();
                        EXPECT_FALSE(p.crossfading) << where.str();
                        EXPECT_NEAR(qrn::testing::levelAtEndDb(p, rate), qrn::testing::levelAtEndDb(direct, rate), 0.01)
                            << where.str();
                    }
                }
            }
        }
    }
}

}  // namespace
