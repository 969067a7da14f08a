#pragma once

// The plug-in processor: one per instance, the adapter between the host and the instance's
// workbench (qrn::Workbench, which keeps the descriptions, the circuit, the session, the undo
// histories, the series, the preview and the project files). It owns the workbench and its state
// lock, the host parameters and their names, the level meters and the real-time engine. Member
// order matters: members are destroyed in reverse, the engine (last) first, so that no structure
// outlives the descriptions it was built from.
//
// Its members are its own: the views read and command it through the functions below, which take
// the state lock inside, and never hold that lock or write the engine's inputs themselves.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/series.h"
#include "core/session.h"
#include "core/setup.h"
#include "plugin/parameters.h"
#include "plugin/state_xml.h"
#include "session/workbench.h"
#include "sim/engine.h"

class QuarnelProcessor : public juce::AudioProcessor, public juce::Timer {
public:
    // The first description becomes current; the list must hold at least one. The series come
    // from the settings, which the plug-in's entry reads (see plugin::takeStartSettings); the host
    // parameter names take the text service's language as it is.
    explicit QuarnelProcessor(qrn::DescriptionList list, const qrn::SeriesSet& series = {});
    ~QuarnelProcessor() override;

    const juce::String getName() const override { return "Quarnel"; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { run(buffer, false); }
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { run(buffer, true); }
    double getTailLengthSeconds() const override { return 0.5; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // An LV2 host bypasses through its "enabled" port alone; the bypass property is not offered
    // to it. Were the parameter the wrapper's bypass, the wrapper would set it from the port at
    // every block and report it to the host each time, as a property the host does not know.
    juce::AudioProcessorParameter* getBypassParameter() const override
    {
        return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
    }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    // The message thread's housekeeping, 30 times a second: frees the structures the audio thread
    // retired, makes linked switches a host moved apart follow their leader, and builds a stale
    // circuit again. Its own timer runs it while no editor's display does.
    void timerCallback() override { housekeep(); }
    void housekeep();
    // An editor whose display runs takes the housekeeping into its ticks, which follow the
    // screen's refresh: the processor's own timer stops meanwhile, so that an editor at rest wakes
    // its host no more often than the window's own refresh does. Message thread only.
    void displayKeepsHouse(bool keeps);
    bool ownTimerKeepsHouse() const { return isTimerRunning(); }

    // Host parameter names, from the current description in the interface language; the host is
    // told only when they changed.
    void refreshParameterNames();
    juce::String parameterName(const juce::String& id) const;

    // Audio path. `run` is the block routine; in real-time rendering it never allocates, frees,
    // locks or blocks.
    void run(juce::AudioBuffer<float>& buffer, bool bypassed);
    float takePeak(int channel) { return peak[std::size_t(channel)].exchange(0.0f); }
    void clearClip() { clip.store(false); }

    // Structure rebuild.
    void rebuild();
    bool structureIsStale() const;
    qrn::Setup currentSetup() const;
    qrn::Setup setupWithParameters() const;
    // The circuit as heard: the setup with the host parameters' positions, and the structure of
    // an audio preview of this circuit when one is set. The response curve and the switches'
    // frequencies show this one, as the engine plays it.
    qrn::Setup setupToHear() const;

    // ---- Reads for the views. Each takes the state lock inside (or reads an atomic) for a copy,
    // so that no view ever holds it. ----

    // The current description; any thread.
    std::shared_ptr<const qrn::Schematic> currentDescription() const;
    // The current description with its edited setup, copied in one hold so that the setup belongs
    // to the description even while a host thread restores a state; any thread.
    struct Circuit {
        std::shared_ptr<const qrn::Schematic> description;
        qrn::Setup setup;
    };
    Circuit currentCircuit() const;
    // The descriptions in the interface language, in the circuit menu's order; any thread.
    qrn::DescriptionList descriptionList() const;
    // The preferred-value series the circuit is heard with; any thread.
    qrn::SeriesSet currentSeries() const;
    // The live memory, 0 for A and 1 for B; any thread.
    int liveMemory() const;
    // The count every committed change of the live state raises, which the views' keys follow; any
    // thread.
    int editCount() const { return editCounter.load(); }
    // The output gain parameter's value in dB; any thread.
    double outputGainDb() const { return double(gainValue->load()); }
    // Full scale was reached since the user last cleared the clip light; any thread.
    bool clipped() const { return clip.load(); }
    // A host parameter by id, null for none: what a view's attachment binds to; message thread.
    juce::RangedAudioParameter* hostParameter(const juce::String& id) const { return parameters.getParameter(id); }

    // Project files (project_files.cpp). The file remembered for the current circuit and memory,
    // or no path; the default folder (Documents/Orvell/Quarnel, not created here); writing the
    // live memory with its title block, which fails only with "Le projet n'a pas pu être écrit : "
    // and the path, leaving any previous file intact.
    juce::File currentProjectFile() const;
    static juce::File defaultProjectFolder();
    bool saveProject(const juce::File& file, std::string& error);
    // The editor's "open project": the file's text read (plugin::readProjectText), its circuit
    // found among the descriptions, the memory and title block read for it and opened in the live
    // memory (openProject). Fails with the reader's message, or the circuit's id when this plug-in
    // has no such circuit, and leaves the instance as it was.
    bool openProjectFile(const juce::File& file, std::string& error);

    // ---- Edit commands, memories, circuits, snapshots, undo, preview, language, title block ----
    // (processor_commands.cpp and processor_session.cpp). Message thread only. The state lock is
    // taken for copies and commits only: it is released before any host parameter is set, before
    // the parameter names are refreshed and before a structure is built.

    // The one gate of every circuit edit: `edit` changes a copy of the setup and reports whether it
    // changed it. A copy that differs from the setup in more than the knob and switch positions is
    // committed (an undo step, the edit counter raised); the structure is rebuilt at once unless
    // only designators changed. Anything else leaves no trace.
    using SetupEdit = qrn::Workbench::SetupEdit;
    void editStructure(const SetupEdit& edit);
    void setSourceLoad(double source, double load);
    void toggleWire(int wire);
    int togglePosition(int switchSlot, int position);  // qrn::kToggleDone, kToggleRefused, kToggleInvalid
    void setComponent(int component, double value, qrn::Taper taper, double dcr);
    void resetComponent(int component);
    void resetCircuit();
    void setSeriesMode(bool on);
    void adoptSeriesValues();
    void renumber();
    void setLinked(int link, bool on);
    void setSeries(const qrn::SeriesSet& chosen);  // not part of the setup: no undo step
    // A position chosen on the front panel: the switch's host parameter and, when its link is
    // set, its partner's, each in a change gesture and remembered as seen by the timer. Host
    // parameters only: no edit, no undo step.
    void setSwitchPosition(int switchSlot, int position);

    // The live memory and the session.
    qrn::Montage captureMontage() const;
    std::vector<qrn::StoredSetting> storedSettings() const;
    qrn::SchematicView schematicView() const;
    void setSchematicView(const qrn::SchematicView& view);
    bool canUndo() const;
    bool canRedo() const;
    void applyMontage(const qrn::Montage& montage);
    void useSchematic(std::shared_ptr<const qrn::Schematic> description);
    void selectSchematic(const std::string& id);
    void useLanguage(const std::string& code);
    void selectMemory(int slot);        // 0 A, 1 B; anything else does nothing
    void copyMemory(int from, int to);  // A onto B or B onto A; anything else does nothing
    void undo();
    void redo();
    void compensate();
    void setAudioPreview(const qrn::Setup& preview);
    void clearAudioPreview();
    void openProject(const std::string& id, const qrn::Montage& montage, const qrn::TitleBlock& block,
                     const juce::File& file);

    // The snapshot list changes only through editStored, with one undo step per change.
    using SnapshotEdit = qrn::Workbench::SnapshotEdit;
    void editStored(const SnapshotEdit& edit);
    int addStoredSetting(const std::string& name);  // the new snapshot's index
    void renameStoredSetting(int index, const std::string& name);
    void updateStoredSetting(int index);
    void deleteStoredSetting(int index);
    void moveStoredSetting(int from, int to);
    // Makes snapshot `index` heard through the host parameters of the current circuit's controls
    // and the gain (qrn::recallSetting on the live memory: clamped, a NaN knob as 0). Not an edit:
    // no undo step, no edit count; a moved switch is built by the next tick.
    void recallStoredSetting(int index);

    // The title block of the current circuit, shared by its two memories.
    qrn::TitleBlock titleBlock() const;
    void setTitleBlock(const qrn::TitleBlock& block);
    void setTitleField(int field, const std::string& text);  // 0 title .. 7 revised
    void prefillTitleBlock(const std::string& author, const std::string& company, const std::string& site);

    // Sets a host parameter to a plain value inside a change gesture, unless its normalised value
    // is already within plugin::kParameterTolerance of the target. Call without the state lock.
    void setParameterInGesture(const juce::String& id, double value);
    // ---- end of the edit commands and session operations ----

    // A read-only look at the adapter's insides, for tests of what shows through no door: the
    // counters, the remembered switch positions, the parameter tree, the engine, and a copy of the
    // workbench taken under the state lock.
    class View {
    public:
        explicit View(const QuarnelProcessor& processor) : p(processor) {}
        const qrn::QuarnelEngine& engine() const { return p.engine; }
        const juce::AudioProcessorValueTreeState& parameters() const { return p.parameters; }
        int builtCounter() const { return p.builtCounter.load(); }
        int titleBlockCounter() const { return p.titleBlockCounter.load(); }
        int lastSwitch(int slot) const { return p.lastSwitch[std::size_t(slot)].load(); }
        qrn::Workbench workbench() const
        {
            const juce::ScopedLock lock(p.stateLock);
            return p.bench;
        }

    private:
        const QuarnelProcessor& p;
    };
    View view() const { return View(*this); }

private:
    static constexpr int kHousekeepingHz = 30;
    // Editors whose display runs the housekeeping (message thread only).
    int displaysKeepingHouse = 0;

    qrn::Workbench bench;  // guarded by stateLock
    // Recursive: an offline render rebuilds on the audio thread from inside the block routine, and
    // the doors call one another.
    juce::CriticalSection stateLock;

    std::atomic<int> editCounter{0};
    std::atomic<int> titleBlockCounter{0};
    std::atomic<int> builtCounter{-1};
    // Switch positions seen at the last timer tick. Atomic: the timer writes them on the message
    // thread, and memory and state changes may do so from a host thread.
    std::array<std::atomic<int>, qrn::kSwitchSlots> lastSwitch{};

    mutable juce::SpinLock nameLock;
    plugin::ParameterNames parameterNames;  // guarded by nameLock

    juce::AudioProcessorValueTreeState parameters;
    // Raw parameter values, looked up once so that the audio thread reads them without a lookup,
    // lock or allocation.
    std::array<std::atomic<float>*, qrn::kKnobSlots> knobValues{};
    std::array<std::atomic<float>*, qrn::kSwitchSlots> switchValues{};
    std::atomic<float>* gainValue = nullptr;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    std::atomic<float>* bypassValue = nullptr;

    // Written by the audio thread only upwards; taken and reset by the editor's timer.
    std::array<std::atomic<float>, 2> peak{};
    std::atomic<bool> clip{false};  // set by the audio thread, cleared by the user

    // The last state saved whole (by the host's save, or the one taken at construction and after
    // each restore), this instance's own: a save that cannot complete gives it rather than nothing.
    juce::CriticalSection wholeStateLock;
    juce::MemoryBlock lastWholeState;  // guarded by wholeStateLock

    // A state the host gave whose installation ran out of memory part way: installed again before
    // the next save, which gives the last whole state while it cannot be, so that no mix of the
    // state the instance had and the one given is ever saved. Held through every installation.
    juce::CriticalSection restoreLock;
    std::optional<plugin::StateRecord> pendingState;  // guarded by restoreLock

    qrn::QuarnelEngine engine;  // last: destroyed first

    // The parameter names, then the layout: before the parameter tree exists.
    juce::AudioProcessorValueTreeState::ParameterLayout startParameters();
    void storeEngineInputs();
    int switchParameter(int slot) const;
    // What the host parameters hold now: any thread, no lock.
    qrn::ParameterValues parameterValues() const;
    // The workbench's writes, each in a change gesture. Call without the state lock.
    void setParameters(const qrn::ParameterWrites& writes);
    // The workbench's switch writes for a linked pair, each in a change gesture and remembered as
    // seen by the timer. Call without the state lock.
    void setSwitchesAsSeen(const qrn::ParameterWrites& writes);
    // After host parameters were set from a memory or a snapshot: their switch positions are the
    // ones the timer has seen (so it takes none for the move of one switch of a linked pair), and
    // the engine hears the knobs, the gain and the bypass at once.
    void takeParametersAsSeen();
    // What a change of memory, circuit or snapshot asks of the host and the engine. Call without
    // the state lock.
    void finish(const qrn::WorkbenchChange& change);
    // What a setup edit asks: the edit counted, and a build when the circuit changed.
    void finish(qrn::SetupChange change);
    // A setup command: the workbench's call under the lock, then `finish`.
    void command(const std::function<qrn::SetupChange(qrn::Workbench&)>& call);
    // A snapshot command: the workbench's call under the lock, an edit counted when it changed.
    void snapshotCommand(const std::function<bool(qrn::Workbench&, const qrn::ParameterValues&)>& call);
    // A title-block command: its count raised when it changed.
    void titleCommand(const std::function<bool(qrn::Workbench&)>& call);
    // One undo (back) or redo step of the live memory; a step taken is counted and built.
    void moveInHistory(bool back);

    // The host state's two directions behind getStateInformation and setStateInformation, which
    // keep any exception from reaching the host (host_state.cpp).
    void saveState(juce::MemoryBlock& destination);
    void restoreState(const void* data, int size);
    // What a state read holds, installed: the session read first, then the parameters, the
    // session and the circuit. Call with restoreLock held.
    void installState(const plugin::StateRecord& record);
    // Installs a pending state; false while one stays pending. Never throws.
    bool finishPendingState();
    // Saves the state whole into `lastWholeState` (kept as it was when the save cannot complete);
    // false then. Never throws.
    bool keepWholeState();
    // The last state saved whole, into `destination`: what a save that cannot complete gives the
    // host. Never throws.
    void giveLastWholeState(juce::MemoryBlock& destination);

    // An LV2 host learns a property's value only from the messages the wrapper sends after a
    // block, and the wrapper sends only the values that changed: a host's own controls read 0 until
    // the user moves each one. Every property the host may read is reported as changed at the start
    // and after a restored state (which leaves unchanged values unsaid). Called from the host's
    // instantiation or state thread, never the audio thread: the framework's listeners are called
    // under a lock. Other formats ask the values themselves.
    void announceValuesToLv2Host();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuarnelProcessor)
};

namespace plugin {

// The seven built-in descriptions, read from the embedded resources in the circuit menu's order:
// the kit first.
qrn::DescriptionList builtInDescriptions();

// One description from an embedded resource. Its reader's verdict is not consulted: the built-in
// texts are fixed and accepted (a test reads each of them).
std::shared_ptr<const qrn::Schematic> loadEmbedded(const char* data, int size);

// The text of a project file as the editor opens it: its raw bytes (UTF-8 whatever the system's
// idea of text files). A file larger than a project can be is not read at all and fails with the
// project reader's message for it; an unreadable file reads as empty (and fails as unreadable).
bool readProjectText(const juce::File& file, std::string& text, std::string& error);

// What a new instance takes from the user's settings, as the plug-in's entry makes one: the text
// service's interface language (for the host parameter names) is set at once, and the series are
// returned for the processor.
qrn::SeriesSet takeStartSettings();

// The series the settings choose per kind (resistors 12/24/48/96, capacitors 6/12/24, inductors
// 12 or free; anything else the default); pots always take the usual values.
qrn::SeriesSet seriesFromSettings(int resistors, int capacitors, int inductors);

}  // namespace plugin
