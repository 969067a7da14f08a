// The edit commands through the processor: what each does to the setup, the undo history, the
// edit counter and the structure handed to the engine, the edits that must leave no trace, the
// designator-only edit that needs no build, linking, the series choice and the hundred-step
// history.

#include "tests/plugin/session_fixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using qrn_test::Prepared;
using qrn_test::setParameter;

// An infinite load is a legal setting meaning no load and must survive clamping; minus infinity is
// clamped like any value that is too small, and not-a-number leaves the stored value as it is.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Kit indices used below.
constexpr int kR1 = 0;        // resistor 7500
constexpr int kP101 = 1;      // pot
// Component constants index the setup's per-component lists, such as values, tapers, dcr and refs.
constexpr int kK101A = 3;     // switch component
constexpr int kL101 = 4;      // inductor
// An index into the wire list, not into the components.
constexpr int kOpenable = 9;  // the kit's one openable wire

// What a command may leave behind. The loop below turns each kind into a fixed set of checks, so a
// new case only has to name its kind and test its own values.
enum class Effect {
    none,      // no undo step, counter unchanged, nothing built, setup unchanged
    rebuilds,  // one undo step, counter + 1, a structure built at once
    noBuild,   // one undo step, counter + 1, nothing built, the built counter follows
};

// One command with its preparation. The preparation runs before the reference values are taken, so
// its own undo steps and builds are not counted against the command.
struct Case {
    const char* name;
    std::function<void(QuarnelProcessor&)> before;  // brings the setup to where the case starts
    std::function<void(QuarnelProcessor&)> command;
    Effect effect;
    std::function<void(const qrn::Setup&)> check;  // on the setup after the command
};

void nothing(QuarnelProcessor&) {}
void noCheck(const qrn::Setup&) {}

// A memory of the kit whose designators are swapped, as a project or a host state may bring one.
void swapDesignators(QuarnelProcessor& p)
{
    // Goes through a captured montage because designators are not set directly by a command here.
    // Only two names change places; values and wiring stay as they were.
    qrn::Montage montage = p.captureMontage();
    std::swap(montage.setup.refs[0], montage.setup.refs[26]);  // R1 and R2
    p.applyMontage(montage);
}

// The undo steps memory A of the current circuit holds, counted on a copy of its history.
int undoSteps(const QuarnelProcessor& p)
{
    // Works on a copy of the workbench, so counting leaves the processor's own history untouched.
    const qrn::Workbench bench = p.view().workbench();
    const auto found = bench.histories().find(p.currentDescription()->id);
    // A circuit without an entry has no recorded step, which counts as 0.
    if (found == bench.histories().end())
        return 0;
    // A second copy, since undo moves the history's position. The setup and settings list below
    // are scratch too: each undo overwrites them, and the loop ends when undo reports that nothing
    // is left.
    auto history = found->second[0];
    qrn::Setup s = p.currentSetup();
    auto list = p.storedSettings();
    int steps = 0;
    while (history.undo(s, list)) ++steps;
    return steps;
}

// Each row runs on a fresh processor. A row marked as leaving no trace must keep setup, counter
// and history alike; the other two differ only in whether a structure is built.
TEST(EditCommands, EffectOnSetupHistoryCounterAndStructure)
{
    const std::vector<Case> cases = {
        {"source and load clamped", nothing, [](auto& p) { p.setSourceLoad(-5, 100); }, Effect::rebuilds,
         [](const qrn::Setup& s) {
             // The source is held within 0 to 10000 and the load is at least 500, so -5 and 100
             // both move to the nearest limit.
             EXPECT_EQ(s.source, 0.0);
             EXPECT_EQ(s.load, 500.0);
         }},
        {"source capped, no load kept", nothing, [](auto& p) { p.setSourceLoad(20000, kInf); }, Effect::rebuilds,
         [](const qrn::Setup& s) {
             EXPECT_EQ(s.source, 10000.0);
             // No upper limit applies to the load, so infinity is stored as given.
             EXPECT_EQ(s.load, kInf);
         }},
        {"the smallest load", nothing, [](auto& p) { p.setSourceLoad(0, 500); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_EQ(s.load, 500.0); }},
        {"source and load already stored", nothing, [](auto& p) { p.setSourceLoad(0, 1e6); }, Effect::none, noCheck},
        {"not-a-number source and load", nothing, [](auto& p) { p.setSourceLoad(kNaN, kNaN); }, Effect::none, noCheck},
        {"not-a-number source keeps the source", nothing, [](auto& p) { p.setSourceLoad(kNaN, 2000); },
         Effect::rebuilds,
         [](const qrn::Setup& s) {
             // The two arguments are judged separately: the bad source is ignored while the load
             // of 2000 is still stored, as one edit.
             EXPECT_EQ(s.source, 0.0);
             EXPECT_EQ(s.load, 2000.0);
         }},
        {"negative infinite load is the smallest", nothing, [](auto& p) { p.setSourceLoad(100, -kInf); },
         Effect::rebuilds,
         [](const qrn::Setup& s) {
             EXPECT_EQ(s.source, 100.0);
             // Unlike not-a-number, an infinite value of the wrong sign is ordered, so it clamps
             // to 500 instead of being ignored.
             EXPECT_EQ(s.load, 500.0);
         }},
        {"negative infinite source is none", [](auto& p) { p.setSourceLoad(300, 1e6); },
         [](auto& p) { p.setSourceLoad(-kInf, 1e6); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_EQ(s.source, 0.0); }},

        {"openable wire", nothing, [](auto& p) { p.toggleWire(kOpenable); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_TRUE(s.openWires[kOpenable]); }},
        {"openable wire closed again", [](auto& p) { p.toggleWire(kOpenable); },
         [](auto& p) { p.toggleWire(kOpenable); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_FALSE(s.openWires[kOpenable]); }},
        {"wire not openable", nothing, [](auto& p) { p.toggleWire(0); }, Effect::none, noCheck},
        {"wire out of range", nothing,
         [](auto& p) {
             // One index past the wire list and one below it; both must be turned away before the
             // list is read.
             p.toggleWire(1000);
             p.toggleWire(-1);
         },
         Effect::none, noCheck},

        {"position disabled", nothing, [](auto& p) { EXPECT_EQ(p.togglePosition(0, 1), qrn::kToggleDone); },
         Effect::rebuilds,
         [](const qrn::Setup& s) {
             // Positions count from 1 in the command but from 0 in the stored list, so position 1
             // is entry 0. The size is asserted first because the list may be shorter than the
             // number of positions.
             ASSERT_GE(s.disabled[0].size(), 1u);
             EXPECT_TRUE(s.disabled[0][0]);
         }},
        {"slot without a switch", nothing, [](auto& p) { EXPECT_EQ(p.togglePosition(4, 1), qrn::kToggleInvalid); },
         Effect::none, noCheck},
        {"position 0", nothing, [](auto& p) { EXPECT_EQ(p.togglePosition(0, 0), qrn::kToggleInvalid); }, Effect::none,
         noCheck},

        {"resistor value", nothing, [](auto& p) { p.setComponent(kR1, 10000, qrn::Taper::lin, 0); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_EQ(s.values[kR1], 10000.0); }},
        {"pot taper", nothing, [](auto& p) { p.setComponent(kP101, 10000, qrn::Taper::revlog10A, 0); },
         Effect::rebuilds, [](const qrn::Setup& s) { EXPECT_EQ(s.tapers[kP101], qrn::Taper::revlog10A); }},
        {"inductor winding resistance", nothing, [](auto& p) { p.setComponent(kL101, 0.12, qrn::Taper::lin, 40); },
         Effect::rebuilds, [](const qrn::Setup& s) { EXPECT_EQ(s.dcr[kL101], 40.0); }},
        {"value already stored", nothing, [](auto& p) { p.setComponent(kR1, 7500, qrn::Taper::lin, 0); }, Effect::none,
         noCheck},
        {"value refused", nothing,
         [](auto& p) {
             // Neither a negative nor a not-a-number value is clamped: the edit is dropped whole
             // and 7500 stays.
             p.setComponent(kR1, -1, qrn::Taper::lin, 0);
             p.setComponent(kR1, kNaN, qrn::Taper::lin, 0);
         },
         Effect::none, noCheck},
        {"a switch has no value", nothing, [](auto& p) { p.setComponent(kK101A, 100, qrn::Taper::lin, 0); },
         Effect::none, noCheck},

        {"component reset", [](auto& p) { p.setComponent(kR1, 10000, qrn::Taper::lin, 0); },
         [](auto& p) { p.resetComponent(kR1); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_EQ(s.values[kR1], 7500.0); }},
        {"component already at its defaults", nothing, [](auto& p) { p.resetComponent(kR1); }, Effect::none, noCheck},
        {"circuit reset keeps source and load",
         [](auto& p) {
             // Two separate edits, so that the reset has something to undo and something to keep.
             p.setComponent(kR1, 10000, qrn::Taper::lin, 0);
             p.setSourceLoad(600, 10000);
         },
         [](auto& p) { p.resetCircuit(); }, Effect::rebuilds,
         [](const qrn::Setup& s) {
             // The resistor returns to its default, while source and load stay at the prepared 600
             // and 10000, which differ from the defaults of 0 and 1e6.
             EXPECT_EQ(s.values[kR1], 7500.0);
             EXPECT_EQ(s.source, 600.0);
             EXPECT_EQ(s.load, 10000.0);
         }},
        {"circuit already at its defaults", nothing, [](auto& p) { p.resetCircuit(); }, Effect::none, noCheck},

        {"series mode on", nothing, [](auto& p) { p.setSeriesMode(true); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_TRUE(s.seriesMode); }},
        {"series mode already off", nothing, [](auto& p) { p.setSeriesMode(false); }, Effect::none, noCheck},
        {"value snapped to its series", [](auto& p) { p.setComponent(kR1, 7400, qrn::Taper::lin, 0); },
         [](auto& p) { p.adoptSeriesValues(); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_EQ(s.values[kR1], 7500.0); }},
        {"values already in their series", nothing, [](auto& p) { p.adoptSeriesValues(); }, Effect::none, noCheck},

        {"designators renumbered", swapDesignators, [](auto& p) { p.renumber(); }, Effect::noBuild,
         [](const qrn::Setup& s) {
             // Index 26 holds the kit's second resistor, so renumbering gives back exactly the
             // names that the preparation swapped.
             EXPECT_EQ(s.refs[0], "R1");
             EXPECT_EQ(s.refs[26], "R2");
         }},
        {"designators already in order", [](auto& p) { p.renumber(); }, [](auto& p) { p.renumber(); }, Effect::none,
         noCheck},

        {"link off", nothing, [](auto& p) { p.setLinked(0, false); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_FALSE(s.links[0]); }},
        {"link on", [](auto& p) { p.setLinked(0, false); }, [](auto& p) { p.setLinked(0, true); }, Effect::rebuilds,
         [](const qrn::Setup& s) { EXPECT_TRUE(s.links[0]); }},
        {"link already on", nothing, [](auto& p) { p.setLinked(0, true); }, Effect::none, noCheck},
        {"no such link", nothing,
         [](auto& p) {
             // The kit's one link has index 0, so these calls lie just past the list and just
             // before it.
             p.setLinked(1, true);
             p.setLinked(-1, true);
         },
         Effect::none, noCheck},

        {"positions only", nothing,
         [](auto& p) {
             // The callback claims a change, yet only knob and switch positions differ. Positions
             // belong to the parameters, so the edit is no step and the changed positions are not
             // kept either.
             p.editStructure([](const qrn::Schematic&, qrn::Setup& s) {
                 s.knobs[0] = 0.9;
                 s.switches[0] = 2;
                 return true;
             });
         },
         Effect::none, noCheck},
        {"an edit reporting no change", nothing,
         [](auto& p) {
             // The callback's result decides: returning false discards the 42 it wrote, so it
             // cannot be working on the stored setup itself.
             p.editStructure([](const qrn::Schematic&, qrn::Setup& s) {
                 s.source = 42;
                 return false;
             });
         },
         Effect::none, noCheck},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per row keeps history and counters from carrying over between rows.
        Prepared t;
        auto& p = *t.p;
        c.before(p);
        // Takes up what the preparation built. Without it, a structure still waiting would pass
        // for the command's own.
        t.block();
        // Starting point for the checks below: no build may be pending, or a later build could
        // belong to the preparation.
        ASSERT_EQ(p.view().builtCounter(), t.counter());
        // The undo step of the preparation (if any) is not the command's.
        const bool couldUndo = p.canUndo();
        // Counted as well as asking canUndo, which after a preparation with its own step is true
        // already and would not show an extra one.
        const int stepsBefore = undoSteps(p);
        const qrn::Setup before = p.currentSetup();
        const int counter = t.counter();

        c.command(p);

        const qrn::Setup after = p.currentSetup();
        const int stepsAfter = undoSteps(p);
        switch (c.effect) {
        case Effect::none:
            // The comparison covers the whole setup, so a refused edit that slipped in any other
            // change is caught here.
            EXPECT_EQ(after, before) << "not even the positions change";
            EXPECT_EQ(t.counter(), counter);
            EXPECT_EQ(stepsAfter, stepsBefore);
            EXPECT_EQ(p.canUndo(), couldUndo);
            EXPECT_FALSE(t.built());
            break;
        case Effect::rebuilds: {
            EXPECT_NE(after, before);
            EXPECT_EQ(t.counter(), counter + 1);
            EXPECT_EQ(stepsAfter, stepsBefore + 1);
            ASSERT_NE(t.waiting(), nullptr) << "built at once, not at the next tick";
            // The structure handed over is compared with one built from the setup after the
            // command, so a build from the old setup fails.
            EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, after)));
            EXPECT_EQ(p.view().builtCounter(), t.counter());
            t.block();
            break;
        }
        case Effect::noBuild:
            EXPECT_NE(after, before);
            EXPECT_EQ(t.counter(), counter + 1);
            EXPECT_EQ(stepsAfter, stepsBefore + 1);
            EXPECT_FALSE(t.built());
            // The built counter has to move along with the edit counter although nothing was
            // built. If it stayed behind, the next timer tick would take the structure for stale
            // and build it again.
            EXPECT_EQ(p.view().builtCounter(), t.counter()) << "the timer must not build an identical structure";
            EXPECT_FALSE(p.structureIsStale());
            break;
        }
        // Runs last, for every kind, and on the setup read just after the command.
        c.check(after);
    }
}

// The shortcut of a designator edit, moving the built counter along, is right only when nothing
// else is waiting to be built.
TEST(EditCommands, DesignatorEditKeepsAPendingBuild)
{
    Prepared t;
    auto& p = *t.p;
    swapDesignators(p);
    t.block();
    // A change committed without its own build (as a snapshot edit or a restored state leaves
    // it): the timer has yet to build for it.
    p.addStoredSetting("Voix");
    // Confirms that the stored setting moved the edit counter without a build; otherwise the rest
    // would prove nothing.
    ASSERT_TRUE(p.structureIsStale());
    p.renumber();
    EXPECT_TRUE(p.structureIsStale()) << "renumbering must not mark the pending build as done";
    // The timer makes the build that was due before the renumbering, and afterwards the two
    // counters agree again.
    p.timerCallback();
    EXPECT_TRUE(t.built());
    EXPECT_EQ(p.view().builtCounter(), t.counter());
}

TEST(EditCommands, TogglingTheLastEnabledPositionIsRefused)
{
    Prepared t;
    auto& p = *t.p;
    const auto kit = p.currentDescription();
    // The slot number is not a control index, so the switch is looked up first to learn how many
    // positions it has.
    const int positions = kit->controls[std::size_t(kit->switchControl(0))].positionCount;
    // Disables all positions but the last. With four positions, 1 to 3 succeed, 4 is refused
    // because it is the only one left, and 5 is invalid.
    for (int position = 1; position < positions; ++position) ASSERT_EQ(p.togglePosition(0, position), qrn::kToggleDone);
    const int counter = t.counter();
    EXPECT_EQ(p.togglePosition(0, positions), qrn::kToggleRefused);
    // A refusal commits nothing, so the counter stays where the earlier toggles left it.
    EXPECT_EQ(t.counter(), counter);
    EXPECT_EQ(p.togglePosition(0, positions + 1), qrn::kToggleInvalid);
}

TEST(EditCommands, LinkingMovesTheSecondSwitchToTheFirst)
{
    Prepared t;
    auto& p = *t.p;
    const auto kit = p.currentDescription();
    const auto& link = kit->links[0];
    const juce::String first = plugin::switchId(link.slotA);
    const juce::String second = plugin::switchId(link.slotB);
    // Unlinked first, so that the two switches can be set apart to 2 and 4.
    p.setLinked(0, false);  // the kit's pair starts linked
    setParameter(p, first, 2);
    setParameter(p, second, 4);
    // Lets the timer take note of both moves before linking, so that only the link's own move is
    // observed below.
    p.timerCallback();

    qrn_test::HostListener host(p);
    p.setLinked(0, true);
    EXPECT_EQ(t.parameter(second), 2.0f);
    EXPECT_EQ(t.parameter(first), 2.0f);
    // The move is reported to the host as one complete gesture on the second switch; the first,
    // which already stands at 2, gets none.
    EXPECT_EQ(host.begins[second], 1);
    EXPECT_EQ(host.ends[second], 1);
    EXPECT_EQ(host.begins[first], 0);
    // Both remembered positions follow at once. Otherwise the next tick would see the second
    // switch as moved and might align the pair again.
    EXPECT_EQ(p.view().lastSwitch(link.slotA), 2);
    EXPECT_EQ(p.view().lastSwitch(link.slotB), 2);
    p.timerCallback();
    EXPECT_EQ(t.parameter(first), 2.0f) << "the timer sees neither switch as moved";

    // Linking an already linked pair commits nothing but still aligns the second switch.
    setParameter(p, second, 5);
    // Taken after the move to 5, so only the repeated link call is measured.
    const int counter = t.counter();
    host.clear();
    p.setLinked(0, true);
    EXPECT_EQ(t.counter(), counter);
    EXPECT_EQ(t.parameter(second), 2.0f);
    EXPECT_EQ(host.begins[second], 1);

    // Already in place: no gesture at all.
    host.clear();
    // Both switches stand at 2 by now, so there is neither an edit to commit nor a parameter to
    // move.
    p.setLinked(0, true);
    EXPECT_TRUE(host.begins.empty());

    // Unlinking leaves both parameters alone.
    setParameter(p, first, 3);
    host.clear();
    p.setLinked(0, false);
    // No timer tick ran after the first switch went to 3, so the second is still at 2; the next
    // checks show that unlinking does not align them.
    EXPECT_FALSE(p.currentSetup().links[0]);
    EXPECT_EQ(t.parameter(first), 3.0f);
    EXPECT_EQ(t.parameter(second), 2.0f);
    EXPECT_TRUE(host.changes.empty());
}

// The series set counts as an edit for the counter and the build but stays out of the undo
// history.
TEST(EditCommands, SeriesChoiceRebuildsWithoutAnUndoStep)
{
    Prepared t;
    auto& p = *t.p;
    const qrn::SeriesSet chosen = p.currentSeries();
    const int counter = t.counter();
    // Choosing the set already in use must cost nothing: no count and no build.
    p.setSeries(chosen);
    EXPECT_EQ(t.counter(), counter);
    EXPECT_FALSE(t.built());

    // Changes the pots' series alone, which is enough to make the sets differ.
    qrn::SeriesSet other = chosen;
    other.pots = qrn::Series::E12;
    p.setSeries(other);
    EXPECT_EQ(t.counter(), counter + 1);
    EXPECT_TRUE(t.built());
    EXPECT_EQ(p.currentSeries().pots, qrn::Series::E12);
    EXPECT_FALSE(p.canUndo());
}

TEST(EditCommands, HundredUndoStepsAreKept)
{
    Prepared t;
    auto& p = *t.p;
    // Stores 1001 to 1101 in turn, each value different, so each call is one undo step.
    for (int i = 1; i <= 101; ++i) p.setComponent(kR1, 1000.0 + i, qrn::Taper::lin, 0);
    EXPECT_EQ(p.currentSetup().values[kR1], 1101.0);
    // From 1101, a hundred steps back end at 1101 - 100 = 1001; canUndo is asserted on each round,
    // so a shorter history fails at its exact step.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(p.canUndo()) << i;
        p.undo();
    }
    // The first step (back to 7500) was forgotten: the oldest state left is after the first edit.
    EXPECT_EQ(p.currentSetup().values[kR1], 1001.0);
    EXPECT_FALSE(p.canUndo());
    const int counter = t.counter();
    p.undo();
    EXPECT_EQ(t.counter(), counter) << "an undo with nothing to undo changes nothing";
    EXPECT_EQ(p.currentSetup().values[kR1], 1001.0);
    // The refused undo must not have dropped the steps that can be redone.
    EXPECT_TRUE(p.canRedo());
}

TEST(EditCommands, UndoAndRedoRestoreTheCircuitButNotThePositions)
{
    Prepared t;
    auto& p = *t.p;
    p.setComponent(kR1, 10000, qrn::Taper::lin, 0);
    // Takes up the edit's structure, so what is waiting after the undo is the undo's own.
    t.block();
    // Both positions are set after the edit was recorded. An undo that restored the whole earlier
    // setup would put them back, which the checks below rule out.
    setParameter(p, "knob1", 0.8f);
    setParameter(p, "switch1", 2);

    int counter = t.counter();
    p.undo();
    EXPECT_EQ(t.counter(), counter + 1);
    ASSERT_NE(t.waiting(), nullptr);
    // An undo hands over its structure at once, like an edit, and it must match the restored
    // circuit.
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, p.currentSetup())));
    t.block();
    EXPECT_EQ(p.currentSetup().values[kR1], 7500.0);
    EXPECT_FLOAT_EQ(t.parameter("knob1"), 0.8f);
    EXPECT_EQ(t.parameter("switch1"), 2.0f);
    EXPECT_FALSE(p.canUndo());
    EXPECT_TRUE(p.canRedo());

    // Taken again because the undo itself counted as one change.
    counter = t.counter();
    p.redo();
    EXPECT_EQ(t.counter(), counter + 1);
    EXPECT_TRUE(t.built());
    EXPECT_EQ(p.currentSetup().values[kR1], 10000.0);
    EXPECT_FALSE(p.canRedo());

    // A new edit after an undo forgets the redo step.
    p.undo();
    // A different edit from the one undone; it starts a new branch, and the step to 10000 can no
    // longer be reached.
    p.toggleWire(kOpenable);
    EXPECT_FALSE(p.canRedo());
    counter = t.counter();
    p.redo();
    // With no step to redo, the call leaves the counter alone.
    EXPECT_EQ(t.counter(), counter);
}

}  // namespace
