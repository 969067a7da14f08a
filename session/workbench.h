#pragma once

// The workbench: everything one instance keeps about the user's work, without the plug-in
// framework. The descriptions (as read, and their copies per interface language), the current
// circuit and its edited setup, the session (both memories of every visited circuit, their
// snapshots, schematic views and title blocks), the undo histories, the preferred-value series,
// the audio preview and the project file remembered per circuit and memory.
//
// It has no lock and no thread of its own: its owner guards it (the processor holds its state lock
// around every call). It never touches the host parameters either. The knob and switch positions
// and the output gain live there; an operation that needs them is handed their values
// (`ParameterValues`), and an operation that moves them answers with the writes to make
// (`ParameterWrites`), which the owner performs once it has let go of its lock.

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/edit_history.h"
#include "core/schematic.h"
#include "core/series.h"
#include "core/session.h"
#include "core/setup.h"
#include "session/host_parameters.h"
#include "session/host_state.h"

namespace qrn {

// What a change of memory, circuit or snapshot leaves its owner to do with the host and the
// engine once the lock is released.
struct WorkbenchChange {
    // A memory became live: its owner sets `writes`, counts an edit, takes the switch positions as
    // seen and builds.
    bool applied = false;
    ParameterWrites writes;
    bool edited = false;      // the live state changed without a memory becoming live: count an edit
    bool rebuild = false;     // nothing moved but what is heard (a preview ended): build again
    bool titleBlock = false;  // the title block changed: its count goes up
};

// The result of the setup gate.
enum class SetupChange {
    none,         // nothing but knob or switch positions differed: nothing kept, no undo step
    designators,  // only designators changed: the running structure stays right
    circuit,      // the circuit changed: build again
};

class Workbench {
public:
    // The first description becomes current, at its defaults in both memories; `list` must hold at
    // least one. The descriptions are in their base language ("fr") until `useDescriptions`.
    explicit Workbench(DescriptionList list, const SeriesSet& series = {});

    // ---- Reads ----
    const std::shared_ptr<const Schematic>& description() const { return schematic; }
    const Setup& setup() const { return edited; }
    const DescriptionList& descriptions() const { return inLanguage; }
    const DescriptionList& baseDescriptions() const { return base; }
    const std::string& languageCode() const { return language; }
    const SeriesSet& series() const { return chosenSeries; }
    // The live memory of the current circuit: its entry's active one (0 A, 1 B).
    int memorySlot() const;
    // The session as it stands: every visited circuit's entry (the live memory as last stored, not
    // as heard now) and the current circuit's id.
    Session session() const;
    const std::vector<StoredSetting>& storedSettings() const { return snapshots; }
    const std::map<std::string, std::array<EditHistory, 2>>& histories() const { return steps; }
    bool previewActive() const { return previewOn; }
    SchematicView schematicView() const;
    TitleBlock titleBlock() const;
    bool canUndo() const;
    bool canRedo() const;
    // The setup with the host parameters' knob and switch positions.
    Setup setupWith(const ParameterValues& live) const;
    // The setup to build: `setupWith`, with the preview's circuit when one of this circuit is set
    // (a preview of another circuit, with another number of values, is not heard).
    Setup setupToHear(const ParameterValues& live) const;
    // The live memory: the setup at the parameters' positions, their gain and the snapshots.
    Montage captureMontage(const ParameterValues& live) const;
    // The session as the host state saves it, with the live memory stored into it.
    Session sessionToSave(const ParameterValues& live) const;

    // ---- The setup gate and the edit commands ----
    // `edit` changes a copy of the setup and says whether it changed it. A copy that differs from
    // the setup in more than the knob and switch positions is kept, with an undo step.
    using SetupEdit = std::function<bool(const Schematic&, Setup&)>;
    SetupChange editSetup(const SetupEdit& edit);
    SetupChange setSourceLoad(double source, double load);
    SetupChange toggleWire(int wire);
    SetupChange togglePosition(int switchSlot, int position, int& status);  // status: kToggleDone...
    SetupChange setComponent(int component, double value, Taper taper, double dcr);
    SetupChange resetComponent(int component);
    SetupChange resetCircuit();
    SetupChange setSeriesMode(bool on);
    SetupChange adoptSeriesValues();
    SetupChange renumber();
    SetupChange setLinked(int link, bool on);
    // The series the circuit is heard with; not part of the setup, so no undo step. False when it
    // was the one in use.
    bool setSeries(const SeriesSet& chosen);

    // ---- Linked switches: which one leads ----
    // The two switches of a set link stand together, so every move of one is answered with the
    // writes that take the other along.
    // The switch that follows `switchSlot` through a link that is set, or -1.
    int linkedPartner(int switchSlot) const;
    // The user sets a switch: it leads, its partner through a set link follows. Nothing for a slot
    // outside 0..4.
    ParameterWrites switchWrites(int switchSlot, int position) const;
    // Link `link` has just been set: the second switch takes the first one's position in
    // `switches`, and both are written, so that the owner sees both where they now stand. Nothing
    // when the link is not set or joins a slot outside 0..4.
    ParameterWrites linkWrites(int link, const std::array<int, kSwitchSlots>& switches) const;
    // The host moved the switches of set links apart: the one that moved since `seen` leads, the
    // link's first when both moved or neither, and the other is written to its position.
    ParameterWrites followWrites(const std::array<int, kSwitchSlots>& switches,
                                 const std::array<int, kSwitchSlots>& seen) const;

    // ---- Memories and circuits ----
    // Makes `montage` the live memory's setup and snapshots; the writes put the knobs, switches
    // and gain where it has them, and the slots the circuit leaves free at rest.
    WorkbenchChange applyMontage(const Montage& montage);
    // Makes `description` current with the memory its session entry has active (made at the
    // circuit's defaults on a first visit). The live memory is not stored first.
    WorkbenchChange useSchematic(std::shared_ptr<const Schematic> description);
    // The live memory stored into its entry, then the circuit with that id in the list in use made
    // current; nothing for an unknown id or the current circuit.
    WorkbenchChange selectSchematic(const std::string& id, const ParameterValues& live);
    // 0 A, 1 B; anything else does nothing. Any preview ends.
    WorkbenchChange selectMemory(int memory, const ParameterValues& live);
    // A onto B or B onto A (the target's undo steps forgotten); anything else does nothing.
    WorkbenchChange copyMemory(int from, int to, const ParameterValues& live);
    // The session a host state brought back becomes the one in use (the undo steps forgotten); the
    // description to make current with `useSchematic` (the same id in the list in use, else its
    // first).
    std::shared_ptr<const Schematic> takeSession(Session restored, const std::string& currentId);
    void setSchematicView(const SchematicView& view);

    // ---- Language ----
    // The descriptions in that language: the copies made before, else new ones (a description
    // without translations, or "fr", is its base). Reads only the base list and the copies, which
    // only `useDescriptions` changes.
    DescriptionList descriptionsIn(const std::string& code) const;
    // `list` (from `descriptionsIn`) becomes the list in use and is kept as that language's copies;
    // the current circuit becomes its copy in it.
    void useDescriptions(const std::string& code, const DescriptionList& list);

    // ---- Snapshots; each change is one undo step ----
    using SnapshotEdit = std::function<bool(std::vector<StoredSetting>&)>;
    bool editStored(const SnapshotEdit& edit);
    int addStoredSetting(const std::string& name, const ParameterValues& live);  // the new index
    bool renameStoredSetting(int index, const std::string& name);
    bool updateStoredSetting(int index, const ParameterValues& live);
    bool deleteStoredSetting(int index);
    bool moveStoredSetting(int from, int to);
    // The writes that make snapshot `index` heard on the current circuit's own controls (in their
    // order) and the gain; empty for an index out of range.
    ParameterWrites recallStoredSetting(int index, const ParameterValues& live) const;

    // ---- Undo and redo of the live memory; false when there was no step ----
    bool undo();
    bool redo();

    // ---- Audio preview ----
    void setAudioPreview(const Setup& preview);
    bool clearAudioPreview();  // false when none was set

    // ---- Title block, shared by the current circuit's two memories; true when it changed ----
    bool setTitleBlock(const TitleBlock& block);
    bool setTitleField(int field, const std::string& text);  // 0 title .. 7 revised
    bool prefillTitleBlock(const std::string& author, const std::string& company, const std::string& site);

    // ---- Project files ----
    // The file remembered for the current circuit and memory, or "".
    std::string projectFile() const;
    const std::map<std::string, std::array<std::string, 2>>& projectFiles() const { return files; }
    void rememberProjectFile(const std::string& id, int memory, const std::string& path);
    // A project read from `path` for circuit `id` becomes the live memory (one undo step), its title
    // block taken when the circuit's own is still blank. Nothing when `id` is not current.
    WorkbenchChange openProject(const std::string& id, const Montage& montage, const TitleBlock& block,
                                const std::string& path);

private:
    DescriptionList inLanguage;  // the list in use, in the interface language
    DescriptionList base;        // as read, never changed
    std::string language = "fr";
    std::map<std::string, DescriptionList> copies;  // per language code
    std::shared_ptr<const Schematic> schematic;     // the current circuit; its id names it in the session
    Setup edited;
    std::map<std::string, SchematicMemories> visited;  // the session's entries; each `active` is its live memory
    std::map<std::string, std::array<EditHistory, 2>> steps;
    SeriesSet chosenSeries;
    std::vector<StoredSetting> snapshots;
    std::map<std::string, std::array<std::string, 2>> files;
    bool previewOn = false;
    Setup preview = [] {
        Setup s;
        s.load = std::numeric_limits<double>::infinity();
        return s;
    }();

    SchematicMemories& currentEntry();
    // The one way the live memory is stored: into the current circuit's entry among `entries`
    // (made at the circuit's defaults when missing), at the live slot, which stays the active one.
    SchematicMemories& storeLiveMemory(std::map<std::string, SchematicMemories>& entries,
                                       const ParameterValues& live) const;
    EditHistory& history();
    bool moveInHistory(bool back);
};

}  // namespace qrn
