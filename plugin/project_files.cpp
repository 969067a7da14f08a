// The processor's side of project files: the default folder, the file remembered for each circuit
// and memory, and writing the live memory with its title block as a project file. Message thread
// only; the remembered files are read and written under the state lock, the file without it.

#include "plugin/processor.h"

#include <algorithm>

#include "core/file_replace.h"
#include "core/version.h"
#include "session/host_state.h"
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
    try {
        juce::MemoryBlock data;
        file.loadFileAsData(data);
        text.assign(static_cast<const char*>(data.getData()), data.getSize());
        return true;
    } catch (...) {
        // Memory run out while the text is taken: not read, said so, the instance left as it is.
        text.clear();
        text.shrink_to_fit();
        try {
            error = "Le projet n'a pas pu être lu : " + file.getFullPathName().toStdString();
        } catch (...) {
            error.clear();
        }
        return false;
    }
}

bool QuarnelProcessor::openProjectFile(const juce::File& file, std::string& error)
{
    std::string text, id;
    qrn::Montage montage;
    qrn::TitleBlock block;
    try {
        // The list is a copy: the resolver refers to it while the project is read, in one parse.
        const qrn::DescriptionList list = descriptionList();
        if (!plugin::readProjectText(file, text, error) ||
            !qrn::projectFromText(text, qrn::resolverOver(list), id, montage, block, error))
            return false;
        openProject(id, montage, block, file);
        return true;
    } catch (...) {
        // Memory run out while the project is read or opened: said so; the editor goes on.
        try {
            error = "Le projet n'a pas pu être lu : " + file.getFullPathName().toStdString();
        } catch (...) {
            error.clear();
        }
        return false;
    }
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
    const auto failed = [&] {
        try {
            error = "Le projet n'a pas pu être écrit : " + file.getFullPathName().toStdString();
        } catch (...) {
            error.clear();
        }
        return false;
    };
    const qrn::ParameterValues values = parameterValues();
    std::shared_ptr<const qrn::Schematic> description;
    int slot = 0;
    try {
        qrn::TitleBlock block;
        qrn::Montage montage;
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
        if (!written)
            return failed();
    } catch (...) {
        // Memory ran out while the project was written: the file is left as it was.
        return failed();
    }
    try {
        const juce::ScopedLock lock(stateLock);
        bench.rememberProjectFile(description->id, slot, file.getFullPathName().toStdString());
    } catch (...) {
        // Written: only the next save's suggestion of this file is lost.
    }
    return true;
}
