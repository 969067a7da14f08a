// The processor's side of project files: the default folder, the file remembered for each circuit
// and memory, and writing the live memory with its title block as a project file. Message thread
// only; the remembered files are read and written under the state lock, the file without it.

#include "plugin/processor.h"

#include <algorithm>

#include "core/file_replace.h"
#include "core/version.h"
#include "session/project_json.h"

namespace {

constexpr const char* kProducer = qrn::kProductText;

}  // namespace

bool plugin::readProjectText(const juce::File& file, std::string& text, std::string& error)
{
    text.clear();
    if (file.getSize() > juce::int64(qrn::kMaxProjectBytes)) {
        error = qrn::kProjectTooLarge;
        return false;
    }
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    text.assign(static_cast<const char*>(data.getData()), data.getSize());
    return true;
}

bool QuarnelProcessor::openProjectFile(const juce::File& file, std::string& error)
{
    std::string text, id;
    if (!plugin::readProjectText(file, text, error) || !qrn::projectSchematicId(text, id, error))
        return false;
    const qrn::DescriptionList list = descriptionList();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const auto& d) { return d != nullptr && d->id == id; });
    if (found == list.end()) {
        error = "Ce projet est fait sur le schéma « " + id + " », que ce plug-in ne connaît pas.";
        return false;
    }
    qrn::Montage montage;
    qrn::TitleBlock block;
    if (!qrn::projectFromJson(**found, text, montage, block, error))
        return false;
    openProject(id, montage, block, file);
    return true;
}

juce::File QuarnelProcessor::currentProjectFile() const
{
    std::string path;
    {
        const juce::ScopedLock lock(stateLock);
        path = bench.projectFile();
    }
    return path.empty() ? juce::File() : juce::File(juce::String::fromUTF8(path.data(), int(path.size())));
}

juce::File QuarnelProcessor::defaultProjectFolder()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Orvell")
        .getChildFile("Quarnel");
}

bool QuarnelProcessor::saveProject(const juce::File& file, std::string& error)
{
    const qrn::ParameterValues values = parameterValues();
    std::shared_ptr<const qrn::Schematic> description;
    qrn::TitleBlock block;
    qrn::Montage montage;
    int slot = 0;
    {
        // One hold for the three copies, so that they belong to one circuit and one memory.
        const juce::ScopedLock lock(stateLock);
        description = bench.description();
        block = bench.titleBlock();
        montage = bench.captureMontage(values);
        slot = bench.memorySlot();
    }
    const std::string text = qrn::withCrLf(qrn::projectToJson(*description, montage, block, kProducer));

    const bool written = file != juce::File() && file.getParentDirectory().createDirectory().wasOk() &&
                         !file.isDirectory() &&
                         qrn::replaceFileWhole(file.getFullPathName().toStdString(), text) ==
                             qrn::ReplaceResult::written;
    if (!written) {
        error = "Le projet n'a pas pu être écrit : " + file.getFullPathName().toStdString();
        return false;
    }
    const juce::ScopedLock lock(stateLock);
    bench.rememberProjectFile(description->id, slot, file.getFullPathName().toStdString());
    return true;
}
