/*
 * Checks the plain records a session is built from: equality of title blocks, recalling a stored
 * setting into a montage, and copying a schematic's memories. The recall tests run against one
 * small hand-built schematic with gaps in its slots, so a recall that writes a slot without a
 * control shows up as a changed value. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/session.h"

namespace qrn {
namespace {

// Two knobs on slots 0 and 2 and a four-position switch on slot 1; knob slot 1 and switch
// slot 0 belong to no control.
Schematic panel()
{
    Schematic s;
    s.id = "panel";
    Component sw;
    sw.id = "S1";
    sw.ref = "S1";
    sw.kind = Kind::Switch;
    // Four entries, to agree with positionCount below; the recall test relies on 4 as the highest
    // position.
    sw.positions.assign(4, 0);
    s.components.push_back(sw);
    Control level;
    level.parameter = "knob1";
    level.slot = 0;
    Control width;
    width.parameter = "knob3";
    width.slot = 2;
    Control select;
    select.parameter = "switch2";
    select.isSwitch = true;
    // Knobs and switches number their slots separately, so this does not fill knob slot 1.
    select.slot = 1;
    select.positionCount = 4;
    select.elements = {0};
    s.controls = {level, select, width};
    return s;
}

TEST(TitleBlockEquality, EveryFieldAndThePrefillFlagCount)
{
    EXPECT_EQ(TitleBlock{}, TitleBlock{});
    TitleBlock prefilled;
    prefilled.prefilled = true;
    EXPECT_FALSE(prefilled == TitleBlock{});
    TitleBlock noRevision;
    // A new block starts at revision "A", so an empty revision is a difference, not a default.
    noRevision.revision.clear();
    EXPECT_FALSE(noRevision == TitleBlock{});
    EXPECT_EQ(TitleBlock{}.revision, "A");
}

TEST(SnapshotRecall, CaptureThenRecallChangesNothing)
{
    const Schematic s = panel();
    Montage m;
    // The values that belong to controls are already in range, so clamping has nothing to alter
    // here.
    m.setup.knobs = {0.25, 0.5, 0.75, 0, 0, 0};
    m.setup.switches = {1, 3, 1, 1, 1};
    m.gain = -3.5;
    const Montage before = m;
    recallSetting(s, m, captureSetting(m, "x"));
    EXPECT_EQ(m, before);
}

TEST(SnapshotRecall, ClampsToWhatEachControlTakesAndLeavesUnusedSlots)
{
    const Schematic s = panel();
    struct Case {
        double knob0;
        int switch1;
        double expectKnob0;
        int expectSwitch1;
    };
    // Knobs are held to 0..1 and positions, counted from 1, to 1..4: 0 and -7 become 1, and 9
    // becomes 4.
    const Case cases[] = {
        {1.5, 0, 1.0, 1},
        {-0.2, -7, 0.0, 1},
        {0.3, 9, 0.3, 4},
        {std::nan(""), 2, 0.0, 2},  // a NaN knob must never reach the engine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knob0 << " " << c.switch1);
        Montage m;
        // The unowned slots differ from the snapshot's (0.6 against 0.9, 2 against 7), so a stray
        // write is seen.
        m.setup.knobs = {0.5, 0.6, 0.7, 0, 0, 0};
        m.setup.switches = {2, 2, 2, 2, 2};
        StoredSetting snap;
        snap.knobs = {c.knob0, 0.9, 0.1, 0.9, 0.9, 0.9};
        snap.switches = {7, c.switch1, 7, 7, 7};
        snap.gain = 60.0;  // the gain is taken as it is
        recallSetting(s, m, snap);
        EXPECT_EQ(m.setup.knobs[0], c.expectKnob0);
        EXPECT_EQ(m.setup.switches[1], c.expectSwitch1);
        EXPECT_EQ(m.setup.knobs[1], 0.6);  // no control on knob slot 1
        EXPECT_EQ(m.setup.knobs[2], 0.1);
        EXPECT_EQ(m.setup.switches[0], 2);  // no control on switch slot 0
        EXPECT_EQ(m.gain, 60.0);
    }
}

TEST(SchematicMemoriesCopy, IsDeepAndIndependent)
{
    SchematicMemories a;
    a.memories[0].storedSettings.push_back({"one", {}, {1, 1, 1, 1, 1}, 1.0});
    a.memories[1].storedSettings.push_back({"two", {}, {1, 1, 1, 1, 1}, 2.0});
    a.active = 1;
    a.view = {2.0, 3.0, 4.0};
    a.titleBlock.title = "Kit";
    SchematicMemories b = a;
    a.memories[0].storedSettings[0].name = "changed";
    a.titleBlock.title = "other";
    EXPECT_EQ(b.memories[0].storedSettings[0].name, "one");
    EXPECT_EQ(b.memories[1].storedSettings[0].name, "two");
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.view, (SchematicView{2.0, 3.0, 4.0}));
    EXPECT_EQ(b.titleBlock.title, "Kit");
    // Built first and assigned afterwards, so copy assignment is tested apart from copy
    // construction.
    SchematicMemories c;
    c = b;
    EXPECT_EQ(c.memories[1].storedSettings[0].gain, 2.0);
    // The load is infinite until a setup is derived from a schematic.
    EXPECT_TRUE(std::isinf(SchematicMemories{}.memories[0].setup.load));
}

}  // namespace
}  // namespace qrn
