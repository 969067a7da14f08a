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

#include "core/description_reader.h"
#include "core/setup.h"
#include "sim/structure.h"
#include "tests/sim/engine_circuits.h"

namespace {

struct Models {
    bool ok = false;
    qrn::FixedModel model;
};

Models assembleAt(const qrn::Structure& s, const qrn::KnobPositions& knobs)
{
    Models m;
    auto workspace = std::make_unique<qrn::Workspace>();
    m.ok = qrn::assemble(s, knobs, *workspace, m.model);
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
            const Models full = assembleAt(*structure, knobs);
            const Models fast = assembleAt(*reduced, knobs);
            ASSERT_EQ(fast.ok, full.ok) << where;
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
}

}  // namespace
