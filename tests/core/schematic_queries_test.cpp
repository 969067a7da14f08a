// The pot laws and the lookups of a description record, on hand-made records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/schematic.h"

namespace {

using qrn::Taper;

struct LawCase {
    Taper taper;
    double rotation;
    double expected;
};

// NaN compares false with everything, so a clamp built from plain comparisons could let it
// through; the rows below require 0.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each log law is two straight segments that meet at half rotation. log10A climbs to 0.1 and then
// to 1, so 0.75 gives 0.1 + 0.25 * 1.8 = 0.55; revlog10A has the steep part first, so 0.25 gives
// 0.25 * 1.8 = 0.45. Rotations outside 0 to 1 take the value of the nearer end.
const LawCase kLaws[] = {
    {Taper::lin, 0, 0},
    {Taper::lin, 0.25, 0.25},
    {Taper::lin, 0.5, 0.5},
    {Taper::lin, 0.75, 0.75},
    {Taper::lin, 1, 1},
    {Taper::lin, -0.3, 0},
    {Taper::lin, 1.7, 1},
    {Taper::lin, kNaN, 0},

    {Taper::log10A, 0, 0},
    {Taper::log10A, 0.25, 0.05},
    {Taper::log10A, 0.5, 0.1},
    {Taper::log10A, 0.75, 0.55},
    {Taper::log10A, 1, 1},
    {Taper::log10A, -0.3, 0},
    {Taper::log10A, 1.7, 1},
    {Taper::log10A, kNaN, 0},

    {Taper::revlog10A, 0, 0},
    {Taper::revlog10A, 0.25, 0.45},
    {Taper::revlog10A, 0.5, 0.9},
    {Taper::revlog10A, 0.75, 0.95},
    {Taper::revlog10A, 1, 1},
    {Taper::revlog10A, -0.3, 0},
    {Taper::revlog10A, 1.7, 1},
    {Taper::revlog10A, kNaN, 0},
    {Taper::revlog10A, -std::numeric_limits<double>::infinity(), 0},

    // A law value outside the enumeration is read as log10A.
    {static_cast<Taper>(7), 0.75, 0.55},
};

TEST(TaperLaw, GivesTheTrackFractionOfEachLaw)
{
    for (const LawCase& c : kLaws)
        EXPECT_NEAR(qrn::taperValue(c.taper, c.rotation), c.expected, 1e-12)
            << "taper " << static_cast<int>(c.taper) << " at rotation " << c.rotation;
}

TEST(TaperLaw, EachLawRisesWithoutAJump)
{
    for (Taper t : {Taper::lin, Taper::log10A, Taper::revlog10A}) {
        double previous = 0;
        for (int i = 1; i <= 1000; ++i) {
            const double v = qrn::taperValue(t, i / 1000.0);
            EXPECT_GE(v, previous);
            // The steepest segment has slope 1.8, so a rotation step of 1/1000 may add at most
            // 0.0018. A jump where the segments meet would exceed that.
            EXPECT_LE(v - previous, 0.0018 + 1e-12) << "taper " << static_cast<int>(t) << " at " << i;
            previous = v;
        }
    }
}

// Slots count from 0 but parameter names from 1, so slot 0 becomes knob1 or switch1.
qrn::Control control(bool isSwitch, int slot, const std::string& section = "", int order = 0)
{
    qrn::Control c;
    c.parameter = (isSwitch ? "switch" : "knob") + std::to_string(slot + 1);
    c.isSwitch = isSwitch;
    c.slot = slot;
    c.section = section;
    c.order = order;
    return c;
}

TEST(SchematicLookups, SlotsWithoutAControlAndIdsThatDifferInCase)
{
    qrn::Schematic s;
    s.controls = {control(false, 0), control(false, 2)};
    // The result is an index into controls, not a slot: slot 2 is found at index 1, and -1 means
    // no match.
    EXPECT_EQ(s.knobControl(0), 0);
    EXPECT_EQ(s.knobControl(2), 1);
    EXPECT_EQ(s.knobControl(1), -1);
    EXPECT_EQ(s.switchControl(0), -1) << "a knob on slot 0 is not switch 0";

    s.components.resize(2);
    s.components[0].id = "R1";
    s.components[1].id = "R1";
    EXPECT_EQ(s.findComponent("R1"), 0) << "the first match wins";
    EXPECT_EQ(s.findComponent("r1"), -1);
    EXPECT_EQ(s.findWire("R1"), -1);
    EXPECT_EQ(s.findPoint(""), -1);
}

TEST(SchematicLookups, LinkOfSwitchByEitherSlot)
{
    qrn::Schematic s;
    // The second link lists its slots in descending order, so slots 2 and 3 must both find index 1
    // whichever field holds them.
    s.links = {{0, 1, true}, {3, 2, false}};
    EXPECT_EQ(s.linkOfSwitch(0), 0);
    EXPECT_EQ(s.linkOfSwitch(1), 0);
    EXPECT_EQ(s.linkOfSwitch(2), 1);
    EXPECT_EQ(s.linkOfSwitch(3), 1);
    EXPECT_EQ(s.linkOfSwitch(4), -1);
}

TEST(SchematicLookups, ControlsBySectionGroupsAndSortsStably)
{
    qrn::Schematic empty;
    // With no sections there is still one list, an empty one.
    EXPECT_EQ(empty.controlsBySection(), (std::vector<std::vector<int>>{{}}));

    qrn::Schematic s;
    s.sections = {"A"};
    s.controls = {control(false, 0, "A", 2), control(false, 1, "A", 1), control(true, 0, "A", 1)};
    // Controls 1 and 2 share order 1 and keep their record order, ahead of control 0 with order 2.
    // The extra parentheses stop the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(s.controlsBySection(), (std::vector<std::vector<int>>{{1, 2, 0}}));

    // A section missing from the list (only in hand-made records) falls into the first list.
    s.sections = {"A", "B"};
    s.controls = {control(false, 0, "B"), control(false, 1, "nowhere", -1), control(false, 2, "A")};
    // Control 1 joins the list of A, where its order -1 puts it before control 2 with order 0.
    EXPECT_EQ(s.controlsBySection(), (std::vector<std::vector<int>>{{1, 2}, {0}}));
}

TEST(SchematicRecord, TheEmptyDescription)
{
    const qrn::Schematic s;
    EXPECT_EQ(s.format, 1);
    EXPECT_FALSE(s.hasGain);
    EXPECT_EQ(s.gain, 0);
    // These start at -1, which the lookups also use for no match.
    EXPECT_EQ(s.input, -1);
    EXPECT_EQ(s.output, -1);
    EXPECT_EQ(s.ground, -1);
    EXPECT_FALSE(s.drawing.present);
    EXPECT_EQ(s.drawing.textScale, 1.0);
    const qrn::LoadResult r;
    EXPECT_FALSE(r.ok);
}

}  // namespace
