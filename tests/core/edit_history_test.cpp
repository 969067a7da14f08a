/*
 * Checks undo and redo over a circuit setup and its list of snapshots. The caller records the
 * state before it makes a change; undo then puts that state back into the caller's two objects and
 * redo returns the changed one, while both leave knob and switch positions alone. When there is no
 * step left they return false and the setup keeps its value.
 */
#include <gtest/gtest.h>

#include "core/edit_history.h"

namespace qrn {
namespace {

qrn::Setup withValue(double v)
{
    qrn::Setup s;
    s.values = {v};
    s.dcr = {0.0};
    s.refs = {"R1"};
    return s;
}

std::vector<StoredSetting> snaps(int n)
{
    std::vector<StoredSetting> out;
    for (int i = 0; i < n; ++i) out.push_back({"s" + std::to_string(i), {}, {1, 1, 1, 1, 1}, 0.0});
    return out;
}

TEST(EditHistory, KeepsTheLastHundredSteps)
{
    EditHistory h;
    // Records 0 to 100, one more than is kept, so 0 drops out and a hundred undos end at 1.
    for (int i = 0; i < 101; ++i) h.record(withValue(i), {});
    qrn::Setup current = withValue(999);
    std::vector<StoredSetting> list;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(h.undo(current, list)) << i;
    EXPECT_EQ(current.values[0], 1.0);  // the very first step was forgotten
    EXPECT_FALSE(h.undo(current, list));
    EXPECT_EQ(current.values[0], 1.0);
}

TEST(EditHistory, UndoRestoresTheCircuitButNotThePositions)
{
    EditHistory h;
    qrn::Setup current = withValue(10);
    std::vector<StoredSetting> list = snaps(2);
    h.record(current, list);
    current.values[0] = 20;
    list.pop_back();         // a snapshot deleted
    current.knobs[0] = 0.8;  // then a knob moved, which no step records
    current.switches[2] = 3;

    ASSERT_TRUE(h.undo(current, list));
    EXPECT_EQ(current.values[0], 10.0);
    EXPECT_EQ(list.size(), 2u);  // the deleted snapshot is back
    EXPECT_EQ(current.knobs[0], 0.8);
    EXPECT_EQ(current.switches[2], 3);

    ASSERT_TRUE(h.redo(current, list));
    EXPECT_EQ(current.values[0], 20.0);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(current.knobs[0], 0.8);
    EXPECT_FALSE(h.redo(current, list));
}

TEST(EditHistory, ANewStepForgetsTheRedoSteps)
{
    EditHistory h;
    qrn::Setup current = withValue(1);
    std::vector<StoredSetting> list;
    h.record(current, list);
    current.values[0] = 2;
    ASSERT_TRUE(h.undo(current, list));
    EXPECT_TRUE(h.canRedo());
    // Recording after the undo starts a new branch, so the step back to 2 is gone.
    h.record(current, list);
    EXPECT_FALSE(h.canRedo());
    EXPECT_FALSE(h.redo(current, list));
    EXPECT_EQ(current.values[0], 1.0);
}

}  // namespace
}  // namespace qrn
