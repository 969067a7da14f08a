// The workbench's circuits, memories, language, preview and the reads its owner makes for the
// views and the host state. Snapshots, undo, title block and project files are in
// workbench_memories.cpp; the setup gate and the edit commands in workbench_commands.cpp.

#include "session/workbench.h"

#include <utility>

#include "core/translation.h"
#include "session/default_montage.h"

namespace qrn {

Workbench::Workbench(DescriptionList list, const SeriesSet& series)
    : inLanguage(list),
      base(std::move(list)),
      schematic(inLanguage.front()),
      edited(defaultSetup(*schematic)),
      chosenSeries(series)
{
    visited.current = schematic->id;
    visited.schematics.emplace(schematic->id, firstVisit(*schematic));
}

// ---- Reads -------------------------------------------------------------------------------------

SchematicView Workbench::schematicView() const
{
    const auto found = visited.schematics.find(schematic->id);
    return found == visited.schematics.end() ? SchematicView{} : found->second.view;
}

TitleBlock Workbench::titleBlock() const
{
    const auto found = visited.schematics.find(schematic->id);
    return found == visited.schematics.end() ? TitleBlock{} : found->second.titleBlock;
}

Setup Workbench::setupWith(const ParameterValues& live) const
{
    Setup s = edited;
    s.knobs = live.knobs;
    s.switches = live.switches;
    return s;
}

Setup Workbench::setupToHear(const ParameterValues& live) const
{
    Setup heard = setupWith(live);
    if (previewOn && preview.values.size() == heard.values.size())
        copyStructure(preview, heard);
    return heard;
}

Montage Workbench::captureMontage(const ParameterValues& live) const
{
    Montage montage;
    montage.setup = setupWith(live);
    montage.gain = live.gain;
    montage.storedSettings = snapshots;
    return montage;
}

Session Workbench::sessionToSave(const ParameterValues& live) const
{
    return sessionForSaving(visited, *schematic, slot, captureMontage(live));
}

LinkedSlots Workbench::linkedSlots(int link) const
{
    if (link < 0 || link >= int(schematic->links.size()))
        return {};
    const auto& pair = schematic->links[std::size_t(link)];
    if (pair.slotA < 0 || pair.slotA >= kSwitchSlots || pair.slotB < 0 || pair.slotB >= kSwitchSlots)
        return {};
    return {pair.slotA, pair.slotB};
}

int Workbench::linkedPartner(int switchSlot) const
{
    const int link = schematic->linkOfSwitch(switchSlot);
    if (link < 0 || link >= int(schematic->links.size()))
        return -1;
    // A setup saved before the link existed has no entry for it: the description's default holds.
    const bool on = std::size_t(link) < edited.links.size() ? bool(edited.links[std::size_t(link)])
                                                            : schematic->links[std::size_t(link)].linked;
    if (!on)
        return -1;
    const auto& pair = schematic->links[std::size_t(link)];
    const int partner = pair.slotA == switchSlot ? pair.slotB : pair.slotA;
    return partner >= 0 && partner < kSwitchSlots ? partner : -1;
}

// ---- Memories and circuits ---------------------------------------------------------------------

// The current circuit's entry, made with its defaults when missing.
SchematicMemories& Workbench::currentEntry()
{
    auto found = visited.schematics.find(schematic->id);
    if (found == visited.schematics.end())
        found = visited.schematics.emplace(schematic->id, firstVisit(*schematic)).first;
    return found->second;
}

SchematicMemories& Workbench::storeLiveMemory(const ParameterValues& live)
{
    auto& entry = currentEntry();
    entry.memories[std::size_t(slot)] = captureMontage(live);
    return entry;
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
    slot = clampedMemory(entry.active);
    visited.current = schematic->id;
    // The setup follows the description in the same step, so that no reader (an offline render on
    // the audio thread) ever sees the new circuit with the old circuit's setup.
    return applyMontage(Montage(entry.memories[std::size_t(slot)]));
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
    storeLiveMemory(live).active = slot;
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
    if (memory == slot)
        return change;
    auto& entry = storeLiveMemory(live);
    slot = memory;
    entry.active = memory;
    change = applyMontage(Montage(entry.memories[std::size_t(memory)]));
    return change;
}

WorkbenchChange Workbench::copyMemory(int from, int to, const ParameterValues& live)
{
    if (from < 0 || from > 1 || to < 0 || to > 1 || from == to)
        return {};
    auto& entry = storeLiveMemory(live);
    entry.memories[std::size_t(to)] = entry.memories[std::size_t(from)];
    steps[schematic->id][std::size_t(to)].clear();
    if (to == slot)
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
    visited = std::move(restored);
    steps.clear();
    return description;
}

void Workbench::setSchematicView(const SchematicView& view) { currentEntry().view = view; }

// ---- Language ----------------------------------------------------------------------------------

DescriptionList Workbench::descriptionsIn(const std::string& code) const
{
    if (const auto found = copies.find(code); found != copies.end() && !found->second.empty())
        return found->second;
    DescriptionList list;
    list.reserve(base.size());
    for (const auto& d : base) {
        if (code == "fr" || d->translations.empty()) {
            list.push_back(d);
        } else {
            list.push_back(std::make_shared<const Schematic>(localizedSchematic(*d, code)));
        }
    }
    return list;
}

void Workbench::useDescriptions(const std::string& code, const DescriptionList& list)
{
    copies[code] = list;
    inLanguage = list;
    for (const auto& d : inLanguage) {
        if (d->id == schematic->id) {
            schematic = d;
            break;
        }
    }
    language = code;
}

// ---- Audio preview -----------------------------------------------------------------------------

void Workbench::setAudioPreview(const Setup& setup)
{
    previewOn = true;
    preview = setup;
}

bool Workbench::clearAudioPreview()
{
    if (!previewOn)
        return false;
    previewOn = false;
    return true;
}

}  // namespace qrn
