// The processor's side of project files: the default folder, the file remembered for each circuit
// and memory, and writing the live memory with its title block as a project file. Message thread
// only; the remembered files are read and written under the state lock, the file without it.

#include "plugin/processor.h"

#include "core/version.h"
#include "session/project_json.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* kProducer = qrn::kProductText;

// Replaces the target's content with `bytes` through a temporary file beside it, moved over the
// target only once every byte is on disk: a write that fails half-way (a full disk, a quota)
// leaves the previous file as it was. The framework's own replaceWithData does not check the
// write before moving the temporary file over the target.
bool replaceWhole(const juce::File& target, const std::string& bytes)
{
#if !JUCE_WINDOWS
    // Moving a file over the target needs only the folder's permission: a file the user made
    // read-only would be replaced all the same, and the new one would get the default mode. A
    // target that cannot be written is refused, and a replaced one keeps its mode. The mode bits
    // decide too, so that a read-only file is refused even to a user whom access() lets through.
    struct stat existing {};
    const std::string path = target.getFullPathName().toStdString();
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && (::access(path.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0))
        return false;
#else
    if (target.exists() && !target.hasWriteAccess())
        return false;
#endif
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        if (!out.write(bytes.data(), bytes.size()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // A short write is not reported as an error by the stream: the size tells.
    if (temporary.getFile().getSize() != juce::int64(bytes.size()))
        return false;
#if !JUCE_WINDOWS
    if (exists && ::chmod(temporary.getFile().getFullPathName().toRawUTF8(), existing.st_mode & 07777) != 0)
        return false;
#endif
    return temporary.overwriteTargetFileWithTemporary();
}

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
                         !file.isDirectory() && replaceWhole(file, text);
    if (!written) {
        error = "Le projet n'a pas pu être écrit : " + file.getFullPathName().toStdString();
        return false;
    }
    const juce::ScopedLock lock(stateLock);
    bench.rememberProjectFile(description->id, slot, file.getFullPathName().toStdString());
    return true;
}
