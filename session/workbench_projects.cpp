// The workbench's title block and project files: what the dossier prints and the project file
// carries of the current circuit, and the file remembered per circuit and memory.

#include "session/workbench.h"

#include <iterator>

namespace qrn {

// ---- Title block --------------------------------------------------------------------------------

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

// ---- Project files ------------------------------------------------------------------------------

std::string Workbench::projectFile() const
{
    const auto found = files.find(schematic->id);
    return found == files.end() ? std::string() : found->second[std::size_t(memorySlot())];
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
    files[schematic->id][std::size_t(memorySlot())] = path;
    WorkbenchChange change = applyMontage(montage);
    change.titleBlock = blank;
    return change;
}

}  // namespace qrn
