#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/setup.h"

namespace qrn {
// gtest's Test has a member named Setup, so test bodies spell the record qrn::Setup.
namespace {

// Four rotary switches on the switch slots 0..3: S1 and S2 (five positions each) are linked by
// default; S3 (five positions) and S4 (two positions) form a second link that starts unlinked.
// A link between switches of different sizes is refused by the reader, but setups must still
// stay sound on such a record.
Schematic switchBank()
{
    Schematic s;
    s.id = "bank";
    for (int i = 0; i < 6; ++i) {
        Point p;
        p.id = "p" + std::to_string(i);
        s.points.push_back(p);
    }
    s.input = 0;
    s.output = 1;
    s.ground = 2;
    const int counts[] = {5, 5, 5, 2};
    for (int i = 0; i < 4; ++i) {
        Component c;
        c.id = "S" + std::to_string(i + 1);
        c.ref = c.id;
        c.kind = Kind::Switch;
        c.common = 0;
        c.positions.assign(counts[i], 1);
        s.components.push_back(c);

        Control k;
        k.parameter = "switch" + std::to_string(i + 1);
        k.isSwitch = true;
        k.slot = i;
        k.elements = {i};
        k.positionCount = counts[i];
        k.defaultValue = i == 0 ? 3 : 1;
        s.controls.push_back(k);
        s.controlOfComponent.push_back(i);
    }
    s.sections = {""};
    s.links = {{0, 1, true}, {2, 3, false}};
    return s;
}

std::vector<bool> bits(const std::string& pattern)
{
    std::vector<bool> out;
    for (char c : pattern) out.push_back(c == 'x');
    return out;
}

TEST(SwitchPositions, DefaultsFollowTheControls)
{
    const Schematic s = switchBank();
    const qrn::Setup setup = defaultSetup(s);
    EXPECT_EQ(setup.switches[0], 3);
    EXPECT_EQ(setup.switches[1], 1);
    EXPECT_EQ(setup.switches[4], 1);  // no control on slot 4
    EXPECT_EQ(setup.disabled[0], bits("....."));
    EXPECT_EQ(setup.disabled[3], bits(".."));
    EXPECT_TRUE(setup.disabled[4].empty());
    EXPECT_EQ(setup.links, (std::vector<bool>{true, false}));
    EXPECT_EQ(setup.load, 1e6);
    EXPECT_EQ(setup.source, 0.0);
    EXPECT_FALSE(setup.seriesMode);
    EXPECT_EQ(effectivePosition(s, setup, 4), 0);
    EXPECT_EQ(effectivePosition(s, setup, -1), 0);
    EXPECT_EQ(effectivePosition(s, setup, 99), 0);
}

TEST(SwitchPositions, ClampedAndMovedOffDisabledPositions)
{
    const Schematic s = switchBank();
    struct {
        int stored;
        const char* disabled;  // slot 2, five positions: 'x' disabled
        int expected;
    } const cases[] = {
        {0, ".....", 1}, {-3, ".....", 1}, {9, ".....", 5},
        {3, ".....", 3}, {3, "..x..", 2},  // lower wins at equal distance
        {3, ".xx..", 4}, {3, "xxx.x", 4},  {3, "xxxxx", 3},
        {5, "...xx", 3}, {1, "x", 2},  // a short vector: bits past its end are enabled
        {4, "", 4},      {9, "....x", 4},
    };
    for (const auto& c : cases) {
        qrn::Setup setup = defaultSetup(s);
        setup.switches[2] = c.stored;
        setup.disabled[2] = bits(c.disabled);
        EXPECT_EQ(effectivePosition(s, setup, 2), c.expected) << "stored " << c.stored << " disabled " << c.disabled;
    }
}

TEST(SwitchPositions, LinkedFollowerTakesItsLeadersPosition)
{
    const Schematic s = switchBank();
    qrn::Setup setup = defaultSetup(s);
    setup.switches[0] = 4;
    setup.switches[1] = 2;
    EXPECT_EQ(effectivePosition(s, setup, 0), 4);
    EXPECT_EQ(effectivePosition(s, setup, 1), 4);

    // The leader's disabled bits decide, not the follower's own.
    setup.disabled[0] = bits("...x.");
    setup.disabled[1] = bits(".....");
    EXPECT_EQ(effectivePosition(s, setup, 1), 3);
    EXPECT_EQ(&effectiveDisabled(s, setup, 1), &setup.disabled[0]);
    // The leader never follows its follower.
    setup.switches[1] = 5;
    EXPECT_EQ(effectivePosition(s, setup, 0), 3);

    setLink(s, setup, 0, false);
    EXPECT_EQ(effectivePosition(s, setup, 1), 5);
    EXPECT_EQ(&effectiveDisabled(s, setup, 1), &setup.disabled[1]);
    EXPECT_TRUE(effectiveDisabled(s, setup, 7).empty());
}

TEST(SwitchPositions, AMissingLinkEntryKeepsTheLinksDefault)
{
    // A setup saved before the description had its links: link 0 is linked by default.
    const Schematic s = switchBank();
    qrn::Setup setup = defaultSetup(s);
    setup.links.clear();
    setup.switches[0] = 4;
    setup.switches[1] = 2;
    EXPECT_EQ(effectivePosition(s, setup, 1), 4);

    // Editing the other link must not flip this one.
    setLink(s, setup, 1, true);
    EXPECT_EQ(setup.links, (std::vector<bool>{true, true}));
    EXPECT_EQ(effectivePosition(s, setup, 1), 4);
}

TEST(SwitchPositions, LastActivePositionCannotBeDisabled)
{
    const Schematic s = switchBank();
    qrn::Setup setup = defaultSetup(s);
    setup.disabled[2] = bits("xx.xx");
    EXPECT_TRUE(isLastActive(s, setup, 2, 3));
    EXPECT_FALSE(isLastActive(s, setup, 2, 2));  // disabled, so not the active one
    EXPECT_FALSE(isLastActive(s, setup, 2, 0));
    EXPECT_FALSE(isLastActive(s, setup, 2, 6));
    EXPECT_FALSE(isLastActive(s, setup, 4, 1));  // no control on slot 4

    const qrn::Setup before = setup;
    EXPECT_EQ(togglePosition(s, setup, 2, 3), kToggleRefused);
    EXPECT_EQ(setup, before);

    // Bits past a short vector count as enabled.
    setup.disabled[2] = bits("xx");
    EXPECT_FALSE(isLastActive(s, setup, 2, 3));
}

TEST(SwitchPositions, ToggleRejectsBadSlotsAndPositions)
{
    const Schematic s = switchBank();
    qrn::Setup setup = defaultSetup(s);
    const qrn::Setup before = setup;
    struct {
        int slot;
        int position;
    } const cases[] = {{2, 0}, {2, 6}, {3, 3}, {5, 1}, {-1, 1}, {4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(togglePosition(s, setup, c.slot, c.position), kToggleInvalid) << c.slot << "/" << c.position;
    EXPECT_EQ(setup, before);
}

TEST(SwitchPositions, ToggleTwiceRestoresAndExtendsShortVectors)
{
    const Schematic s = switchBank();
    qrn::Setup setup = defaultSetup(s);
    setup.disabled[2].clear();
    EXPECT_EQ(togglePosition(s, setup, 2, 4), kToggleDone);
    EXPECT_EQ(setup.disabled[2], bits("...x."));
    EXPECT_EQ(togglePosition(s, setup, 2, 4), kToggleDone);
    EXPECT_EQ(setup.disabled[2], bits("....."));
    // The unlinked partner of slot 2 is untouched.
    EXPECT_EQ(setup.disabled[3], bits(".."));
}

TEST(SwitchPositions, ToggleOnALinkedPairChangesBoth)
{
    const Schematic s = switchBank();
    for (int slot : {0, 1}) {
        qrn::Setup setup = defaultSetup(s);
        EXPECT_EQ(togglePosition(s, setup, slot, 2), kToggleDone) << slot;
        EXPECT_EQ(setup.disabled[0], bits(".x...")) << slot;
        EXPECT_EQ(setup.disabled[1], bits(".x...")) << slot;
        EXPECT_EQ(togglePosition(s, setup, slot, 2), kToggleDone) << slot;
        EXPECT_EQ(setup.disabled[0], bits(".....")) << slot;
        EXPECT_EQ(setup.disabled[1], bits(".....")) << slot;
    }

    // A partner without that position keeps its bits (linking gave it a copy of the leader's
    // five bits).
    qrn::Setup setup = defaultSetup(s);
    setLink(s, setup, 1, true);
    EXPECT_EQ(togglePosition(s, setup, 2, 4), kToggleDone);
    EXPECT_EQ(setup.disabled[2], bits("...x."));
    EXPECT_EQ(setup.disabled[3], bits("....."));
    EXPECT_EQ(togglePosition(s, setup, 2, 2), kToggleDone);
    EXPECT_EQ(setup.disabled[2], bits(".x.x."));
    EXPECT_EQ(setup.disabled[3], bits(".x..."));
    // The small follower sees the leader's bits over its own two positions: position 1 is its
    // last enabled one; enabling position 2 from its side enables it on the leader too.
    EXPECT_EQ(togglePosition(s, setup, 3, 1), kToggleRefused);
    EXPECT_EQ(togglePosition(s, setup, 3, 2), kToggleDone);
    EXPECT_EQ(setup.disabled[2], bits("...x."));
    EXPECT_EQ(setup.disabled[3], bits("....."));
}

TEST(SwitchPositions, LinkingCopiesTheLeadersBitsAndUnlinkingKeepsThem)
{
    const Schematic s = switchBank();
    qrn::Setup setup = defaultSetup(s);
    setLink(s, setup, 0, false);
    setup.disabled[0] = bits("x...x");
    setup.disabled[1] = bits("..x..");
    setLink(s, setup, 0, true);
    EXPECT_EQ(setup.disabled[1], bits("x...x"));
    setLink(s, setup, 0, false);
    EXPECT_FALSE(setup.links[0]);
    EXPECT_EQ(setup.disabled[1], bits("x...x"));

    // A leader with a short vector: the follower's copy is extended to its own size.
    setup.disabled[2] = bits("x");
    setLink(s, setup, 1, true);
    EXPECT_EQ(setup.disabled[3], bits("x."));

    const qrn::Setup before = setup;
    setLink(s, setup, 2, true);
    setLink(s, setup, -1, true);
    EXPECT_EQ(setup, before);
}

}  // namespace
}  // namespace qrn
