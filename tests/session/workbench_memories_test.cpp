// The workbench's memories, circuits, session, title block and project files, without the
// plug-in: what each operation keeps and which host parameter writes it asks for.

#include <gtest/gtest.h>

#include <cmath>

#include "session/default_montage.h"
#include "tests/session/workbench_fixture.h"

namespace qrn {
namespace {

using fixtures::afterWrites;
using fixtures::bench;
using fixtures::other;
using fixtures::twoCircuits;
using fixtures::valuesOf;

// The bench's first capacitor, edited so that a memory is told apart from the defaults.
constexpr int kC1Index = 1;

// Goes through setComponent with a linear taper and 0.0 as the last argument, so the value in
// farads is what a caller varies. Callers assert SetupChange::circuit on the result, since the
// checks that follow on values and undo mean nothing unless the edit was taken.
SetupChange editValue(Workbench& w, double farad) { return w.setComponent(kC1Index, farad, Taper::lin, 0.0); }

TEST(WorkbenchStart, FirstCircuitAtItsDefaultsInBothMemories)
{
    const Workbench w = twoCircuits();
    EXPECT_EQ(w.description()->id, "bench");
    EXPECT_EQ(w.setup(), defaultSetup(*w.description()));
    EXPECT_EQ(w.memorySlot(), 0);
    EXPECT_EQ(w.session().current, "bench");
    // Only the circuit in use has an entry at the start; "other" gets its own when it is first put
    // to use. The size is asserted before the lookup below relies on the entry.
    ASSERT_EQ(w.session().schematics.size(), 1u);
    const SchematicMemories entry = w.session().schematics.at("bench");
    EXPECT_EQ(entry.memories[0], defaultMontage(*w.description()));
    EXPECT_EQ(entry.memories[1], entry.memories[0]);
    EXPECT_FALSE(w.canUndo());
    EXPECT_FALSE(w.previewActive());
    EXPECT_EQ(w.languageCode(), "fr");
}

TEST(WorkbenchMemories, MakingAMemoryLiveWritesEveryParameterAndRestsTheFreeSlots)
{
    Workbench w = twoCircuits();
    Montage m = defaultMontage(*w.description());
    // Almost every slot gets a value of its own, so a write sent to the wrong slot, or one that
    // should have gone to rest, shows up in the comparison. The two linked switches stand at 3 and
    // 2, and each is expected to be written as it stands.
    m.setup.knobs = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    m.setup.switches = {3, 2, 4, 1, 5};
    m.gain = -4.5;
    m.storedSettings.push_back(captureSetting(m, "un"));
    const WorkbenchChange change = w.applyMontage(m);
    EXPECT_TRUE(change.applied);
    using T = ParameterWrite::Target;
    // Slots no control of the bench uses (knobs 2, 4, 5, 6; switches 3 and 5) go to rest: knob 0,
    // switch 1. The host sees the knobs, then the switches, then the gain.
    const ParameterWrites expected = {
        {T::knob, 0, 0.1},           {T::knob, 1, 0.0},           {T::knob, 2, 0.3},
        {T::knob, 3, 0.0},           {T::knob, 4, 0.0},           {T::knob, 5, 0.0},
        {T::switchPosition, 0, 3.0}, {T::switchPosition, 1, 2.0}, {T::switchPosition, 2, 1.0},
        {T::switchPosition, 3, 1.0}, {T::switchPosition, 4, 1.0}, {T::gain, 0, -4.5},
    };
    EXPECT_EQ(change.writes, expected);
    // The setup is compared with the montage as given, not with the rested values: the host is
    // sent 0.0 for knob slot 1, where the montage holds 0.2.
    EXPECT_EQ(w.setup(), m.setup);
    EXPECT_EQ(w.storedSettings(), m.storedSettings);
}

TEST(WorkbenchMemories, EachMemoryKeepsItsStateAndItsHistory)
{
    Workbench w = twoCircuits();
    const qrn::Setup defaults = w.setup();
    // Knob positions and gain belong to the host, so the test plays the host with this variable.
    // Values away from the defaults (0.9 and -3.0) prove later that they were taken from here.
    ParameterValues live = valuesOf(defaults, -3.0);
    live.knobs[0] = 0.9;
    ASSERT_EQ(editValue(w, 2.2e-8), SetupChange::circuit);
    const qrn::Setup editedA = w.setup();

    // Leaving A stores it first, from the workbench's component values and the host values passed
    // in, and only then is B made live.
    WorkbenchChange toB = w.selectMemory(1, live);
    ASSERT_TRUE(toB.applied);
    EXPECT_EQ(w.memorySlot(), 1);
    EXPECT_EQ(w.setup(), defaults) << "B starts at the circuit's defaults";
    EXPECT_FALSE(w.canUndo()) << "A's history is not B's";
    const SchematicMemories entry = w.session().schematics.at("bench");
    EXPECT_EQ(entry.active, 1);
    EXPECT_EQ(entry.memories[0].setup.values, editedA.values);
    EXPECT_EQ(entry.memories[0].setup.knobs[0], 0.9) << "A kept with the host's positions";
    EXPECT_EQ(entry.memories[0].gain, -3.0);

    // The host has to take B's writes before the next call, because whatever is passed then is
    // stored as the state of the memory being left. Without this line B would be kept with A's 0.9
    // and -3.0.
    live = afterWrites(live, toB.writes);
    const WorkbenchChange toA = w.selectMemory(0, live);
    ASSERT_TRUE(toA.applied);
    EXPECT_EQ(w.setup().values, editedA.values);
    EXPECT_TRUE(w.canUndo());
    // The restored knob and gain are read from what the host would hold after the writes, since
    // the writes are how A's positions get back to it.
    EXPECT_EQ(afterWrites(live, toA.writes).knobs[0], 0.9);
    EXPECT_EQ(afterWrites(live, toA.writes).gain, -3.0);
}

TEST(WorkbenchMemories, OnlyAAndBExistAndChoosingTheLiveOneEndsAPreview)
{
    Workbench w = twoCircuits();
    const ParameterValues live = valuesOf(w.setup(), 0.0);
    // A preview is running before the loop, so that a refused slot can be told apart from the live
    // slot: the first must leave the preview alone, the second must end it.
    w.setAudioPreview(w.setup());
    // One value below the range, the first one past it and one well beyond.
    for (int slot : {-1, 2, 7}) {
        const WorkbenchChange change = w.selectMemory(slot, live);
        EXPECT_FALSE(change.applied || change.edited || change.rebuild) << slot;
        EXPECT_TRUE(w.previewActive()) << "an unknown slot changes nothing at all: " << slot;
        EXPECT_EQ(w.memorySlot(), 0);
    }
    const WorkbenchChange same = w.selectMemory(0, live);
    EXPECT_FALSE(same.applied);
    EXPECT_TRUE(same.rebuild) << "nothing else builds, so the preview would go on being heard";
    EXPECT_FALSE(w.previewActive());
    EXPECT_FALSE(w.selectMemory(0, live).rebuild) << "no preview, nothing to build";
}

TEST(WorkbenchMemories, CopyingAMemory)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), -1.0);
    // The 0.75 exists only on the host side at this point. It can reach B only if the copy
    // captures the live source first, instead of using what the session last stored for A.
    live.knobs[2] = 0.75;
    ASSERT_EQ(editValue(w, 4.7e-8), SetupChange::circuit);

    // Onto the memory not in use: nothing heard changes, the edit is counted.
    const WorkbenchChange ontoB = w.copyMemory(0, 1, live);
    EXPECT_FALSE(ontoB.applied);
    EXPECT_TRUE(ontoB.edited);
    const SchematicMemories entry = w.session().schematics.at("bench");
    EXPECT_EQ(entry.memories[1], entry.memories[0]);
    EXPECT_EQ(entry.memories[1].setup.knobs[2], 0.75);
    EXPECT_TRUE(w.canUndo()) << "the source keeps its history";

    // Onto the live memory: it is made live, its history forgotten.
    WorkbenchChange toB = w.selectMemory(1, live);
    ASSERT_TRUE(toB.applied);
    live = afterWrites(live, toB.writes);
    // B is moved to 1e-8 and then A to 2.2e-8, so the two memories differ and A has history to
    // lose. Finding 1e-8 in the live setup after the copy proves that B's value replaced A's.
    ASSERT_EQ(editValue(w, 1e-8), SetupChange::circuit);
    ASSERT_TRUE(w.selectMemory(0, live).applied);
    ASSERT_EQ(editValue(w, 2.2e-8), SetupChange::circuit);
    const WorkbenchChange ontoA = w.copyMemory(1, 0, live);
    EXPECT_TRUE(ontoA.applied);
    EXPECT_FALSE(w.canUndo());
    EXPECT_EQ(w.setup().values[std::size_t(kC1Index)], 1e-8);

    // A copy onto itself and a slot outside 0 and 1 at either end are all refused, with nothing
    // applied and no edit counted.
    for (const auto& [from, to] : {std::pair{0, 0}, {1, 1}, {0, 2}, {-1, 0}, {2, 1}}) {
        const WorkbenchChange none = w.copyMemory(from, to, live);
        EXPECT_FALSE(none.applied || none.edited) << from << " onto " << to;
    }
}

TEST(WorkbenchCircuits, SwitchingKeepsEachCircuitsMemoriesHistoriesAndEndsThePreview)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), 0.0);
    ASSERT_EQ(editValue(w, 4.7e-8), SetupChange::circuit);
    // The bench is left on B while the edit sits in A. The return can then check two things apart:
    // which slot was live, and whether the memory that was not live kept its value and its
    // history.
    WorkbenchChange toB = w.selectMemory(1, live);
    live = afterWrites(live, toB.writes);
    w.setAudioPreview(w.setup());

    const WorkbenchChange toOther = w.selectSchematic("other", live);
    ASSERT_TRUE(toOther.applied);
    EXPECT_FALSE(w.previewActive());
    EXPECT_EQ(w.description()->id, "other");
    EXPECT_EQ(w.session().current, "other");
    EXPECT_EQ(w.memorySlot(), 0) << "a first visit starts on A";
    EXPECT_EQ(w.setup(), defaultSetup(other()));
    EXPECT_EQ(w.session().schematics.at("bench").active, 1) << "the memory left is remembered";
    EXPECT_FALSE(w.canUndo());
    live = afterWrites(live, toOther.writes);

    // Asking for the circuit already in use and asking for an unknown id end the same way: nothing
    // is applied and the current circuit stays.
    for (const char* id : {"other", "nothing"}) {
        const WorkbenchChange none = w.selectSchematic(id, live);
        EXPECT_FALSE(none.applied) << id;
        EXPECT_EQ(w.description()->id, "other") << id;
    }

    ASSERT_TRUE(w.selectSchematic("bench", live).applied);
    EXPECT_EQ(w.memorySlot(), 1);
    // The return lands on B, so A has to be selected before its edited value and its undo history
    // can be seen.
    ASSERT_TRUE(w.selectMemory(0, live).applied);
    EXPECT_EQ(w.setup().values[std::size_t(kC1Index)], 4.7e-8);
    EXPECT_TRUE(w.canUndo());
}

TEST(WorkbenchCircuits, UsingACircuitWithoutAnEntryMakesOneAtItsDefaults)
{
    Workbench w = twoCircuits();
    // A null description is refused and leaves the workbench usable, as the next call shows.
    EXPECT_FALSE(w.useSchematic(nullptr).applied);
    // Takes the description itself, not an id, and no host values, unlike selectSchematic.
    const WorkbenchChange change = w.useSchematic(w.descriptions()[1]);
    EXPECT_TRUE(change.applied);
    EXPECT_EQ(w.session().schematics.at("other").memories[1], defaultMontage(other()));
    EXPECT_EQ(w.session().schematics.at("other").memories[0], defaultMontage(other()));
}

TEST(WorkbenchSession, RestoredSessionReplacesTheOldAndForgetsTheHistories)
{
    Workbench w = twoCircuits();
    // Gives the bench a history, so that finding the histories empty after the restore means they
    // were dropped.
    ASSERT_EQ(editValue(w, 4.7e-8), SetupChange::circuit);
    Session restored;
    restored.current = "other";
    restored.schematics.emplace("other", firstVisit(other()));
    // Slot 1 is not where a first visit starts, so landing on it later proves that the restored
    // entry was used and not a fresh one.
    restored.schematics.at("other").active = 1;

    // The return value is the description to put to use; the test does that as a separate step
    // with useSchematic, and the live slot is checked only after it.
    EXPECT_EQ(w.takeSession(restored, "other"), w.descriptions()[1]);
    EXPECT_EQ(w.session().schematics.count("bench"), 0u);
    EXPECT_TRUE(w.histories().empty());
    EXPECT_EQ(w.takeSession(restored, "gone"), w.descriptions()[0]) << "an unknown circuit: the first";
    ASSERT_TRUE(w.useSchematic(w.descriptions()[1]).applied);
    EXPECT_EQ(w.memorySlot(), 1);
}

TEST(WorkbenchSession, SavingStoresTheLiveMemoryAtItsSlotWithoutTouchingTheSession)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), 0.0);
    live = afterWrites(live, w.selectMemory(1, live).writes);
    ASSERT_EQ(editValue(w, 4.7e-8), SetupChange::circuit);
    // The host moves after the last call that was given its values, so 0.125 and 2.5 can be in the
    // saved session only if saving captures the values passed to it.
    live.knobs[0] = 0.125;
    live.gain = 2.5;

    const Session saved = w.sessionToSave(live);
    EXPECT_EQ(saved.current, "bench");
    const auto& entry = saved.schematics.at("bench");
    EXPECT_EQ(entry.active, 1);
    EXPECT_EQ(entry.memories[1], w.captureMontage(live));
    EXPECT_EQ(entry.memories[1].gain, 2.5);
    EXPECT_EQ(entry.memories[1].setup.knobs[0], 0.125);
    EXPECT_NE(w.session().schematics.at("bench").memories[1], entry.memories[1]) << "saving stores nothing";
}

TEST(WorkbenchProjects, FilesRememberedPerCircuitAndMemoryAndOpeningTakesABlankTitleBlock)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), 0.0);
    EXPECT_EQ(w.projectFile(), "");
    // The slot is named explicitly, so a file can be remembered for a memory that is not live. The
    // lookup without arguments follows the live circuit and memory.
    w.rememberProjectFile("bench", 1, "/tmp/b.quarnel");
    EXPECT_EQ(w.projectFile(), "") << "remembered for B, A is live";
    live = afterWrites(live, w.selectMemory(1, live).writes);
    EXPECT_EQ(w.projectFile(), "/tmp/b.quarnel");

    Montage project = defaultMontage(bench());
    project.setup.values[std::size_t(kC1Index)] = 4.7e-8;
    project.gain = -6.0;
    TitleBlock block;
    block.title = "Projet";

    // The refusal must come before anything is recorded, hence the check that no undo step was
    // left behind.
    const WorkbenchChange foreign = w.openProject("other", project, block, "/tmp/o.quarnel");
    EXPECT_FALSE(foreign.applied) << "a project of another circuit is not put on this one";
    EXPECT_FALSE(w.canUndo());

    // B is live here, so the project lands in B and its path replaces the one remembered for that
    // slot. The title block is still blank, which is why the project's own is taken.
    const WorkbenchChange opened = w.openProject("bench", project, block, "/tmp/p.quarnel");
    EXPECT_TRUE(opened.applied);
    EXPECT_TRUE(opened.titleBlock);
    EXPECT_EQ(w.titleBlock().title, "Projet");
    EXPECT_EQ(w.setup(), project.setup);
    EXPECT_EQ(afterWrites(live, opened.writes).gain, -6.0);
    EXPECT_EQ(w.projectFile(), "/tmp/p.quarnel");
    EXPECT_TRUE(w.canUndo()) << "opening is one undo step";

    TitleBlock second;
    second.title = "Autre";
    const WorkbenchChange again = w.openProject("bench", project, second, "/tmp/q.quarnel");
    EXPECT_TRUE(again.applied);
    EXPECT_FALSE(again.titleBlock) << "a title block the user has is kept";
    EXPECT_EQ(w.titleBlock().title, "Projet");
}

TEST(WorkbenchTitleBlock, FieldsByIndexOnePerCircuitSharedByItsMemories)
{
    Workbench w = twoCircuits();
    ParameterValues live = valuesOf(w.setup(), 0.0);
    // The order of these texts is the index order that setTitleField uses: 2 is the author and 3
    // the company, as the prefill test relies on.
    const char* texts[] = {"titre", "desc", "auteur", "société", "site", "B", "2024-01-01", "2024-02-02"};
    for (int field = 0; field < 8; ++field) EXPECT_TRUE(w.setTitleField(field, texts[field])) << field;
    const TitleBlock block = w.titleBlock();
    const std::string got[] = {block.title, block.description, block.author,  block.company,
                               block.site,  block.revision,    block.created, block.revised};
    for (int field = 0; field < 8; ++field) EXPECT_EQ(got[field], texts[field]) << field;
    EXPECT_FALSE(w.setTitleField(0, "titre")) << "the same text is no change";
    // The valid indexes are 0 to 7, so -1 and 8 are the nearest refused ones.
    EXPECT_FALSE(w.setTitleField(-1, "x"));
    EXPECT_FALSE(w.setTitleField(8, "x"));
    EXPECT_EQ(w.titleBlock(), block);

    live = afterWrites(live, w.selectMemory(1, live).writes);
    EXPECT_EQ(w.titleBlock(), block) << "B shares A's title block";
    ASSERT_TRUE(w.selectSchematic("other", live).applied);
    EXPECT_EQ(w.titleBlock(), TitleBlock{}) << "another circuit has its own";
}

TEST(WorkbenchTitleBlock, PrefillOffersTheUsersDetailsOnce)
{
    Workbench w = twoCircuits();
    // An offer with three empty texts does not count as the one offer: the flag stays unset, so
    // the real offer below still works.
    EXPECT_FALSE(w.prefillTitleBlock("", "", "")) << "nothing to offer";
    EXPECT_FALSE(w.titleBlock().prefilled);
    ASSERT_TRUE(w.setTitleField(3, "Maison"));
    EXPECT_TRUE(w.prefillTitleBlock("Anne", "Orvell", "Lyon"));
    EXPECT_EQ(w.titleBlock().author, "Anne");
    EXPECT_EQ(w.titleBlock().company, "Maison") << "a field the user filled is kept";
    EXPECT_EQ(w.titleBlock().site, "Lyon");
    EXPECT_TRUE(w.titleBlock().prefilled);
    // The author is emptied on purpose, so the second offer meets a blank field it could fill. It
    // stays blank because the prefilled flag decides, not the state of the fields.
    ASSERT_TRUE(w.setTitleField(2, ""));
    EXPECT_FALSE(w.prefillTitleBlock("Bob", "X", "Y")) << "offered once only";
    EXPECT_EQ(w.titleBlock().author, "");
}

TEST(WorkbenchSchematicView, KeptPerCircuit)
{
    Workbench w = twoCircuits();
    const ParameterValues live = valuesOf(w.setup(), 0.0);
    EXPECT_EQ(w.schematicView(), SchematicView{});
    // The view is set while the bench is current. The other circuit must then show the default
    // view, and the bench must get these three numbers back on return.
    w.setSchematicView({2.0, 10.0, -5.0});
    ASSERT_TRUE(w.selectSchematic("other", live).applied);
    EXPECT_EQ(w.schematicView(), SchematicView{});
    ASSERT_TRUE(w.selectSchematic("bench", live).applied);
    EXPECT_EQ(w.schematicView(), (SchematicView{2.0, 10.0, -5.0}));
}

}  // namespace
}  // namespace qrn
