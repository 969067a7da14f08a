// The workbench's snapshots and the undo history of the live memory: each change of the snapshot
// list is one undo step, beside the setup's.

#include "session/workbench.h"

#include <utility>

namespace qrn {

// Keyed by circuit and memory slot, so choosing another circuit or memory also changes which
// history is used. The lookup creates the circuit's entry when it is missing.
EditHistory& Workbench::history() { return steps[schematic->id][std::size_t(memorySlot())]; }

bool Workbench::canUndo() const
{
    // Looked up with find because history() would insert an entry, which a const method cannot do.
    // A circuit without an entry has nothing to undo.
    const auto found = steps.find(schematic->id);
    return found != steps.end() && found->second[std::size_t(memorySlot())].canUndo();
}

bool Workbench::canRedo() const
{
    const auto found = steps.find(schematic->id);
    return found != steps.end() && found->second[std::size_t(memorySlot())].canRedo();
}

// ---- Snapshots ----------------------------------------------------------------------------------

bool Workbench::editStored(const SnapshotEdit& edit)
{
    auto copy = snapshots;
    if (!edit(copy))
        return false;
    // Both parts of the state are recorded, although only the list changes, so that setup edits
    // and snapshot edits are undone in the order they were made. This has to come before the move.
    history().record(edited, snapshots);
    snapshots = std::move(copy);
    return true;
}

int Workbench::addStoredSetting(const std::string& name, const ParameterValues& live)
{
    const StoredSetting setting = captureSetting(captureMontage(live), name);
    int index = -1;
    editStored([&](std::vector<StoredSetting>& list) {
        list.push_back(setting);
        // The new entry is last, so a list of three gives index 3. The edit accepts
        // unconditionally, which means the initial -1 is replaced.
        index = int(list.size()) - 1;
        return true;
    });
    return index;
}

bool Workbench::renameStoredSetting(int index, const std::string& name)
{
    return editStored([&](std::vector<StoredSetting>& list) {
        // An unchanged name counts as a refusal, so it does not leave an undo step that would do
        // nothing.
        if (index < 0 || index >= int(list.size()) || list[std::size_t(index)].name == name)
            return false;
        list[std::size_t(index)].name = name;
        return true;
    });
}

bool Workbench::updateStoredSetting(int index, const ParameterValues& live)
{
    const Montage montage = captureMontage(live);
    return editStored([&](std::vector<StoredSetting>& list) {
        if (index < 0 || index >= int(list.size()))
            return false;
        auto& setting = list[std::size_t(index)];
        // The old name is read before the assignment replaces the entry. Equal values are not
        // filtered out here, so each update of an existing entry is an undo step.
        setting = captureSetting(montage, setting.name);
        return true;
    });
}

bool Workbench::deleteStoredSetting(int index)
{
    return editStored([index](std::vector<StoredSetting>& list) {
        if (index < 0 || index >= int(list.size()))
            return false;
        list.erase(list.begin() + index);
        return true;
    });
}

bool Workbench::moveStoredSetting(int from, int to)
{
    return editStored([from, to](std::vector<StoredSetting>& list) {
        const int size = int(list.size());
        if (from < 0 || from >= size || to < 0 || to >= size || from == to)
            return false;
        StoredSetting moved = std::move(list[std::size_t(from)]);
        list.erase(list.begin() + from);
        // The target is an index in the list after the removal. Moving A from 0 to 2 in A B C D
        // leaves B C D, then gives B C A D, so A ends at 2. The last index inserts at the end.
        list.insert(list.begin() + to, std::move(moved));
        return true;
    });
}

// Changes nothing in the workbench: the recall is laid over a montage of the live values, and the
// result goes back as writes for the caller to make. No undo step is recorded.
ParameterWrites Workbench::recallStoredSetting(int index, const ParameterValues& live) const
{
    if (index < 0 || index >= int(snapshots.size()))
        return {};
    Montage recalled = captureMontage(live);
    recallSetting(*schematic, recalled, snapshots[std::size_t(index)]);

    // Only the parameters of the circuit's own controls, in its order: a slot no control uses
    // keeps its value.
    ParameterWrites writes;
    for (const Control& control : schematic->controls) {
        // A negative slot has to be skipped before the cast below, which would turn it into a huge
        // index.
        if (control.slot < 0)
            continue;
        const auto at = std::size_t(control.slot);
        if (control.isSwitch && control.slot < kSwitchSlots) {
            writes.push_back(
                {ParameterWrite::Target::switchPosition, control.slot, double(recalled.setup.switches[at])});
        } else if (!control.isSwitch && control.slot < kKnobSlots) {
            writes.push_back({ParameterWrite::Target::knob, control.slot, recalled.setup.knobs[at]});
        }
    }
    writes.push_back({ParameterWrite::Target::gain, 0, recalled.gain});
    return writes;
}

// ---- Undo and redo ------------------------------------------------------------------------------

bool Workbench::moveInHistory(bool back)
{
    // Undo and redo receive the setup and the snapshots together, so one step can put back either.
    auto& memory = history();
    return back ? memory.undo(edited, snapshots) : memory.redo(edited, snapshots);
}

bool Workbench::undo() { return moveInHistory(true); }

bool Workbench::redo() { return moveInHistory(false); }

}  // namespace qrn
