// A structure reduced once (its knob-free part eliminated, solved at reference knob positions)
// must assemble to the model of the full elimination at any knob position, up to rounding: a
// wrong elimination order, a pot end left out or a sign slip in the update would show as a model
// of another circuit, and the engine would play it only while a knob turns.

#include "sim/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/setup.h"
#include "sim/engine.h"
#include "sim/structure.h"
#include "tests/sim/engine_circuits.h"

namespace {

struct Models {
    bool ok = false;
    qrn::FixedModel model;
    long fullSolves = 0;
};

Models modelsAt(const qrn::Structure& s, const qrn::KnobPositions& knobs)
{
    Models m;
    auto workspace = std::make_unique<qrn::Workspace>();
    m.ok = qrn::assemble(s, knobs, *workspace, m.model);
    m.fullSolves = workspace->fullSolves;
    return m;
}

// Entries of one row of A|B, or of C|D, compared relative to the row's largest entry: a row's
// entries share one solve, so their rounding is of the row's size.
void expectSameModel(const qrn::FixedModel& full, const qrn::FixedModel& reduced, const std::string& where)
{
    ASSERT_EQ(full.n, reduced.n) << where;
    const int n = full.n;
    auto compareRow = [&](const double* a, const double* b, double fullLast, double reducedLast,
                          const std::string& row) {
        double scale = std::fabs(fullLast);
        for (int k = 0; k < n; ++k) scale = std::max(scale, std::fabs(a[k]));
        const double tolerance = 1e-9 * scale;
        for (int k = 0; k < n; ++k) EXPECT_NEAR(b[k], a[k], tolerance) << where << ", " << row << ", column " << k;
        EXPECT_NEAR(reducedLast, fullLast, tolerance) << where << ", " << row << ", last column";
    };
    for (int j = 0; j < n; ++j)
        compareRow(full.A.data() + j * qrn::kMaxStates, reduced.A.data() + j * qrn::kMaxStates, full.B[std::size_t(j)],
                   reduced.B[std::size_t(j)], "state " + std::to_string(j));
    compareRow(full.C.data(), reduced.C.data(), full.D, reduced.D, "output");
    for (int j = 0; j < n; ++j) EXPECT_EQ(reduced.ids[std::size_t(j)], full.ids[std::size_t(j)]) << where;
}

// Every knob slot through its end stops (a pot section of 1 ohm) and the middle, one slot at a
// time and all together, starting from a reference that none of them equals.
void expectReductionMatches(std::unique_ptr<qrn::Structure> structure, const std::string& name)
{
    ASSERT_TRUE(structure->ok) << name << ": " << structure->error;
    const qrn::KnobPositions reference{0.37, 0.61, 0.23, 0.5, 0.8, 0.45};
    auto reduced = std::make_unique<qrn::Structure>(*structure);
    qrn::prepareKnobReduction(*reduced, reference);
    ASSERT_NE(reduced->reduction, nullptr) << name;
    ASSERT_EQ(structure->reduction, nullptr) << name;

    const double positions[] = {0.0, 0.001, 0.37, 0.5, 0.999, 1.0};
    for (int slot = -1; slot < qrn::kKnobSlots; ++slot) {
        for (double position : positions) {
            qrn::KnobPositions knobs = reference;
            if (slot < 0)
                knobs.fill(position);
            else
                knobs[std::size_t(slot)] = position;
            const std::string where = name + ", slot " + std::to_string(slot) + " at " + std::to_string(position);
            const Models full = modelsAt(*structure, knobs);
            const Models fast = modelsAt(*reduced, knobs);
            ASSERT_EQ(fast.ok, full.ok) << where;
            // Otherwise both sides would be the full elimination and agree whatever the reduction.
            EXPECT_EQ(fast.fullSolves, 0) << where;
            if (full.ok)
                expectSameModel(full.model, fast.model, where);
        }
    }
}

TEST(ModelReduction, EveryBuiltInCircuitAssemblesAsTheFullEliminationAtAnyKnobPosition)
{
    for (const char* file : {"quarnelkit", "briquepassebas", "briquepassehaut", "briquecreux", "briquecloche",
                             "briqueplateauaigu", "briqueplateaugrave"}) {
        const qrn::LoadResult r = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/" + file + ".json");
        ASSERT_TRUE(r.ok) << file << ": " << r.error;
        expectReductionMatches(qrn::buildStructure(r.schematic, qrn::defaultSetup(r.schematic)), file);
    }
}

TEST(ModelReduction, HandBuiltNetworksAssembleAsTheFullElimination)
{
    // A pot as the first series element of ladders of every size, and a structure without pots.
    for (int states : {1, 2, 5, 16})
        expectReductionMatches(qrn::testing::ladder(states, true), "ladder " + std::to_string(states));
    expectReductionMatches(qrn::testing::rlcBandPass(), "band-pass without pots");
}

TEST(ModelReduction, UnknownsThatOnlyThePotRowsCanPivotAreKept)
{
    // Node 1 is a pot end reached otherwise only through a capacitor, whose current has no pivot
    // outside the pot rows: the elimination must keep it with the pot ends instead of dividing by
    // the 1e-12 S leak.
    auto network = qrn::testing::emptyNetwork(3);
    network->sourceTerminal = 0;
    qrn::testing::addPot(*network, 0, 1, 0, 0.0, 10000.0);
    qrn::testing::addReactive(*network, 1, 2, 1e-6, true, 1);
    qrn::testing::addReactive(*network, 2, -1, 1e-6, true, 2);
    network->outputTerminal = 2;
    network->outputScale = 1.0;
    expectReductionMatches(std::move(network), "capacitor divider behind a pot");

    // The capacitor behind the pot returned to ground through a micro-ohm: eliminating that node
    // on its own row leaves the capacitor's row a 1e-6 entry in the current's column, where the
    // pot end's row holds 1. Pivoting on it instead of keeping the column leaves the model wrong
    // from its eighth digit.
    auto returned = qrn::testing::emptyNetwork(3);
    returned->sourceTerminal = 0;
    qrn::testing::addPot(*returned, 0, 1, 0, 0.0, 10000.0);
    qrn::testing::addReactive(*returned, 1, 2, 1e-6, true, 1);
    qrn::testing::addResistor(*returned, 2, -1, 1e-6);
    returned->outputTerminal = 1;
    returned->outputScale = 1.0;
    expectReductionMatches(std::move(returned), "capacitor returned through a micro-ohm");
}

// A turning knob re-assembles the model on the audio thread once per sub-block. Through a full
// elimination it would sound just the same, at the cost of the whole network every 32 samples:
// the structure the engine runs carries its reduction, and every re-assembly goes through it.
TEST(ModelReduction, TheEngineTurnsKnobsThroughTheReduction)
{
    const qrn::LoadResult kit = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/quarnelkit.json");
    ASSERT_TRUE(kit.ok) << kit.error;
    qrn::QuarnelEngine engine;
    engine.prepare(48000.0, 2);
    engine.submit(qrn::buildStructure(kit.schematic, qrn::defaultSetup(kit.schematic)));
    std::vector<float> left(4096), right(4096);
    float* channels[] = {left.data(), right.data()};
    const auto play = [&](int samples) {
        std::fill(left.begin(), left.end(), 0.1f);
        std::fill(right.begin(), right.end(), -0.1f);
        engine.process(channels, 2, samples);
    };
    play(64);
    const qrn::Structure* running = engine.view().current();
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(running->ok);
    EXPECT_NE(running->reduction, nullptr);

    // Every knob across its range and back, each move followed to its end.
    for (double target : {1.0, 0.0, 0.63}) {
        for (int slot = 0; slot < qrn::kKnobSlots; ++slot) engine.setKnobTarget(slot, target);
        for (int block = 0; block < 12; ++block) play(4096);
        for (int slot = 0; slot < qrn::kKnobSlots; ++slot)
            ASSERT_NEAR(engine.view().lastAssembled()[std::size_t(slot)], target, 1e-6) << "slot " << slot;
    }
    EXPECT_EQ(engine.view().current(), running);
    EXPECT_EQ(engine.view().fullAssemblies(), 0);
}

}  // namespace
