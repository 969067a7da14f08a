// The workbench's setup gate and edit commands, snapshots, undo and redo, the audio preview, the
// series choice, which linked switch leads, and the descriptions' language, without the plug-in.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "session/default_montage.h"
#include "tests/session/workbench_fixture.h"

namespace qrn {
namespace {

using fixtures::bench;
using fixtures::other;
using fixtures::twoCircuits;
using fixtures::valuesOf;

// Indexes into the setup's component lists, fixed by the order of the components in the bench
// description. Reordering that description means changing these two.
constexpr int kC1 = 1;
constexpr int kR2 = 5;

// An edit reports whether it changed something, but the gate also compares the setups itself. The
// kind of change decides the answer, and anything other than none must be one undo step that leads
// back exactly.
TEST(WorkbenchSetupGate, KeepsOnlyWhatChangesMoreThanThePositions)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Workbench::SetupEdit edit;
        SetupChange expected;
    } cases[] = {
        {"positions only",
         [](const Schematic&, qrn::Setup& s) {
             // The edit returns true, yet the answer is none and the setup stays as it was:
             // positions changed through the gate are dropped, not stored.
             s.knobs[0] = 0.1;
             s.switches[0] = 3;
             return true;
         },
         SetupChange::none},
        {"an edit that says it changed nothing",
         [](const Schematic&, qrn::Setup& s) {
             // The value really is changed before false is returned, so the test also shows that a
             // declined edit leaves the workbench's setup untouched.
             s.values[1] = 1e-6;
             return false;
         },
         SetupChange::none},
        {"a designator",
         [](const Schematic&, qrn::Setup& s) {
             // A designator is kept and can be undone like the rest, but is reported apart from a
             // circuit change, since it alters no value.
             s.refs[std::size_t(kR2)] = "R9";
             return true;
         },
         SetupChange::designators},
        {"a value",
         [](const Schematic&, qrn::Setup& s) {
             s.values[std::size_t(kC1)] = 4.7e-8;
             return true;
         },
         SetupChange::circuit},
        {"the load",
         [inf](const Schematic&, qrn::Setup& s) {
             // Flips between no load and 10 kilohms, so the load changes whatever the fixture
             // starts with. Infinity equals itself, which makes the comparison valid.
             s.load = s.load == inf ? 10000.0 : inf;
             return true;
         },
         SetupChange::circuit},
    };
    for (const auto& c : cases) {
        // A new workbench per case: canUndo would otherwise still see the step of an earlier one.
        Workbench w = twoCircuits();
        const qrn::Setup before = w.setup();
        const SetupChange change = w.editSetup(c.edit);
        EXPECT_EQ(change, c.expected) << c.what;
        if (c.expected == SetupChange::none) {
            EXPECT_EQ(w.setup(), before) << c.what;
            EXPECT_FALSE(w.canUndo()) << c.what;
        } else {
            EXPECT_NE(w.setup(), before) << c.what;
            EXPECT_TRUE(w.canUndo()) << c.what;
            // Stops here on failure, since the comparison after it would say nothing if no step
            // was undone.
            ASSERT_TRUE(w.undo()) << c.what;
            EXPECT_EQ(w.setup(), before) << c.what;
        }
    }
}

// Source and load are limited separately, so a bad number for one does not keep the other from
// being set.
TEST(WorkbenchCommands, SourceAndLoadAreKeptWithinTheirLimits)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The source is held between 0 and 10000: -5 gives 0 and 20000 gives 10000. The load has a
    // lower limit but no upper one: infinity stays, as no load, while 100 and minus infinity are
    // raised to the minimum. A NaN keeps the value in place, which is 600 or 10000 because of the
    // reset between cases.
    const struct {
        double source, load;
        double expectedSource, expectedLoad;
    } cases[] = {
        {600.0, 20000.0, 600.0, 20000.0}, {-5.0, 100.0, 0.0, kMinLoadResistance},
        {2e4, inf, 10000.0, inf},         {nan, -inf, 600.0, kMinLoadResistance},
        {50.0, nan, 50.0, 10000.0},
    };
    Workbench w = twoCircuits();
    // Sets the known values that the NaN cases fall back on. It must be a real change, so the
    // fixture may not already start with this pair.
    ASSERT_NE(w.setSourceLoad(600.0, 10000.0), SetupChange::none);
    for (const auto& c : cases) {
        w.setSourceLoad(c.source, c.load);
        EXPECT_EQ(w.setup().source, c.expectedSource) << c.source << " " << c.load;
        EXPECT_EQ(w.setup().load, c.expectedLoad) << c.source << " " << c.load;
        // The next case starts from the same place.
        w.setSourceLoad(600.0, 10000.0);
    }
}

// Tells two failures apart: refused, for the last position still enabled, and invalid, for a
// switch the circuit does not have. Neither changes the setup.
TEST(WorkbenchCommands, TogglingTheLastEnabledPositionIsRefusedWithoutATrace)
{
    Workbench w = twoCircuits();
    int status = -1;
    // The third switch (slot 3) has two positions: the first may go, the second may not.
    EXPECT_EQ(w.togglePosition(3, 1, status), SetupChange::circuit);
    // The return value says what became of the setup, while the status says why, which a plain
    // none could not.
    EXPECT_EQ(status, kToggleDone);
    // Taken after the successful toggle, so it holds slot 3 with position 1 disabled and 2 as the
    // one left.
    const qrn::Setup before = w.setup();
    EXPECT_EQ(w.togglePosition(3, 2, status), SetupChange::none);
    EXPECT_EQ(status, kToggleRefused);
    // Slot 4 is free in the bench, whose switches use slots 0, 1 and 3.
    EXPECT_EQ(w.togglePosition(4, 1, status), SetupChange::none);
    EXPECT_EQ(status, kToggleInvalid);
    EXPECT_EQ(w.setup(), before);
}

// A link can be followed from either of its switches, and -1 stands for no partner, whether the
// slot is in no link, is negative or its link is switched off.
TEST(WorkbenchCommands, LinksJoinTwoSwitchesOnlyWhileSet)
{
    Workbench w = twoCircuits();
    EXPECT_EQ(w.linkedPartner(0), 1);
    EXPECT_EQ(w.linkedPartner(1), 0);
    EXPECT_EQ(w.linkedPartner(3), -1) << "a switch of no link";
    EXPECT_EQ(w.linkedPartner(-1), -1);

    // Unlinking alters how the circuit behaves, so it is reported as a circuit change and not as
    // none, although no component value moves.
    EXPECT_EQ(w.setLinked(0, false), SetupChange::circuit);
    EXPECT_EQ(w.linkedPartner(0), -1);
    EXPECT_EQ(w.setLinked(1, true), SetupChange::none) << "no such link: nothing";
    EXPECT_EQ(w.setLinked(-1, true), SetupChange::none);
    EXPECT_EQ(w.setLinked(0, true), SetupChange::circuit);
    EXPECT_EQ(w.linkedPartner(1), 0);
}

// The bench links switch slots 0 (first) and 1 (second); slot 3 belongs to no link.
enum class LinkState { set, unset, unlisted };

// Builds a workbench with the link on, off or absent from the setup. It goes through editSetup, so
// the gate must keep a list of another length than the description's, as unlisted needs.
Workbench withLink(LinkState state)
{
    Workbench w = twoCircuits();
    w.editSetup([state](const Schematic&, qrn::Setup& s) {
        if (state == LinkState::unset)
            s.links[0] = false;
        if (state == LinkState::unlisted)
            s.links.clear();  // saved before the link existed: the description's default, linked
        // For set nothing was altered, and saying true does no harm: the gate compares the setups
        // itself and finds no change.
        return true;
    });
    return w;
}

// Slot counts from 0 and position from 1. The position travels as a double, the form in which a
// write also carries knob travel and gain.
ParameterWrite switchTo(int slot, int position)
{
    return {ParameterWrite::Target::switchPosition, slot, double(position)};
}

// switchWrites gives the switch that was set first and then its partner at the same position.
// Either switch can lead; with the link off, the partner is left where it is.
TEST(WorkbenchLinks, TheSwitchTheUserSetsLeadsItsPartner)
{
    // The order of the writes is part of what is expected. Slots 5 and -1 name no switch and give
    // an empty list, not a write that the owner would have to filter out.
    const struct {
        const char* what;
        LinkState link;
        int slot, position;
        ParameterWrites expected;
    } cases[] = {
        {"the first", LinkState::set, 0, 3, {switchTo(0, 3), switchTo(1, 3)}},
        {"the second", LinkState::set, 1, 2, {switchTo(1, 2), switchTo(0, 2)}},
        {"unlinked", LinkState::unset, 1, 2, {switchTo(1, 2)}},
        {"a link the setup has no entry for", LinkState::unlisted, 0, 3, {switchTo(0, 3), switchTo(1, 3)}},
        {"a switch of no link", LinkState::set, 3, 2, {switchTo(3, 2)}},
        {"no such slot", LinkState::set, 5, 2, {}},
        {"a negative slot", LinkState::set, -1, 2, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(withLink(c.link).switchWrites(c.slot, c.position), c.expected) << c.what;
}

// Covers the moment a link is switched on with the switches apart. Here the first switch decides,
// since neither has just been moved.
TEST(WorkbenchLinks, LinkingMovesTheSecondSwitchToTheFirst)
{
    // The linked pair stands at 3 and 1, so the second has to go to 3. The other slots are there
    // to fill the array.
    const std::array<int, kSwitchSlots> switches{3, 1, 1, 2, 1};
    // The second switch, which really moves, comes first, and the first switch is written at the
    // position it already has. An inactive link or an unknown index gives no writes.
    const struct {
        const char* what;
        LinkState link;
        int index;
        ParameterWrites expected;
    } cases[] = {
        // Both are written: the owner then sees both where they stand.
        {"set", LinkState::set, 0, {switchTo(1, 3), switchTo(0, 3)}},
        {"unlisted, linked by default", LinkState::unlisted, 0, {switchTo(1, 3), switchTo(0, 3)}},
        {"unset", LinkState::unset, 0, {}},
        {"no such link", LinkState::set, 1, {}},
        {"a negative index", LinkState::set, -1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(withLink(c.link).linkWrites(c.index, switches), c.expected) << c.what;
}

// followWrites compares the positions now with those last seen to find which linked switch the
// host moved, then brings the other one along.
TEST(WorkbenchLinks, AfterAHostMoveTheSwitchThatMovedLeads)
{
    // Both were seen at 2.
    const std::array<int, kSwitchSlots> seen{2, 2, 1, 2, 1};
    // Just the switch left behind is written: going from 2 and 2 to 2 and 3 gives one write, the
    // first switch to 3. When both moved the first leads, so 3 and 1 sends the second to 3. If
    // they already agree there is nothing to write.
    const struct {
        const char* what;
        LinkState link;
        int first, second;  // where the host has them now
        ParameterWrites expected;
    } cases[] = {
        {"only the second moved", LinkState::set, 2, 3, {switchTo(0, 3)}},
        {"only the first moved", LinkState::set, 1, 2, {switchTo(1, 1)}},
        {"both moved: the first leads", LinkState::set, 3, 1, {switchTo(1, 3)}},
        {"both moved to the same position", LinkState::set, 3, 3, {}},
        {"unlinked: no follower", LinkState::unset, 2, 3, {}},
        {"a link the setup has no entry for is followed", LinkState::unlisted, 2, 1, {switchTo(0, 1)}},
    };
    for (const auto& c : cases) {
        // Starts from the seen positions so that slots 0 and 1 are the sole possible differences.
        std::array<int, kSwitchSlots> switches = seen;
        switches[0] = c.first;
        switches[1] = c.second;
        EXPECT_EQ(withLink(c.link).followWrites(switches, seen), c.expected) << c.what;
    }
    // Apart after a state change that neither tick saw: the first leads.
    EXPECT_EQ(withLink(LinkState::set).followWrites({1, 3, 1, 2, 1}, {1, 3, 1, 2, 1}), ParameterWrites{switchTo(1, 1)});
}

// The series is kept beside the setup, so choosing one gives no undo step. setSeries returns true
// just for a real change.
TEST(WorkbenchCommands, SeriesChoiceIsNoEditOfTheSetup)
{
    Workbench w = twoCircuits();
    EXPECT_FALSE(w.setSeries(SeriesSet{})) << "the series in use";
    SeriesSet chosen;
    chosen.resistors = Series::E96;
    EXPECT_TRUE(w.setSeries(chosen));
    EXPECT_EQ(w.series().resistors, Series::E96);
    EXPECT_FALSE(w.canUndo());
}

// Snapshots share one history with the circuit edits. The test mixes both kinds and checks that
// undo and redo bring back the list and the circuit together.
TEST(WorkbenchSnapshots, EachChangeIsOneUndoStepWithTheCircuitOfItsTime)
{
    Workbench w = twoCircuits();
    // The second argument becomes the gain, which a snapshot stores along with the positions.
    ParameterValues live = valuesOf(w.setup(), -2.0);
    live.knobs[0] = 0.3;
    // Returns the index of the new snapshot, which goes at the end of the list.
    EXPECT_EQ(w.addStoredSetting("un", live), 0);
    live.knobs[0] = 0.6;
    EXPECT_EQ(w.addStoredSetting("deux", live), 1);
    ASSERT_EQ(w.storedSettings().size(), 2u);
    EXPECT_EQ(w.storedSettings()[0].knobs[0], 0.3);
    EXPECT_EQ(w.storedSettings()[1].gain, -2.0);

    EXPECT_FALSE(w.renameStoredSetting(0, "un")) << "the same name is no change";
    EXPECT_FALSE(w.renameStoredSetting(2, "x"));
    EXPECT_TRUE(w.renameStoredSetting(0, "premier"));
    EXPECT_FALSE(w.moveStoredSetting(0, 0));
    // With two snapshots the last valid target is 1, so moving to 2 is refused and not taken as
    // moving to the end.
    EXPECT_FALSE(w.moveStoredSetting(0, 2));
    // The order is now "deux", "premier", so index 1 below means the renamed snapshot.
    EXPECT_TRUE(w.moveStoredSetting(0, 1));
    EXPECT_EQ(w.storedSettings()[1].name, "premier");
    live.knobs[0] = 0.9;
    EXPECT_FALSE(w.updateStoredSetting(-1, live));
    EXPECT_TRUE(w.updateStoredSetting(1, live));
    EXPECT_EQ(w.storedSettings()[1].knobs[0], 0.9);
    EXPECT_EQ(w.storedSettings()[1].name, "premier") << "an update keeps the name";

    ASSERT_EQ(w.setComponent(kC1, 4.7e-8, Taper::lin, 0.0), SetupChange::circuit);
    // Holds C1 at 4.7e-8, the value in force when the snapshot is deleted below.
    const qrn::Setup withSnapshots = w.setup();
    EXPECT_FALSE(w.deleteStoredSetting(5));
    // Deletes "deux", which the earlier move put first.
    EXPECT_TRUE(w.deleteStoredSetting(0));
    ASSERT_TRUE(w.setComponent(kC1, 1e-8, Taper::lin, 0.0) == SetupChange::circuit);

    // The first undo takes C1 from 1e-8 back to 4.7e-8; the second brings back the deleted
    // snapshot and must leave C1 at 4.7e-8.
    ASSERT_TRUE(w.undo());
    ASSERT_TRUE(w.undo());
    EXPECT_EQ(w.storedSettings().size(), 2u) << "the deleted snapshot is back";
    EXPECT_EQ(w.setup().values, withSnapshots.values) << "with the circuit of its time";
    // Redoes the deletion alone: "premier" is left, and the last change of C1 is still waiting to
    // be redone.
    ASSERT_TRUE(w.redo());
    EXPECT_EQ(w.storedSettings().size(), 1u);
    EXPECT_EQ(w.storedSettings()[0].name, "premier");
}

// recallStoredSetting returns the writes for the owner to carry out. Stored numbers may be
// damaged, so they are limited to what the circuit's own controls can take.
TEST(WorkbenchSnapshots, RecallWritesTheCircuitsOwnControlsClampedInTheirOrder)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), 1.5);
    EXPECT_TRUE(w.recallStoredSetting(0, live).empty()) << "no snapshot yet";
    // editStored changes the list directly, which lets the test put in values that no live control
    // would give.
    ASSERT_TRUE(w.editStored([](std::vector<StoredSetting>& list) {
        StoredSetting s;
        s.name = "abîmé";
        // Knob slots 0 and 2 are used by the bench: NaN must become 0 and 2.0 must become 1. The
        // other four hold plausible values, so a write for an unused slot would show.
        s.knobs = {std::numeric_limits<double>::quiet_NaN(), 0.4, 2.0, 0.7, 0.8, 0.9};
        // Slot 0 has three positions, so 9 becomes 3; slot 1 keeps 2; slot 3 has position 0 raised
        // to 1. Slots 2 and 4 belong to no control of the bench and are skipped.
        s.switches = {9, 2, 5, 0, 4};
        s.gain = -7.0;
        list.push_back(s);
        return true;
    }));
    const ParameterWrites writes = w.recallStoredSetting(0, live);
    using T = ParameterWrite::Target;
    // The bench's controls in its order: knob1, knob3, switch1, switch2, switch4. A NaN knob is 0,
    // values beyond the travel or the positions are clamped; unused slots get no write.
    const ParameterWrites expected = {
        {T::knob, 0, 0.0},           {T::knob, 2, 1.0},           {T::switchPosition, 0, 3.0},
        {T::switchPosition, 1, 2.0}, {T::switchPosition, 3, 1.0}, {T::gain, 0, -7.0},
    };
    EXPECT_EQ(writes, expected);
    // Just past the end of a list of one, and below 0: an index without a snapshot writes nothing.
    EXPECT_TRUE(w.recallStoredSetting(1, live).empty());
    EXPECT_TRUE(w.recallStoredSetting(-1, live).empty());
}

// The host owns the positions, so undoing a circuit edit must not turn a knob back to where it was
// when the edit was made.
TEST(WorkbenchHistory, UndoAndRedoMoveTheCircuitButNotThePositions)
{
    Workbench w = twoCircuits();
    EXPECT_FALSE(w.undo());
    EXPECT_FALSE(w.redo());
    const qrn::Setup start = w.setup();
    ASSERT_EQ(w.setComponent(kC1, 4.7e-8, Taper::lin, 0.0), SetupChange::circuit);
    const qrn::Setup edited = w.setup();
    // Positions reach the setup only through a memory; here one comes back with new positions.
    Montage moved = w.captureMontage(valuesOf(edited, 0.0));
    // The montage carries the present circuit with another knob position, the sole difference from
    // what the workbench holds.
    moved.setup.knobs[0] = 0.05;
    // Bringing back a memory that differs in positions alone adds no undo step: the single undo
    // after it reaches the component edit.
    w.applyMontage(moved);
    ASSERT_TRUE(w.undo());
    EXPECT_EQ(w.setup().values, start.values);
    EXPECT_EQ(w.setup().knobs[0], 0.05) << "the positions stay where the host has them";
    EXPECT_TRUE(w.canRedo());
    ASSERT_TRUE(w.redo());
    EXPECT_EQ(w.setup().values, edited.values);
    // The one undone step has been redone, so nothing is left ahead.
    EXPECT_FALSE(w.redo());
}

// A preview lets a value be heard before it is accepted. setupToHear takes the circuit from the
// preview and the positions from the host, while setup() stays as it was.
TEST(WorkbenchPreview, HeardOnlyForACircuitOfTheSameSizeUntilCleared)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), 0.0);
    live.knobs[0] = 0.2;
    EXPECT_FALSE(w.clearAudioPreview()) << "none to clear";

    qrn::Setup preview = w.setup();
    preview.values[std::size_t(kC1)] = 4.7e-8;
    // Differs from the live 0.2, so the checks can tell which of the two positions is used.
    preview.knobs[0] = 0.9;
    w.setAudioPreview(preview);
    EXPECT_EQ(w.setupToHear(live).values[std::size_t(kC1)], 4.7e-8);
    EXPECT_EQ(w.setupToHear(live).knobs[0], 0.2) << "the host's positions are heard";
    EXPECT_EQ(w.setup().values[std::size_t(kC1)], defaultSetup(bench()).values[std::size_t(kC1)])
        << "the setup is left alone";

    qrn::Setup foreign = preview;
    // One value short of the circuit, like a preview made for another description. Using its lists
    // by this circuit's indexes would read past the end.
    foreign.values.pop_back();
    w.setAudioPreview(foreign);
    EXPECT_EQ(w.setupToHear(live), w.setupWith(live)) << "another circuit's preview is not heard";

    // True although the preview was not being heard: one that does not fit is still held until it
    // is cleared or replaced.
    EXPECT_TRUE(w.clearAudioPreview());
    EXPECT_FALSE(w.previewActive());
}

// Changing language swaps the descriptions, not the state. Descriptions are compared as pointers,
// so the checks are about which object is used and not just about equal content.
TEST(WorkbenchLanguage, DescriptionsFollowTheSetupStaysAndCopiesAreMadeOnce)
{
    std::string text = fixtures::kBenchDescription;
    const std::string name = R"("name": "Banc")";
    // Turns the plain name into one with translations. The fixture must contain the name spelled
    // exactly so, spacing included: if find fails, replace throws out_of_range.
    text.replace(text.find(name), name.size(), R"("name": {"fr": "Banc", "en": "Bench"})");
    const auto translated = fixtures::shared(fixtures::load(text));
    const auto plain = fixtures::shared(other());
    Workbench w(DescriptionList{translated, plain});
    // An edit made before the change of language, so that a setup reset to its defaults by the
    // swap would be noticed.
    ASSERT_EQ(w.setComponent(kC1, 4.7e-8, Taper::lin, 0.0), SetupChange::circuit);
    const qrn::Setup edited = w.setup();

    // Prepares the list without using it; the owner puts it in place later with useDescriptions.
    const DescriptionList english = w.descriptionsIn("en");
    ASSERT_EQ(english.size(), 2u);
    EXPECT_EQ(english[0]->name, "Bench");
    EXPECT_EQ(english[1], plain) << "a description without translations is its base";
    EXPECT_EQ(w.descriptions()[0], translated) << "asking changes nothing";

    w.useDescriptions("en", english);
    EXPECT_EQ(w.languageCode(), "en");
    EXPECT_EQ(w.description(), english[0]);
    EXPECT_EQ(w.setup(), edited);
    // The base descriptions stay available after the swap, so later translations start from them
    // and not from a translated copy.
    EXPECT_EQ(w.baseDescriptions()[0], translated);
    // The same pointer as before: a second request returns the stored copy, so whoever holds the
    // first one still has the description in use.
    EXPECT_EQ(w.descriptionsIn("en")[0], english[0]) << "the copies are made once";
    // For French the base object itself comes back, not a copy, so returning to it restores the
    // very description the workbench began with.
    EXPECT_EQ(w.descriptionsIn("fr")[0], translated);
    w.useDescriptions("fr", w.descriptionsIn("fr"));
    EXPECT_EQ(w.description(), translated);
}

}  // namespace
}  // namespace qrn
