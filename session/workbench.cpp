// The workbench made over its descriptions, the reads its owner makes for the views, the audio and
// the host state, the descriptions' language and the audio preview. Memories and circuits are in
// workbench_memories.cpp, snapshots and undo in workbench_snapshots.cpp, the title block and
// project files in workbench_projects.cpp, the setup gate and the edit commands in
// workbench_commands.cpp, which linked switch leads in workbench_links.cpp.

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
    visited.emplace(schematic->id, firstVisit(*schematic));
}

// ---- Reads --------------------------------------------------------------------------------------

SchematicView Workbench::schematicView() const
{
    const auto found = visited.find(schematic->id);
    return found == visited.end() ? SchematicView{} : found->second.view;
}

TitleBlock Workbench::titleBlock() const
{
    const auto found = visited.find(schematic->id);
    return found == visited.end() ? TitleBlock{} : found->second.titleBlock;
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

Session Workbench::session() const { return Session{schematic->id, visited}; }

Session Workbench::sessionToSave(const ParameterValues& live) const
{
    Session saved = session();
    storeLiveMemory(saved.schematics, live);
    return saved;
}

// ---- Language -----------------------------------------------------------------------------------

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

// ---- Audio preview ------------------------------------------------------------------------------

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
