// The workbench's snapshots, undo and redo, title block and project files: what the user keeps
// with the live memory of the current circuit.

#include "session/workbench.h"

#include <iterator>
#include <utility>

namespace qrn {

EditHistory& Workbench::history() { return steps[schematic->id][std::size_t(slot)]; }

bool Workbench::canUndo() const
{
    const auto found = steps.find(schematic->id);
    return found != steps.end() && found->second[std::size_t(slot)].canUndo();
}

bool Workbench::canRedo() const
{
    const auto found = steps.find(schematic->id);
    return found != steps.end() && found->second[std::size_t(slot)].canRedo();
}

// ---- Snapshots ---------------------------------------------------------------------------------

bool Workbench::editStored(const SnapshotEdit& edit)
{
    auto copy = snapshots;
    if (!edit(copy))
        return false;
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
        index = int(list.size()) - 1;
        return true;
    });
    return index;
}

bool Workbench::renameStoredSetting(int index, const std::string& name)
{
    return editStored([&](std::vector<StoredSetting>& list) {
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
        list.insert(list.begin() + to, std::move(moved));
        return true;
    });
}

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

// ---- Undo and redo -----------------------------------------------------------------------------

bool Workbench::moveInHistory(bool back)
{
    auto& memory = history();
    return back ? memory.undo(edited, snapshots) : memory.redo(edited, snapshots);
}

bool Workbench::undo() { return moveInHistory(true); }

bool Workbench::redo() { return moveInHistory(false); }

// ---- Title block -------------------------------------------------------------------------------

bool Workbench::setTitleBlock(const TitleBlock& block)
{
    currentEntry().titleBlock = block;
    return true;
}

bool Workbench::setTitleField(int field, const std::string& text)
{
    TitleBlock block = titleBlock();
    std::string* const fields[] = {&block.title, &block.description, &block.author,  &block.company,
                                   &block.site,  &block.revision,    &block.created, &block.revised};
    if (field < 0 || field >= int(std::size(fields)))
        return false;
    std::string& target = *fields[field];
    if (target == text)
        return false;
    target = text;
    return setTitleBlock(block);
}

bool Workbench::prefillTitleBlock(const std::string& author, const std::string& company, const std::string& site)
{
    TitleBlock block = titleBlock();
    if (block.prefilled)
        return false;
    if (author.empty() && company.empty() && site.empty())
        return false;
    if (block.author.empty())
        block.author = author;
    if (block.company.empty())
        block.company = company;
    if (block.site.empty())
        block.site = site;
    block.prefilled = true;
    return setTitleBlock(block);
}

// ---- Project files -----------------------------------------------------------------------------

std::string Workbench::projectFile() const
{
    const auto found = files.find(schematic->id);
    return found == files.end() ? std::string() : found->second[std::size_t(slot)];
}

void Workbench::rememberProjectFile(const std::string& id, int memory, const std::string& path)
{
    files[id][std::size_t(clampedMemory(memory))] = path;
}

WorkbenchChange Workbench::openProject(const std::string& id, const Montage& montage, const TitleBlock& block,
                                       const std::string& path)
{
    // A project of a circuit not in the list in use would put a foreign setup on the current
    // circuit: nothing is opened.
    if (schematic->id != id)
        return {};
    history().record(edited, snapshots);
    auto& entry = currentEntry();
    const auto& own = entry.titleBlock;
    const bool blank = own.title.empty() && own.description.empty() && own.created.empty();
    if (blank)
        entry.titleBlock = block;
    files[schematic->id][std::size_t(slot)] = path;
    WorkbenchChange change = applyMontage(montage);
    change.titleBlock = blank;
    return change;
}

}  // namespace qrn
