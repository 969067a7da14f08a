// Memories A and B, circuits, snapshots, undo across memory and circuit changes, compensation, the
// audio preview, opening a project and the descriptions' language, through the processor over
// the seven built-in circuits.

#include "tests/plugin/session_fixture.h"

#include <cmath>
#include <limits>

#include "core/translation.h"
#include "session/default_montage.h"
#include "sim/curve.h"
#include "ui/strings.h"

namespace {

using qrn_test::HostListener;
using qrn_test::Prepared;
using qrn_test::setParameter;

// An index into Setup::values, so it holds as long as R1 stays the first of the kit's components.
// Checks below read 7500 as the sign that an edit was undone or was not made.
constexpr int kR1Index = 0;  // the kit's resistor R1, 7500 ohm

std::vector<std::string> names(const std::vector<qrn::StoredSetting>& list)
{
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.name);
    return out;
}

// Reads the setup being edited, not what is heard: during an audio preview the two differ. The
// index is not checked, and a negative one would turn into a huge std::size_t.
double valueOf(QuarnelProcessor& p, int component) { return p.currentSetup().values[std::size_t(component)]; }

// ---- applyMontage ------------------------------------------------------------------------------

TEST(ApplyMontage, SetsOnlyTheParametersThatDifferEachInAGesture)
{
    Prepared t;
    auto& p = *t.p;
    setParameter(p, "knob6", 0.4f);  // the kit has no sixth knob: applying puts it back to rest
    setParameter(p, "switch5", 7);   // nor a fifth switch

    // Captured from the live state, so apart from the two stray slots above, whatever the lines
    // below leave alone already matches its parameter and must cause no gesture when the montage
    // is applied.
    qrn::Montage montage = p.captureMontage();
    montage.setup.knobs[0] = 0.2;
    montage.setup.switches[0] = 2;
    montage.setup.knobs[5] = 0.9;  // ignored: no control
    montage.setup.values[kR1Index] = 10000;
    montage.gain = 3.5;
    montage.storedSettings = {{"un", {}, {1, 1, 1, 1, 1}, 0.0}};

    // Attached after the test's own parameter changes, so that the counts hold the gestures of
    // applyMontage alone.
    HostListener host(p);
    const int counter = t.counter();
    p.applyMontage(montage);

    // Five parameters differ: knob1 goes from 0.5 to 0.2, switch1 to 2, gain to 3.5, and the
    // strays knob6 from 0.4 to 0 and switch5 from 7 to 1. Comparing whole maps also fails on an
    // extra key, so a needless gesture on a parameter that already matches is caught.
    const std::map<juce::String, int> expected = {
        {"knob1", 1}, {"knob6", 1}, {"switch1", 1}, {"switch5", 1}, {"gain", 1}};
    EXPECT_EQ(host.begins, expected);
    EXPECT_EQ(host.ends, expected);
    EXPECT_EQ(host.changes, expected);
    EXPECT_FLOAT_EQ(t.parameter("knob1"), 0.2f);
    EXPECT_EQ(t.parameter("knob6"), 0.0f);
    EXPECT_EQ(t.parameter("switch1"), 2.0f);
    EXPECT_EQ(t.parameter("switch5"), 1.0f);
    EXPECT_NEAR(t.parameter("gain"), 3.5f, 1e-4);

    EXPECT_EQ(p.currentSetup(), montage.setup);
    EXPECT_EQ(p.storedSettings(), montage.storedSettings);
    EXPECT_EQ(t.counter(), counter + 1);
    EXPECT_FALSE(p.canUndo()) << "applying a memory is no edit";
    for (int i = 0; i < qrn::kSwitchSlots; ++i) {
        EXPECT_EQ(p.view().lastSwitch(i), int(t.parameter(plugin::switchId(i)))) << i;
    }
    // Compared with the parameter's own float widened to double, since 0.2f is not exactly 0.2 and
    // the literal would fail EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(p.view().engine().knobTarget(0),
                     double(p.view().parameters().getRawParameterValue("knob1")->load()));
    EXPECT_NEAR(p.view().engine().gainDb(), 3.5, 1e-4);
    ASSERT_NE(t.waiting(), nullptr);
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, montage.setup)));
    EXPECT_EQ(p.view().builtCounter(), t.counter());

    // The same memory again: no parameter moves, so the host sees nothing.
    t.block();
    host.clear();
    p.applyMontage(montage);
    EXPECT_TRUE(host.begins.empty());
    EXPECT_TRUE(host.changes.empty());
}

// ---- Memories ----------------------------------------------------------------------------------

TEST(Memories, EachMemoryKeepsItsStateAndItsHistory)
{
    Prepared t;
    auto& p = *t.p;
    // One edit in each memory gives each history a single step: 7500 to 10000 in A here, 7500 to
    // 12000 in B further down. Both start from the same value, so an undo ends at 7500 in either,
    // while a redo tells them apart.
    p.setComponent(kR1Index, 10000, qrn::Taper::lin, 0);  // in A

    p.selectMemory(1);
    EXPECT_EQ(p.liveMemory(), 1);
    EXPECT_EQ(valueOf(p, kR1Index), 7500.0) << "B is still at the defaults";
    EXPECT_FALSE(p.canUndo()) << "B has a history of its own";
    // A knob moved straight through its parameter is not yet in the stored memory, so B comes back
    // with 0.9 only if selecting A captures the live parameters first.
    setParameter(p, "knob1", 0.9f);
    p.setComponent(kR1Index, 12000, qrn::Taper::lin, 0);

    p.selectMemory(0);
    EXPECT_EQ(valueOf(p, kR1Index), 10000.0);
    EXPECT_FLOAT_EQ(t.parameter("knob1"), 0.5f);
    ASSERT_TRUE(p.canUndo());

    p.selectMemory(1);
    EXPECT_EQ(valueOf(p, kR1Index), 12000.0);
    EXPECT_NEAR(t.parameter("knob1"), 0.9f, 1e-4) << "the moved knob was stored when A was selected";
    EXPECT_EQ(p.view().workbench().session().schematics.at("quarnelkit").active, 1);

    // Undo within B, then in A after the change of memory.
    p.undo();
    EXPECT_EQ(valueOf(p, kR1Index), 7500.0);
    // A's step has outlived the changes of memory and the undo made in B.
    p.selectMemory(0);
    p.undo();
    EXPECT_EQ(valueOf(p, kR1Index), 7500.0);
    p.redo();
    EXPECT_EQ(valueOf(p, kR1Index), 10000.0);
}

TEST(Memories, OnlyTheSlotsAAndBExist)
{
    for (int slot : {-1, 2, 7}) {
        SCOPED_TRACE(slot);
        Prepared t;
        auto& p = *t.p;
        // The preview is a witness: a refusal that came after the preview had been ended would
        // leave the counter untouched but show in previewActive().
        qrn::Setup preview = p.currentSetup();
        preview.values[kR1Index] = 20000;
        p.setAudioPreview(preview);
        // Takes the preview's network, so that built() below stays false only if none of the four
        // calls made another.
        t.block();
        const int counter = t.counter();
        p.selectMemory(slot);
        // The arguments are source, then destination, so the bad slot is tried in either place and
        // then in both.
        p.copyMemory(0, slot);
        p.copyMemory(slot, 0);
        p.copyMemory(slot, slot);
        EXPECT_EQ(p.liveMemory(), 0);
        EXPECT_EQ(t.counter(), counter);
        EXPECT_TRUE(p.view().workbench().previewActive()) << "an unknown slot changes nothing at all";
        EXPECT_FALSE(t.built());
        EXPECT_EQ(p.view().workbench().session().schematics.at("quarnelkit").active, 0);
    }
}

TEST(Memories, SelectingTheActiveMemoryEndsThePreviewAndIsHeard)
{
    Prepared t;
    auto& p = *t.p;
    qrn::Setup preview = p.currentSetup();
    preview.values[kR1Index] = 20000;
    p.setAudioPreview(preview);
    // No block runs here, so the preview's network is still waiting and the selection has to
    // replace it.
    ASSERT_TRUE(t.built());
    const int counter = t.counter();

    p.selectMemory(0);
    EXPECT_FALSE(p.view().workbench().previewActive());
    EXPECT_EQ(t.counter(), counter);
    ASSERT_NE(t.waiting(), nullptr) << "the preview must stop being heard";
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, p.currentSetup())));
}

TEST(Memories, CopyingAMemory)
{
    {
        SCOPED_TRACE("A onto B while B is live");
        Prepared t;
        auto& p = *t.p;
        p.setComponent(kR1Index, 10000, qrn::Taper::lin, 0);
        p.addStoredSetting("a1");
        setParameter(p, "gain", 5.0f);
        p.selectMemory(1);
        p.setComponent(kR1Index, 12000, qrn::Taper::lin, 0);
        // Guards the canUndo() check after the copy: B must have a step to lose for its absence to
        // mean anything.
        ASSERT_TRUE(p.canUndo());

        p.copyMemory(0, 1);
        EXPECT_EQ(p.liveMemory(), 1);
        EXPECT_EQ(valueOf(p, kR1Index), 10000.0);
        EXPECT_EQ(names(p.storedSettings()), std::vector<std::string>{"a1"});
        EXPECT_NEAR(t.parameter("gain"), 5.0f, 1e-4);
        // The copy clears the history of the memory it overwrites instead of adding a step to it,
        // so it cannot itself be undone.
        EXPECT_FALSE(p.canUndo());
        EXPECT_FALSE(p.canRedo());
        EXPECT_TRUE(t.built());
    }
    {
        SCOPED_TRACE("A onto B while A is live");
        Prepared t;
        auto& p = *t.p;
        p.setComponent(kR1Index, 10000, qrn::Taper::lin, 0);
        setParameter(p, "knob1", 0.3f);
        const int counter = t.counter();
        p.copyMemory(0, 1);
        EXPECT_EQ(t.counter(), counter + 1);
        EXPECT_EQ(p.liveMemory(), 0);
        EXPECT_TRUE(p.canUndo()) << "A keeps its history";
        const qrn::Session session = p.view().workbench().session();
        const auto& entry = session.schematics.at("quarnelkit");
        EXPECT_EQ(entry.memories[1].setup.values[kR1Index], 10000.0);
        EXPECT_NEAR(entry.memories[1].setup.knobs[0], 0.3, 1e-4) << "the live A was stored first";
        p.selectMemory(1);
        EXPECT_EQ(valueOf(p, kR1Index), 10000.0);
        // B receives A's values but not A's history, which still has a step at this point.
        EXPECT_FALSE(p.canUndo());
    }
    {
        SCOPED_TRACE("a memory onto itself");
        Prepared t;
        auto& p = *t.p;
        const int counter = t.counter();
        p.copyMemory(0, 0);
        p.copyMemory(1, 1);
        EXPECT_EQ(t.counter(), counter);
    }
}

// ---- Circuits ----------------------------------------------------------------------------------

TEST(Circuits, SwitchingCircuitsKeepsEachCircuitsMemoriesAndHistories)
{
    Prepared t;
    auto& p = *t.p;
    p.setComponent(kR1Index, 10000, qrn::Taper::lin, 0);
    p.selectMemory(1);  // the kit is left on memory B

    const juce::String kitKnob = p.parameterName("knob1");
    int counter = t.counter();
    p.selectSchematic("quarnelkit");
    p.selectSchematic("nothing-of-that-name");
    EXPECT_EQ(t.counter(), counter);
    EXPECT_EQ(p.currentDescription()->id, "quarnelkit");

    p.selectSchematic("briquecloche");
    EXPECT_EQ(p.currentDescription()->id, "briquecloche");
    EXPECT_EQ(p.view().workbench().session().current, "briquecloche");
    EXPECT_EQ(p.liveMemory(), 0);
    const qrn::Session session = p.view().workbench().session();
    const auto& entry = session.schematics.at("briquecloche");
    // A circuit opened for the first time starts with both memories at the default of its own
    // description.
    const qrn::Montage defaults = qrn::defaultMontage(*p.currentDescription());
    EXPECT_EQ(entry.memories[0], defaults);
    EXPECT_EQ(entry.memories[1], defaults);
    EXPECT_EQ(p.currentSetup(), defaults.setup);
    EXPECT_NEAR(t.parameter("gain"), float(defaults.gain), 1e-2);
    EXPECT_NE(p.parameterName("knob1"), kitKnob) << "names follow the circuit";
    EXPECT_FALSE(p.canUndo());
    EXPECT_TRUE(t.built());

    p.setComponent(1, 2000, qrn::Taper::lin, 0);  // the bell's R3
    ASSERT_TRUE(p.canUndo());

    p.selectSchematic("quarnelkit");
    EXPECT_EQ(p.liveMemory(), 1) << "the kit comes back on the memory it was left on";
    // The kit is on B, which has had no edit; the edit made in A shows up once A is selected.
    EXPECT_FALSE(p.canUndo());
    p.selectMemory(0);
    EXPECT_EQ(valueOf(p, kR1Index), 10000.0);
    p.undo();
    EXPECT_EQ(valueOf(p, kR1Index), 7500.0);

    p.selectSchematic("briquecloche");
    EXPECT_EQ(valueOf(p, 1), 2000.0);
    p.undo();
    EXPECT_EQ(valueOf(p, 1), 1500.0);
    p.redo();
    EXPECT_EQ(valueOf(p, 1), 2000.0);
}

TEST(Circuits, SwitchingCircuitsEndsThePreview)
{
    Prepared t;
    auto& p = *t.p;
    // The preview is a setup for the kit's components, which means nothing to another circuit, so
    // the switch has to drop it instead of carrying it over.
    qrn::Setup preview = p.currentSetup();
    preview.values[kR1Index] = 20000;
    p.setAudioPreview(preview);
    p.selectSchematic("briquepassebas");
    EXPECT_FALSE(p.view().workbench().previewActive());
    ASSERT_NE(t.waiting(), nullptr);
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, p.currentSetup())));
}

// ---- Snapshots ---------------------------------------------------------------------------------

TEST(Snapshots, MovesAndRenames)
{
    // One command on the list a, b, c. An empty expected list stands for no change, so a command
    // that empties the list cannot be written as a case here.
    struct Case {
        const char* name;
        std::function<void(QuarnelProcessor&)> command;
        std::vector<std::string> expected;  // empty: unchanged
    };
    // The target of a move is the place after the snapshot has been taken out: moving a from 0 to
    // 2 gives b, c, a. With three snapshots 2 is the last valid index and 3 the first refused one.
    const std::vector<Case> cases = {
        {"first to last", [](auto& p) { p.moveStoredSetting(0, 2); }, {"b", "c", "a"}},
        {"last to first", [](auto& p) { p.moveStoredSetting(2, 0); }, {"c", "a", "b"}},
        {"one down", [](auto& p) { p.moveStoredSetting(0, 1); }, {"b", "a", "c"}},
        {"past the end", [](auto& p) { p.moveStoredSetting(1, 3); }, {}},
        {"from below zero", [](auto& p) { p.moveStoredSetting(-1, 0); }, {}},
        {"onto itself", [](auto& p) { p.moveStoredSetting(1, 1); }, {}},
        {"renamed", [](auto& p) { p.renameStoredSetting(1, "bis"); }, {"a", "bis", "c"}},
        {"renamed to its own name", [](auto& p) { p.renameStoredSetting(1, "b"); }, {}},
        {"renamed out of range", [](auto& p) { p.renameStoredSetting(3, "d"); }, {}},
        {"deleted", [](auto& p) { p.deleteStoredSetting(0); }, {"b", "c"}},
        {"deleted out of range", [](auto& p) { p.deleteStoredSetting(3); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepared t;
        auto& p = *t.p;
        for (const char* name : {"a", "b", "c"}) p.addStoredSetting(name);
        p.timerCallback();  // the snapshot edits left the structure to the timer
        // Takes the network the timer built, so that a later built() can only come from the
        // command under test.
        t.block();
        const int counter = t.counter();
        const std::vector<std::string> before = names(p.storedSettings());

        c.command(p);
        const bool changes = !c.expected.empty();
        EXPECT_EQ(names(p.storedSettings()), changes ? c.expected : before);
        EXPECT_EQ(t.counter(), counter + (changes ? 1 : 0));
        EXPECT_FALSE(t.built()) << "a snapshot edit builds nothing itself";
        if (changes) {
            p.undo();
            EXPECT_EQ(names(p.storedSettings()), before);
            p.redo();
            EXPECT_EQ(names(p.storedSettings()), c.expected);
        }
    }
}

TEST(Snapshots, AddAndUpdateCaptureTheLiveState)
{
    Prepared t;
    auto& p = *t.p;
    setParameter(p, "knob1", 0.25f);
    setParameter(p, "switch2", 2);
    setParameter(p, "gain", -3.0f);
    const int counter = t.counter();
    EXPECT_EQ(p.addStoredSetting("un"), 0);
    EXPECT_EQ(p.addStoredSetting("deux"), 1);
    EXPECT_EQ(t.counter(), counter + 2);
    auto list = p.storedSettings();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(list[0].knobs[0], 0.25, 1e-4);
    // Switch parameters are numbered from 1 and the arrays from 0, so switch2 is found at
    // switches[1].
    EXPECT_EQ(list[0].switches[1], 2);
    EXPECT_NEAR(list[0].gain, -3.0, 1e-4);

    // The timer builds for the snapshot edits, once.
    EXPECT_FALSE(t.built());
    p.timerCallback();
    EXPECT_TRUE(t.built());

    setParameter(p, "knob1", 0.75f);
    p.updateStoredSetting(0);
    list = p.storedSettings();
    EXPECT_EQ(list[0].name, "un");
    EXPECT_NEAR(list[0].knobs[0], 0.75, 1e-4);

    // Even with equal values an update is a step of its own.
    const int steps = t.counter();
    p.updateStoredSetting(0);
    EXPECT_EQ(t.counter(), steps + 1);
    // The steps so far are two additions, the update from 0.25 to 0.75 and the update from 0.75 to
    // 0.75. The first undo takes back the last one and so shows no change; the second brings back
    // 0.25.
    p.undo();
    EXPECT_NEAR(p.storedSettings()[0].knobs[0], 0.75, 1e-4);
    p.undo();
    EXPECT_NEAR(p.storedSettings()[0].knobs[0], 0.25, 1e-4);
    EXPECT_FLOAT_EQ(t.parameter("knob1"), 0.75f) << "undo never moves a knob";

    const int counter2 = t.counter();
    // Run while two undone steps are waiting, so that a refused update which still touched the
    // history would show in canRedo().
    p.updateStoredSetting(5);
    p.updateStoredSetting(-1);
    EXPECT_EQ(t.counter(), counter2) << "no such snapshot";
    EXPECT_TRUE(p.canRedo()) << "so the redo steps are kept";
}

TEST(Snapshots, UndoBringsBackADeletedSnapshotWithTheCircuitOfItsTime)
{
    Prepared t;
    auto& p = *t.p;
    p.addStoredSetting("garder");
    p.setComponent(kR1Index, 10000, qrn::Taper::lin, 0);
    p.deleteStoredSetting(0);
    EXPECT_TRUE(p.storedSettings().empty());
    // Undo walks back through three steps: add, R1 to 10000, delete. The first undo restores the
    // list with R1 still at 10000, the second puts R1 back at 7500, and the two redos run forward
    // to the empty list again.
    p.undo();
    EXPECT_EQ(names(p.storedSettings()), std::vector<std::string>{"garder"});
    EXPECT_EQ(valueOf(p, kR1Index), 10000.0);
    p.undo();
    EXPECT_EQ(valueOf(p, kR1Index), 7500.0);
    p.redo();
    p.redo();
    EXPECT_TRUE(p.storedSettings().empty());
}

TEST(Snapshots, RecallOfADamagedSnapshotNeverLetsANaNReachTheEngine)
{
    Prepared t;
    auto& p = *t.p;
    setParameter(p, "knob1", 0.6f);
    setParameter(p, "gain", 4.0f);
    p.addStoredSetting("abîmé");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The live state is finite, so a capture would not give a NaN; it is written into the stored
    // snapshot directly.
    p.editStored([nan](std::vector<qrn::StoredSetting>& list) {
        list[0].knobs[0] = nan;
        list[0].gain = nan;
        return true;
    });
    HostListener host(p);

    // The two fields take different fallbacks: the knob goes from 0.6 to 0 through an ordinary
    // gesture, while the gain parameter gets no change at all and stays at 4.
    p.recallStoredSetting(0);
    EXPECT_EQ(t.parameter("knob1"), 0.0f) << "a NaN knob counts as 0";
    EXPECT_EQ(host.begins["knob1"], 1);
    EXPECT_NEAR(t.parameter("gain"), 4.0f, 1e-4) << "a NaN gain leaves the gain alone";
    EXPECT_EQ(host.changes.count("gain"), 0u);
    const auto& engine = p.view().engine();
    EXPECT_EQ(engine.knobTarget(0), 0.0);
    for (int i = 0; i < qrn::kKnobSlots; ++i) EXPECT_TRUE(std::isfinite(engine.knobTarget(i))) << i;
    EXPECT_NEAR(engine.gainDb(), 4.0, 1e-4);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 256; ++i) {
        buffer.setSample(0, i, float(std::sin(0.05 * i)));
        buffer.setSample(1, i, float(std::sin(0.05 * i)));
    }
    p.processBlock(buffer, midi);
    // ASSERT stops at the first bad sample; in a recursive filter one NaN spreads to all that
    // follow and would flood the log.
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(buffer.getSample(0, i))) << "sample " << i;
}

// ---- Compensation ------------------------------------------------------------------------------

TEST(Compensation, SetsTheGainToTheMakeUpOfTheLiveCircuit)
{
    Prepared t;
    auto& p = *t.p;
    p.setComponent(kR1Index, 2000, qrn::Taper::lin, 0);
    setParameter(p, "gain", 0.0f);
    // Worked out before the call from the setup with the live parameters laid over it, the same
    // state that compensate() has to measure.
    const double expected = qrn::compensationGainDb(*p.currentDescription(), p.setupWithParameters());

    HostListener host(p);
    p.compensate();
    EXPECT_NEAR(t.parameter("gain"), float(expected), 0.01f);
    EXPECT_EQ(host.begins["gain"], 1);
    EXPECT_EQ(host.ends["gain"], 1);
    host.clear();
    p.compensate();
    EXPECT_TRUE(host.begins.empty()) << "already there";
}

// ---- Audio preview -----------------------------------------------------------------------------

TEST(AudioPreview, IsHeardUntilClearedAndLeavesTheSetupAlone)
{
    Prepared t;
    auto& p = *t.p;
    const qrn::Setup setup = p.currentSetup();
    qrn::Setup preview = setup;
    preview.values[kR1Index] = 20000;
    preview.openWires[9] = true;
    const int counter = t.counter();

    p.setAudioPreview(preview);
    ASSERT_NE(t.waiting(), nullptr);
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, preview)));
    // Shows that the two networks differ, without which the comparisons with the preview further
    // down would prove nothing.
    EXPECT_FALSE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, setup)));
    // Takes the waiting network, so that the next one found waiting was built by the next command.
    t.block();
    EXPECT_EQ(p.currentSetup(), setup);
    EXPECT_EQ(t.counter(), counter);
    EXPECT_FALSE(p.canUndo());

    // An edit and an undo leave the preview in force.
    p.setComponent(kR1Index, 9000, qrn::Taper::lin, 0);
    // The edit does cause a build, but from the preview, although R1 in the setup is now 9000.
    ASSERT_NE(t.waiting(), nullptr);
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, preview)));
    t.block();
    p.undo();
    ASSERT_NE(t.waiting(), nullptr);
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, preview)));
    t.block();

    // The edit to 9000 has been undone, so clearing has to bring back the network of the setup as
    // it was at the start.
    p.clearAudioPreview();
    EXPECT_FALSE(p.view().workbench().previewActive());
    ASSERT_NE(t.waiting(), nullptr);
    EXPECT_TRUE(qrn_test::sameNetwork(*t.waiting(), *qrn_test::expectedStructure(p, setup)));
    t.block();
    p.clearAudioPreview();
    EXPECT_FALSE(t.built()) << "nothing to clear";
}

// ---- Opening a project -------------------------------------------------------------------------

TEST(OpenProject, TakesTheCircuitTheMemoryAndAnEmptyTitleBlocksPlace)
{
    Prepared t;
    auto& p = *t.p;
    // Index 4 is fifth in the list; the assertion on the id stops the test if the order changes,
    // before the wrong circuit is used.
    const auto bell = p.descriptionList()[4];
    ASSERT_EQ(bell->id, "briquecloche");
    qrn::Montage project = qrn::defaultMontage(*bell);
    project.setup.values[1] = 2200;
    project.storedSettings = {{"projet", {}, {1, 1, 1, 1, 1}, 0.0}};
    qrn::TitleBlock block;
    block.title = "Cloche";
    // The test writes no such file: the montage and title block are passed in ready, and the path
    // is expected back as the project file of the circuit.
    const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("cloche.quarnel");

    // The first opening fills an empty title block and adds one to this count; the second finds
    // the title Cloche in place and adds none.
    const int titles = p.view().titleBlockCounter();
    p.openProject("briquecloche", project, block, file);
    EXPECT_EQ(p.currentDescription()->id, "briquecloche");
    EXPECT_EQ(p.currentSetup(), project.setup);
    EXPECT_EQ(names(p.storedSettings()), std::vector<std::string>{"projet"});
    EXPECT_EQ(p.titleBlock().title, "Cloche");
    EXPECT_EQ(p.view().titleBlockCounter(), titles + 1);
    EXPECT_EQ(p.view().workbench().projectFiles().at("briquecloche")[0], file.getFullPathName().toStdString());

    // Opening can be undone (positions excepted).
    p.undo();
    EXPECT_EQ(valueOf(p, 1), 1500.0);
    EXPECT_TRUE(p.storedSettings().empty());

    // A circuit whose title block already has a title keeps it.
    qrn::TitleBlock other;
    other.title = "Autre";
    p.openProject("briquecloche", project, other, file);
    EXPECT_EQ(p.titleBlock().title, "Cloche");
    EXPECT_EQ(p.view().titleBlockCounter(), titles + 1);

    // A project of a circuit that is not in the list opens nothing.
    const int counter = t.counter();
    const qrn::Setup before = p.currentSetup();
    p.openProject("inconnu", qrn::defaultMontage(*p.descriptionList()[0]), block, file);
    EXPECT_EQ(p.currentDescription()->id, "briquecloche");
    EXPECT_EQ(p.currentSetup(), before);
    EXPECT_EQ(t.counter(), counter);
}

// ---- Schematic view ----------------------------------------------------------------------------

TEST(SchematicViewOfACircuit, KeptPerCircuit)
{
    Prepared t;
    auto& p = *t.p;
    EXPECT_EQ(p.schematicView(), qrn::SchematicView{});
    // A view belongs to its circuit, so a circuit visited for the first time has the default view
    // and coming back to the kit finds the stored one.
    p.setSchematicView({2.0, 10.0, -3.0});
    p.selectSchematic("briquecreux");
    EXPECT_EQ(p.schematicView(), qrn::SchematicView{});
    p.selectSchematic("quarnelkit");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(p.schematicView(), (qrn::SchematicView{2.0, 10.0, -3.0}));
}

// ---- Language ----------------------------------------------------------------------------------

TEST(Language, DescriptionsFollowAndTheSetupStays)
{
    Prepared t;
    auto& p = *t.p;
    p.setComponent(kR1Index, 10000, qrn::Taper::lin, 0);
    const qrn::Setup setup = p.currentSetup();
    const int counter = t.counter();
    const auto base = p.view().workbench().baseDescriptions();

    // The strings are one object for the whole process while the processor holds a language of its
    // own, so both are set. The strings go back to French at the end so that later tests do not
    // inherit English.
    ui::Strings::get().setLanguage("en");
    p.useLanguage("en");
    EXPECT_EQ(p.view().workbench().languageCode(), "en");
    EXPECT_EQ(p.currentDescription()->name, "Three-band equaliser kit");
    // Compares pointers: the current description must be the very object in the list, not another
    // copy with the same text.
    EXPECT_EQ(p.currentDescription(), p.descriptionList()[0]);
    EXPECT_EQ(p.currentSetup(), setup);
    EXPECT_EQ(t.counter(), counter);
    EXPECT_TRUE(p.canUndo());
    EXPECT_EQ(p.parameterName("knob4"), juce::String("BOOST low"));
    EXPECT_EQ(p.parameterName("knob6"), juce::String("Knob 6 (unused)"));
    EXPECT_EQ(p.parameterName("gain"), juce::String("Output gain"));
    const auto english = p.descriptionList();
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(english[i]->id, base[i]->id) << "same circuits, same order";
        // A setup refers to components by index, so a translated description must keep their
        // number, order, ids and values, or the unchanged setup would land on other components.
        ASSERT_EQ(english[i]->components.size(), base[i]->components.size());
        for (std::size_t c = 0; c < base[i]->components.size(); ++c) {
            EXPECT_EQ(english[i]->components[c].id, base[i]->components[c].id);
            EXPECT_EQ(english[i]->components[c].value, base[i]->components[c].value);
        }
    }

    // Switching circuits in English keeps English.
    p.selectSchematic("briquecloche");
    EXPECT_EQ(p.currentDescription()->name, "Bell block");
    p.selectSchematic("quarnelkit");

    ui::Strings::get().setLanguage("fr");
    p.useLanguage("fr");
    const auto french = p.descriptionList();
    for (std::size_t i = 0; i < base.size(); ++i) EXPECT_EQ(french[i], base[i]) << "the base descriptions again";
    EXPECT_EQ(p.currentDescription(), base[0]);
    EXPECT_EQ(p.parameterName("knob4"), juce::String("BOOST grave"));

    ui::Strings::get().setLanguage("en");
    p.useLanguage("en");
    // The lists hold pointers, so equality means that the second switch to English gave back the
    // same objects.
    EXPECT_EQ(p.descriptionList(), english) << "the English copies are made once";
    ui::Strings::get().setLanguage("fr");
    p.useLanguage("fr");
}

}  // namespace
