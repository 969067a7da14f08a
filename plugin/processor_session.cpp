// The processor's doors to the workbench's session operations: memories, circuits, language,
// snapshots, undo and redo, the compensation gain, the audio preview, the schematic view, the title
// block and opening a project. The state lock covers the workbench's call only: host parameters
// are set, names refreshed and structures built after it is released.

#include "plugin/processor.h"

#include "sim/curve.h"

// ---- What the workbench asks of the host side --------------------------------------------------

void QuarnelProcessor::finish(const qrn::WorkbenchChange& change)
{
    // Tested on its own, before the branch below, because one change may touch the title block and
    // also apply new settings.
    if (change.titleBlock)
        ++titleBlockCounter;
    if (change.applied) {
        // The order matters: the host parameters are written first, then read back as seen, and
        // the structure is built last, from the new values.
        setParameters(change.writes);
        ++editCounter;
        takeParametersAsSeen();
        rebuild();
        // Leaves before the two tests below, so a change flagged applied and also edited or
        // rebuild still moves the edit counter once and builds once.
        return;
    }
    if (change.edited)
        ++editCounter;
    if (change.rebuild)
        rebuild();
}

// Records the parameters as they stand now, so it must be called after setParameters; called
// earlier, it would record the positions from before the change.
void QuarnelProcessor::takeParametersAsSeen()
{
    for (int i = 0; i < qrn::kSwitchSlots; ++i) lastSwitch[std::size_t(i)].store(switchParameter(i));
    storeEngineInputs();
}

// ---- Reading the live state --------------------------------------------------------------------

qrn::Montage QuarnelProcessor::captureMontage() const
{
    // Read before the lock is taken: the montage combines these values with the workbench's state,
    // and a parameter moved after this line is not in it.
    const qrn::ParameterValues values = parameterValues();
    const juce::ScopedLock lock(stateLock);
    return bench.captureMontage(values);
}

std::vector<qrn::StoredSetting> QuarnelProcessor::storedSettings() const
{
    const juce::ScopedLock lock(stateLock);
    // The returned vector is built before the lock is released, so the caller owns a copy that
    // later edits don't touch.
    return bench.storedSettings();
}

qrn::SchematicView QuarnelProcessor::schematicView() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.schematicView();
}

// Only stores the view: no counter moves and nothing is rebuilt.
void QuarnelProcessor::setSchematicView(const qrn::SchematicView& view)
{
    const juce::ScopedLock lock(stateLock);
    bench.setSchematicView(view);
}

bool QuarnelProcessor::canUndo() const
{
    const juce::ScopedLock lock(stateLock);
    // The answer may be out of date once the lock is released; moveInHistory therefore relies on
    // what undo() itself returns, not on this.
    return bench.canUndo();
}

bool QuarnelProcessor::canRedo() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.canRedo();
}

// ---- Making a memory live, circuits, language --------------------------------------------------

void QuarnelProcessor::applyMontage(const qrn::Montage& montage)
{
    qrn::WorkbenchChange change;
    {
        const juce::ScopedLock lock(stateLock);
        change = bench.applyMontage(montage);
    }
    finish(change);
}

void QuarnelProcessor::useSchematic(std::shared_ptr<const qrn::Schematic> description)
{
    // A null description is ignored before the lock is taken, so names, counters and structure
    // stay as they were.
    if (!description)
        return;
    qrn::WorkbenchChange change;
    {
        const juce::ScopedLock lock(stateLock);
        // The pointer is moved into the call: description must not be read after this line.
        change = bench.useSchematic(std::move(description));
    }
    refreshParameterNames();
    finish(change);
}

void QuarnelProcessor::selectSchematic(const std::string& id)
{
    // Taken before the workbench switches, since finish() will overwrite the host parameters with
    // the writes of the new circuit.
    const qrn::ParameterValues values = parameterValues();
    qrn::WorkbenchChange change;
    {
        const juce::ScopedLock lock(stateLock);
        change = bench.selectSchematic(id, values);
    }
    // Unlike useSchematic, a change that was not applied ends here: names are not refreshed, and
    // its other flags never reach finish().
    if (!change.applied)
        return;
    refreshParameterNames();
    finish(change);
}

void QuarnelProcessor::useLanguage(const std::string& code)
{
    std::string inUse;
    {
        const juce::ScopedLock lock(stateLock);
        inUse = bench.languageCode();
    }
    // With the language already in use the descriptions are not copied again, but the names are
    // still refreshed below.
    if (code != inUse) {
        // The copies are made without the lock: only the message thread makes or keeps them, and
        // the workbench reads for them nothing that another thread changes.
        const qrn::DescriptionList list = bench.descriptionsIn(code);
        // This lock ends with the if block, so it is released before the names are refreshed.
        const juce::ScopedLock lock(stateLock);
        bench.useDescriptions(code, list);
    }
    refreshParameterNames();
}

// ---- Memories ----------------------------------------------------------------------------------

void QuarnelProcessor::selectMemory(int slot)
{
    const qrn::ParameterValues values = parameterValues();
    qrn::WorkbenchChange change;
    {
        const juce::ScopedLock lock(stateLock);
        change = bench.selectMemory(slot, values);
    }
    // Called without a test: a change with no flag set passes through finish() without effect.
    finish(change);
}

void QuarnelProcessor::copyMemory(int from, int to)
{
    const qrn::ParameterValues values = parameterValues();
    qrn::WorkbenchChange change;
    {
        const juce::ScopedLock lock(stateLock);
        change = bench.copyMemory(from, to, values);
    }
    finish(change);
}

// ---- Snapshots ---------------------------------------------------------------------------------

void QuarnelProcessor::snapshotCommand(const std::function<bool(qrn::Workbench&, const qrn::ParameterValues&)>& call)
{
    const qrn::ParameterValues values = parameterValues();
    bool changed = false;
    {
        const juce::ScopedLock lock(stateLock);
        // The callable runs with the lock held, so it should do no more than work on the workbench
        // it is given, and must not keep the reference. Its result decides whether the edit
        // counter moves.
        changed = call(bench, values);
    }
    // No rebuild: the timer builds at its next tick, the counters being apart.
    if (changed)
        ++editCounter;
}

void QuarnelProcessor::editStored(const SnapshotEdit& edit)
{
    // Capturing by reference is enough here and in the commands below, since the call is made
    // before snapshotCommand returns.
    snapshotCommand([&](qrn::Workbench& w, const qrn::ParameterValues&) { return w.editStored(edit); });
}

int QuarnelProcessor::addStoredSetting(const std::string& name)
{
    int index = -1;
    snapshotCommand([&](qrn::Workbench& w, const qrn::ParameterValues& values) {
        index = w.addStoredSetting(name, values);
        // Adding counts as an edit whatever index comes back, unlike the other commands, which
        // pass on the workbench's own answer.
        return true;
    });
    return index;
}

void QuarnelProcessor::renameStoredSetting(int index, const std::string& name)
{
    snapshotCommand([&](qrn::Workbench& w, const qrn::ParameterValues&) { return w.renameStoredSetting(index, name); });
}

void QuarnelProcessor::updateStoredSetting(int index)
{
    snapshotCommand(
        [&](qrn::Workbench& w, const qrn::ParameterValues& values) { return w.updateStoredSetting(index, values); });
}

void QuarnelProcessor::deleteStoredSetting(int index)
{
    snapshotCommand([&](qrn::Workbench& w, const qrn::ParameterValues&) { return w.deleteStoredSetting(index); });
}

void QuarnelProcessor::moveStoredSetting(int from, int to)
{
    snapshotCommand([&](qrn::Workbench& w, const qrn::ParameterValues&) { return w.moveStoredSetting(from, to); });
}

// Does not go through snapshotCommand, because the result is a set of parameter writes to make
// once the lock is released. The edit counter is left alone and no rebuild is asked for here.
void QuarnelProcessor::recallStoredSetting(int index)
{
    const qrn::ParameterValues values = parameterValues();
    qrn::ParameterWrites writes;
    {
        const juce::ScopedLock lock(stateLock);
        writes = bench.recallStoredSetting(index, values);
    }
    if (writes.empty())
        return;
    setParameters(writes);
    // After the writes, as in finish(), so that the recalled positions are the ones recorded.
    takeParametersAsSeen();
}

// ---- Undo, redo, compensation, preview ---------------------------------------------------------

void QuarnelProcessor::moveInHistory(bool back)
{
    bool moved = false;
    {
        const juce::ScopedLock lock(stateLock);
        moved = back ? bench.undo() : bench.redo();
    }
    if (!moved)
        return;
    // History moves bring no parameter writes: only the counter and the structure follow them.
    ++editCounter;
    rebuild();
}

void QuarnelProcessor::undo() { moveInHistory(true); }

void QuarnelProcessor::redo() { moveInHistory(false); }

void QuarnelProcessor::compensate()
{
    const qrn::ParameterValues values = parameterValues();
    std::shared_ptr<const qrn::Schematic> description;
    qrn::Setup live;
    {
        const juce::ScopedLock lock(stateLock);
        // Description and setup are taken in one hold so that they belong to the same circuit. The
        // shared pointer keeps that circuit alive during the analysis, even if another one is
        // selected meanwhile. It is dereferenced untested, so the workbench must hold a
        // description at all times.
        description = bench.description();
        live = bench.setupWith(values);
    }
    // Without the lock: the gain is found by analysing the circuit.
    setParameterInGesture(plugin::kGainId, qrn::compensationGainDb(*description, live));
}

// A preview is not counted as an edit: the structure is rebuilt, but the edit counter stays.
void QuarnelProcessor::setAudioPreview(const qrn::Setup& preview)
{
    {
        const juce::ScopedLock lock(stateLock);
        bench.setAudioPreview(preview);
    }
    rebuild();
}

void QuarnelProcessor::clearAudioPreview()
{
    bool ended = false;
    {
        const juce::ScopedLock lock(stateLock);
        ended = bench.clearAudioPreview();
    }
    // Rebuilds only if a preview was in place, so clearing twice builds once.
    if (ended)
        rebuild();
}

// ---- Opening a project -------------------------------------------------------------------------

void QuarnelProcessor::openProject(const std::string& id, const qrn::Montage& montage, const qrn::TitleBlock& block,
                                   const juce::File& file)
{
    bool otherCircuit = false;
    {
        const juce::ScopedLock lock(stateLock);
        otherCircuit = bench.description()->id != id;
    }
    // Outside the lock: the circuit change sets host parameters and builds a structure.
    if (otherCircuit)
        selectSchematic(id);

    // The second of two steps when the circuit differs: if both changes are applied, parameters
    // are written twice, the edit counter moves by two and two structures are built. With the same
    // circuit there is one of each.
    qrn::WorkbenchChange change;
    {
        const juce::ScopedLock lock(stateLock);
        // The id is passed again because selectSchematic reports nothing back and may have applied
        // no change. The path is handed over as UTF-8, which is how currentProjectFile decodes it.
        change = bench.openProject(id, montage, block, file.getFullPathName().toStdString());
    }
    finish(change);
}

// ---- Title block -------------------------------------------------------------------------------

qrn::TitleBlock QuarnelProcessor::titleBlock() const
{
    const juce::ScopedLock lock(stateLock);
    return bench.titleBlock();
}

// The title block's counterpart of snapshotCommand: it needs no parameter values, moves the title
// block's counter instead of the edit counter, and leaves the structure alone.
void QuarnelProcessor::titleCommand(const std::function<bool(qrn::Workbench&)>& call)
{
    bool changed = false;
    {
        const juce::ScopedLock lock(stateLock);
        changed = call(bench);
    }
    if (changed)
        ++titleBlockCounter;
}

void QuarnelProcessor::setTitleBlock(const qrn::TitleBlock& block)
{
    titleCommand([&](qrn::Workbench& w) { return w.setTitleBlock(block); });
}

void QuarnelProcessor::setTitleField(int field, const std::string& text)
{
    // The field number is passed on unchecked; a false answer from the workbench leaves the
    // counter where it was.
    titleCommand([&](qrn::Workbench& w) { return w.setTitleField(field, text); });
}

void QuarnelProcessor::prefillTitleBlock(const std::string& author, const std::string& company, const std::string& site)
{
    titleCommand([&](qrn::Workbench& w) { return w.prefillTitleBlock(author, company, site); });
}
