// The processor's session operations: the live memory (setup, gain parameter, snapshot list) and
// how it moves to and from the session when the user changes memory or circuit or copies a
// memory; the snapshot commands; undo and redo; the compensation gain; the audio preview; the
// descriptions' language; the schematic view and the title block kept per circuit; opening a
// project. The state lock covers copies and commits only: host parameters are set, names
// refreshed and structures built after it is released.

#include "plugin/processor.h"

#include <cmath>
#include <iterator>

#include "core/translation.h"
#include "session/default_montage.h"
#include "sim/curve.h"

namespace {

// A circuit's entry as it is made on its first visit: both memories at its defaults.
qrn::SchematicMemories firstVisit(const qrn::Schematic& description)
{
    qrn::SchematicMemories entry;
    entry.memories[0] = qrn::defaultMontage(description);
    entry.memories[1] = entry.memories[0];
    return entry;
}

// The memory slot an entry names, read defensively: a slot is 0 (A) or 1 (B).
int slotOf(const qrn::SchematicMemories& entry) { return entry.active == 1 ? 1 : 0; }

}  // namespace

// The current circuit's session entry, made when missing. It is made with the circuit's
// defaults, never with empty memories, so the other memory stays one that can be applied.
qrn::SchematicMemories& QuarnelProcessor::currentEntry()
{
    auto found = session.schematics.find(schematic->id);
    if (found == session.schematics.end()) {
        found = session.schematics.emplace(schematic->id, firstVisit(*schematic)).first;
    }
    return found->second;
}

// Stores the live memory (setup with the parameters' positions, gain, snapshots) into the
// current circuit's entry at the memory slot.
qrn::SchematicMemories& QuarnelProcessor::storeLiveMemory()
{
    auto& entry = currentEntry();
    entry.memories[std::size_t(memorySlot)] = captureMontage();
    return entry;
}

// ---- Reading the live state --------------------------------------------------------------------

qrn::Montage QuarnelProcessor::captureMontage() const
{
    qrn::Montage montage;
    montage.setup = setupWithParameters();
    montage.gain = double(gainValue->load());
    const juce::ScopedLock lock(stateLock);
    montage.storedSettings = snapshots;
    return montage;
}

std::vector<qrn::StoredSetting> QuarnelProcessor::storedSettings() const
{
    const juce::ScopedLock lock(stateLock);
    return snapshots;
}

qrn::SchematicView QuarnelProcessor::schematicView() const
{
    const juce::ScopedLock lock(stateLock);
    const auto found = session.schematics.find(schematic->id);
    return found == session.schematics.end() ? qrn::SchematicView{} : found->second.view;
}

void QuarnelProcessor::setSchematicView(const qrn::SchematicView& view)
{
    const juce::ScopedLock lock(stateLock);
    currentEntry().view = view;
}

bool QuarnelProcessor::canUndo() const
{
    const juce::ScopedLock lock(stateLock);
    const auto found = histories.find(schematic->id);
    return found != histories.end() && found->second[std::size_t(memorySlot)].canUndo();
}

bool QuarnelProcessor::canRedo() const
{
    const juce::ScopedLock lock(stateLock);
    const auto found = histories.find(schematic->id);
    return found != histories.end() && found->second[std::size_t(memorySlot)].canRedo();
}

// ---- Making a memory live, circuits, language --------------------------------------------------

void QuarnelProcessor::applyMontage(const qrn::Montage& montage)
{
    std::shared_ptr<const qrn::Schematic> description;
    {
        const juce::ScopedLock lock(stateLock);
        description = schematic;
        setup = montage.setup;
        snapshots = montage.storedSettings;
    }

    // Slots the circuit leaves free go to rest (knob 0, switch 1), so that a host showing them
    // sees no stale value from another circuit.
    for (int i = 0; i < qrn::kKnobSlots; ++i) {
        const bool used = description->knobControl(i) >= 0;
        setParameterInGesture(plugin::knobId(i), used ? montage.setup.knobs[std::size_t(i)] : 0.0);
    }
    for (int i = 0; i < qrn::kSwitchSlots; ++i) {
        const bool used = description->switchControl(i) >= 0;
        setParameterInGesture(plugin::switchId(i), used ? double(montage.setup.switches[std::size_t(i)]) : 1.0);
    }
    setParameterInGesture(plugin::kGainId, montage.gain);

    ++editCounter;
    takeParametersAsSeen();
    rebuild();
}

void QuarnelProcessor::takeParametersAsSeen()
{
    for (int i = 0; i < qrn::kSwitchSlots; ++i) lastSwitch[std::size_t(i)].store(switchParameter(i));
    storeEngineInputs();
}

void QuarnelProcessor::useSchematic(std::shared_ptr<const qrn::Schematic> description)
{
    if (!description)
        return;
    qrn::Montage copy;
    {
        const juce::ScopedLock lock(stateLock);
        schematic = description;
        auto found = session.schematics.find(description->id);
        if (found == session.schematics.end()) {
            found = session.schematics.emplace(description->id, firstVisit(*description)).first;
        }
        memorySlot = slotOf(found->second);
        copy = found->second.memories[std::size_t(memorySlot)];
        session.current = description->id;
        // The setup follows the description at once, so that no reader (an offline render on the
        // audio thread) ever sees the new circuit with the old circuit's setup.
        setup = copy.setup;
        snapshots = copy.storedSettings;
    }
    refreshParameterNames();
    applyMontage(copy);
}

void QuarnelProcessor::selectSchematic(const std::string& id)
{
    std::shared_ptr<const qrn::Schematic> found;
    {
        const juce::ScopedLock lock(stateLock);
        for (const auto& d : descriptions) {
            if (d->id == id) {
                found = d;
                break;
            }
        }
        if (!found || found->id == schematic->id)
            return;
        previewActive = false;  // the circuit applied below rebuilds
        auto& entry = storeLiveMemory();
        entry.active = memorySlot;
    }
    useSchematic(found);
}

void QuarnelProcessor::useLanguage(const std::string& code)
{
    std::string inUse;
    {
        const juce::ScopedLock lock(stateLock);
        inUse = languageCode;
    }
    if (code == inUse) {
        refreshParameterNames();
        return;
    }

    // Each language's copies are made once; only the message thread reads or fills the cache.
    Descriptions list;
    if (const auto found = localizedDescriptions.find(code); found != localizedDescriptions.end())
        list = found->second;
    if (list.empty()) {
        list.reserve(baseDescriptions.size());
        for (const auto& base : baseDescriptions) {
            if (code == "fr" || base->translations.empty()) {
                list.push_back(base);
            } else {
                list.push_back(std::make_shared<const qrn::Schematic>(qrn::localizedSchematic(*base, code)));
            }
        }
    }
    {
        const juce::ScopedLock lock(stateLock);
        localizedDescriptions[code] = list;
        descriptions = list;
        for (const auto& d : descriptions) {
            if (d->id == schematic->id) {
                schematic = d;
                break;
            }
        }
        languageCode = code;
    }
    refreshParameterNames();
}

// ---- Memories ----------------------------------------------------------------------------------

void QuarnelProcessor::selectMemory(int slot)
{
    if (slot != 0 && slot != 1)
        return;
    qrn::Montage copy;
    bool changed = false;
    bool previewEnded = false;
    {
        const juce::ScopedLock lock(stateLock);
        previewEnded = previewActive;
        previewActive = false;
        if (slot != memorySlot) {
            auto& entry = storeLiveMemory();
            memorySlot = slot;
            entry.active = slot;
            copy = entry.memories[std::size_t(slot)];
            changed = true;
        }
    }
    if (changed) {
        applyMontage(copy);
    } else if (previewEnded) {
        // Nothing else changes, so nothing else would build: the preview would go on being heard.
        rebuild();
    }
}

void QuarnelProcessor::copyMemory(int from, int to)
{
    if (from < 0 || from > 1 || to < 0 || to > 1 || from == to)
        return;
    qrn::Montage copy;
    bool live = false;
    {
        const juce::ScopedLock lock(stateLock);
        auto& entry = storeLiveMemory();
        entry.memories[std::size_t(to)] = entry.memories[std::size_t(from)];
        histories[schematic->id][std::size_t(to)].clear();
        copy = entry.memories[std::size_t(to)];
        live = to == memorySlot;
    }
    if (live) {
        applyMontage(copy);
    } else {
        ++editCounter;
    }
}

// ---- Snapshots ---------------------------------------------------------------------------------

void QuarnelProcessor::editStored(const SnapshotEdit& edit)
{
    bool changed = false;
    {
        const juce::ScopedLock lock(stateLock);
        auto copy = snapshots;
        if (edit(copy)) {
            histories[schematic->id][std::size_t(memorySlot)].record(setup, snapshots);
            snapshots = std::move(copy);
            changed = true;
        }
    }
    // No rebuild: the timer builds at its next tick, the counters being apart.
    if (changed)
        ++editCounter;
}

int QuarnelProcessor::addStoredSetting(const std::string& name)
{
    const qrn::StoredSetting setting = qrn::captureSetting(captureMontage(), name);
    int index = -1;
    editStored([&](std::vector<qrn::StoredSetting>& list) {
        list.push_back(setting);
        index = int(list.size()) - 1;
        return true;
    });
    return index;
}

void QuarnelProcessor::renameStoredSetting(int index, const std::string& name)
{
    editStored([&](std::vector<qrn::StoredSetting>& list) {
        if (index < 0 || index >= int(list.size()) || list[std::size_t(index)].name == name)
            return false;
        list[std::size_t(index)].name = name;
        return true;
    });
}

void QuarnelProcessor::updateStoredSetting(int index)
{
    const qrn::Montage montage = captureMontage();
    editStored([&](std::vector<qrn::StoredSetting>& list) {
        if (index < 0 || index >= int(list.size()))
            return false;
        auto& setting = list[std::size_t(index)];
        setting = qrn::captureSetting(montage, setting.name);
        return true;
    });
}

void QuarnelProcessor::deleteStoredSetting(int index)
{
    editStored([index](std::vector<qrn::StoredSetting>& list) {
        if (index < 0 || index >= int(list.size()))
            return false;
        list.erase(list.begin() + index);
        return true;
    });
}

void QuarnelProcessor::moveStoredSetting(int from, int to)
{
    editStored([from, to](std::vector<qrn::StoredSetting>& list) {
        const int size = int(list.size());
        if (from < 0 || from >= size || to < 0 || to >= size || from == to)
            return false;
        qrn::StoredSetting moved = std::move(list[std::size_t(from)]);
        list.erase(list.begin() + from);
        list.insert(list.begin() + to, std::move(moved));
        return true;
    });
}

void QuarnelProcessor::recallStoredSetting(int index)
{
    std::shared_ptr<const qrn::Schematic> description;
    qrn::Montage recalled;
    {
        const juce::ScopedLock lock(stateLock);
        if (index < 0 || index >= int(snapshots.size()))
            return;
        description = schematic;
        recalled = captureMontage();
        qrn::recallSetting(*description, recalled, snapshots[std::size_t(index)]);
    }

    // Only the parameters of the circuit's own controls, in its order: a slot no control uses
    // keeps its value.
    for (const qrn::Control& control : description->controls) {
        if (control.slot < 0)
            continue;
        const auto slot = std::size_t(control.slot);
        if (control.isSwitch && control.slot < qrn::kSwitchSlots) {
            setParameterInGesture(plugin::switchId(control.slot), double(recalled.setup.switches[slot]));
        } else if (!control.isSwitch && control.slot < qrn::kKnobSlots) {
            setParameterInGesture(plugin::knobId(control.slot), recalled.setup.knobs[slot]);
        }
    }
    setParameterInGesture(plugin::kGainId, recalled.gain);
    takeParametersAsSeen();
}

// ---- Undo, redo, compensation, preview ---------------------------------------------------------

void QuarnelProcessor::undo()
{
    bool done = false;
    {
        const juce::ScopedLock lock(stateLock);
        done = histories[schematic->id][std::size_t(memorySlot)].undo(setup, snapshots);
    }
    if (!done)
        return;
    ++editCounter;
    rebuild();
}

void QuarnelProcessor::redo()
{
    bool done = false;
    {
        const juce::ScopedLock lock(stateLock);
        done = histories[schematic->id][std::size_t(memorySlot)].redo(setup, snapshots);
    }
    if (!done)
        return;
    ++editCounter;
    rebuild();
}

void QuarnelProcessor::compensate()
{
    std::shared_ptr<const qrn::Schematic> description;
    {
        const juce::ScopedLock lock(stateLock);
        description = schematic;
    }
    setParameterInGesture(plugin::kGainId, qrn::compensationGainDb(*description, setupWithParameters()));
}

void QuarnelProcessor::setAudioPreview(const qrn::Setup& preview)
{
    {
        const juce::ScopedLock lock(stateLock);
        previewActive = true;
        previewSetup = preview;
    }
    rebuild();
}

void QuarnelProcessor::clearAudioPreview()
{
    {
        const juce::ScopedLock lock(stateLock);
        if (!previewActive)
            return;
        previewActive = false;
    }
    rebuild();
}

// ---- Opening a project -------------------------------------------------------------------------

void QuarnelProcessor::openProject(const std::string& id, const qrn::Montage& montage, const qrn::TitleBlock& block,
                                   const juce::File& file)
{
    bool otherCircuit = false;
    {
        const juce::ScopedLock lock(stateLock);
        otherCircuit = schematic->id != id;
    }
    // Outside the lock: the circuit change sets host parameters and builds a structure.
    if (otherCircuit)
        selectSchematic(id);

    bool titleTaken = false;
    {
        const juce::ScopedLock lock(stateLock);
        // A project of a circuit not in the list in use would put a foreign setup on the current
        // circuit: nothing is opened.
        if (schematic->id != id)
            return;
        histories[schematic->id][std::size_t(memorySlot)].record(setup, snapshots);
        auto& entry = currentEntry();
        const auto& own = entry.titleBlock;
        if (own.title.empty() && own.description.empty() && own.created.empty()) {
            entry.titleBlock = block;
            titleTaken = true;
        }
        projectFiles[schematic->id][std::size_t(memorySlot)] = file;
    }
    if (titleTaken)
        ++titleBlockCounter;
    applyMontage(montage);
}

// ---- Title block -------------------------------------------------------------------------------

qrn::TitleBlock QuarnelProcessor::titleBlock() const
{
    const juce::ScopedLock lock(stateLock);
    const auto found = session.schematics.find(schematic->id);
    return found == session.schematics.end() ? qrn::TitleBlock{} : found->second.titleBlock;
}

void QuarnelProcessor::setTitleBlock(const qrn::TitleBlock& block)
{
    {
        const juce::ScopedLock lock(stateLock);
        currentEntry().titleBlock = block;
    }
    ++titleBlockCounter;
}

void QuarnelProcessor::setTitleField(int field, const std::string& text)
{
    qrn::TitleBlock block = titleBlock();
    std::string* const fields[] = {&block.title, &block.description, &block.author,  &block.company,
                                   &block.site,  &block.revision,    &block.created, &block.revised};
    if (field < 0 || field >= int(std::size(fields)))
        return;
    std::string& target = *fields[field];
    if (target == text)
        return;
    target = text;
    setTitleBlock(block);
}

void QuarnelProcessor::prefillTitleBlock(const std::string& author, const std::string& company, const std::string& site)
{
    qrn::TitleBlock block = titleBlock();
    if (block.prefilled)
        return;
    if (author.empty() && company.empty() && site.empty())
        return;
    if (block.author.empty())
        block.author = author;
    if (block.company.empty())
        block.company = company;
    if (block.site.empty())
        block.site = site;
    block.prefilled = true;
    setTitleBlock(block);
}
