// The workbench's memories and circuits: the session's entries, the live memory stored into its
// entry, chosen and copied, a memory made live, another circuit made current, and a restored
// session taken in.

#include "session/workbench.h"

#include <utility>

#include "session/default_montage.h"

namespace qrn {

// The current circuit's entry, made with its defaults when missing.
SchematicMemories& Workbench::currentEntry()
{
    auto found = visited.find(schematic->id);
    if (found == visited.end())
        found = visited.emplace(schematic->id, firstVisit(*schematic)).first;
    return found->second;
}

int Workbench::memorySlot() const
{
    const auto found = visited.find(schematic->id);
    return found == visited.end() ? 0 : clampedMemory(found->second.active);
}

SchematicMemories& Workbench::storeLiveMemory(std::map<std::string, SchematicMemories>& entries,
                                              const ParameterValues& live) const
{
    const int slot = memorySlot();
    auto found = entries.find(schematic->id);
    if (found == entries.end())
        found = entries.emplace(schematic->id, firstVisit(*schematic)).first;
    found->second.memories[std::size_t(slot)] = captureMontage(live);
    found->second.active = slot;
    return found->second;
}

WorkbenchChange Workbench::applyMontage(const Montage& montage)
{
    edited = montage.setup;
    snapshots = montage.storedSettings;

    WorkbenchChange change;
    change.applied = true;
    // Slots the circuit leaves free go to rest (knob 0, switch 1), so that a host showing them
    // sees no stale value from another circuit.
    for (int i = 0; i < kKnobSlots; ++i) {
        const bool used = schematic->knobControl(i) >= 0;
        change.writes.push_back({ParameterWrite::Target::knob, i, used ? montage.setup.knobs[std::size_t(i)] : 0.0});
    }
    for (int i = 0; i < kSwitchSlots; ++i) {
        const bool used = schematic->switchControl(i) >= 0;
        change.writes.push_back(
            {ParameterWrite::Target::switchPosition, i, used ? double(montage.setup.switches[std::size_t(i)]) : 1.0});
    }
    change.writes.push_back({ParameterWrite::Target::gain, 0, montage.gain});
    return change;
}

WorkbenchChange Workbench::useSchematic(std::shared_ptr<const Schematic> description)
{
    if (!description)
        return {};
    schematic = std::move(description);
    const auto& entry = currentEntry();
    // The setup follows the description in the same step, so that no reader (an offline render on
    // the audio thread) ever sees the new circuit with the old circuit's setup.
    return applyMontage(Montage(entry.memories[std::size_t(memorySlot())]));
}

WorkbenchChange Workbench::selectSchematic(const std::string& id, const ParameterValues& live)
{
    std::shared_ptr<const Schematic> found;
    for (const auto& d : inLanguage) {
        if (d->id == id) {
            found = d;
            break;
        }
    }
    if (!found || found->id == schematic->id)
        return {};
    previewOn = false;  // the circuit made current below is built anew
    storeLiveMemory(visited, live);
    return useSchematic(found);
}

WorkbenchChange Workbench::selectMemory(int memory, const ParameterValues& live)
{
    if (memory != 0 && memory != 1)
        return {};
    WorkbenchChange change;
    // Nothing else may change, so nothing else would build: an ended preview asks for a build.
    change.rebuild = previewOn;
    previewOn = false;
    if (memory == memorySlot())
        return change;
    auto& entry = storeLiveMemory(visited, live);
    entry.active = memory;
    return applyMontage(Montage(entry.memories[std::size_t(memory)]));
}

WorkbenchChange Workbench::copyMemory(int from, int to, const ParameterValues& live)
{
    if (from < 0 || from > 1 || to < 0 || to > 1 || from == to)
        return {};
    auto& entry = storeLiveMemory(visited, live);
    entry.memories[std::size_t(to)] = entry.memories[std::size_t(from)];
    steps[schematic->id][std::size_t(to)].clear();
    if (to == memorySlot())
        return applyMontage(Montage(entry.memories[std::size_t(to)]));
    WorkbenchChange change;
    change.edited = true;
    return change;
}

std::shared_ptr<const Schematic> Workbench::takeSession(Session restored, const std::string& currentId)
{
    std::shared_ptr<const Schematic> description;
    for (const auto& d : inLanguage) {
        if (d->id == currentId) {
            description = d;
            break;
        }
    }
    if (!description)
        description = inLanguage.front();
    visited = std::move(restored.schematics);
    steps.clear();
    return description;
}

void Workbench::setSchematicView(const SchematicView& view) { currentEntry().view = view; }

}  // namespace qrn
