#include "processor_fuzz_fixture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "plugin/processor.h"

// The processor is built here without the interface (no views, no fonts, none of the framework's
// graphics drawn): its editor is the only part of it that needs them, and these targets never
// open one.
juce::AudioProcessorEditor* QuarnelProcessor::createEditor() { return nullptr; }

namespace qrn::fuzz {

namespace {

// The process's own home folder (see ProcessorSetUp).
std::filesystem::path homeFolder()
{
    return std::filesystem::temp_directory_path() / ("qrn-fuzz-home-" + std::to_string(::getpid()));
}

// An abort runs no destructor: the home folder is removed here, so that a finding leaves only the
// fuzzer's own record of the input behind.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "processor fuzz: %s\n", what.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(homeFolder(), ignored);
    std::abort();
}

juce::MemoryBlock saved(QuarnelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

std::size_t firstDifference(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const std::size_t n = std::min(a.getSize(), b.getSize());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return n;
}

// The saved bytes with each XML character reference counted as the character it stands for. The
// state's XML writer (the framework's) writes `>` as "&gt;", `&` as "&amp;" and every character
// beyond ASCII as "&#NNN;": a faithful copy of a text takes up to six times its bytes as written.
// What the bound holds is what was kept, not how XML spells it.
std::size_t sizeAsCharacters(const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*>(block.getData());
    const std::size_t size = block.getSize();
    std::size_t counted = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '&') {
            std::size_t end = i + 1;
            while (end < size && end - i <= 10 && bytes[end] != ';') ++end;
            if (end < size && bytes[end] == ';') {
                std::size_t length = 1;  // the named references and ASCII ones
                if (bytes[i + 1] == '#') {
                    const long code = std::strtol(std::string(bytes + i + 2, end - i - 2).c_str(), nullptr, 10);
                    length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
                }
                counted += length;
                i = end;
                continue;
            }
        }
        ++counted;
    }
    return counted;
}

// Made on the first input, torn down when the fuzzer exits. HOME points at a fresh folder before
// anything reads it: the text service looks for language files under it and the project target
// writes its file there, so that no run depends on, or touches, the user's own. The framework's
// message manager lives on the fuzzing thread; its loop never runs, so no timer fires between a
// read and the save after it (as when a host loads a state and saves its project at once).
class ProcessorSetUp {
public:
    ProcessorSetUp() : home(homeFolder())
    {
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("DISPLAY");
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        descriptions = plugin::builtInDescriptions();
        // What a state read from a few bytes may rightly grow to: every circuit named, each at its
        // defaults, is the most an instance holds without any work of the user's.
        const auto everyCircuit = processor();
        if (saved(*everyCircuit).getSize() == 0)
            fail("a fresh instance saves nothing");
        for (const auto& d : descriptions) everyCircuit->selectSchematic(d->id);
        freshSize = sizeAsCharacters(saved(*everyCircuit));
    }
    ~ProcessorSetUp()
    {
        framework.reset();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    static ProcessorSetUp& get()
    {
        static ProcessorSetUp setUp;
        return setUp;
    }

    // A new instance as the plug-in's entry makes one, with the default series (the settings are
    // the user's, not the input's).
    std::unique_ptr<QuarnelProcessor> processor() const { return std::make_unique<QuarnelProcessor>(descriptions); }

    // One path for every input: the file an instance remembers is part of the state it saves.
    juce::File projectFile() const { return juce::File(juce::String((home / "project.quarnel").string())); }

    void checkSave(QuarnelProcessor& p, std::size_t read) const
    {
        const juce::MemoryBlock first = saved(p);
        if (first.getSize() == 0)
            fail("the save after the read is empty");
        const std::size_t bound = 2 * read + freshSize;
        if (sizeAsCharacters(first) > bound)
            fail("the save after reading " + std::to_string(read) + " bytes holds " + std::to_string(first.getSize()) +
                 " (" + std::to_string(sizeAsCharacters(first)) + " as characters), beyond the bound of " +
                 std::to_string(bound));
        const auto again = [&](QuarnelProcessor& reader, const char* who) {
            reader.setStateInformation(first.getData(), int(first.getSize()));
            const juce::MemoryBlock second = saved(reader);
            if (second.getSize() == 0)
                fail(std::string("the second save (") + who + ") is empty");
            if (!(second == first))
                fail(std::string("the second save (") + who + ") differs from the first: " +
                     std::to_string(first.getSize()) + " bytes, then " + std::to_string(second.getSize()) +
                     ", first difference at byte " + std::to_string(firstDifference(first, second)));
        };
        again(*processor(), "a new instance");
        again(p, "the same instance");
    }

private:
    std::filesystem::path home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    qrn::DescriptionList descriptions;
    std::size_t freshSize = 0;
};

}  // namespace

void checkSaveAfterStateRead(const std::uint8_t* state, std::size_t size)
{
    const auto& setUp = ProcessorSetUp::get();
    const auto processor = setUp.processor();
    processor->setStateInformation(state, int(size));
    setUp.checkSave(*processor, size);
}

void checkSaveAfterProjectOpen(const std::uint8_t* file, std::size_t size)
{
    const auto& setUp = ProcessorSetUp::get();
    const juce::File project = setUp.projectFile();
    if (!project.replaceWithData(file, size))
        fail("the project file could not be written");
    const auto processor = setUp.processor();
    std::string error;
    if (!processor->openProjectFile(project, error) && error.empty())
        fail("a project refused without a message");
    setUp.checkSave(*processor, size);
}

}  // namespace qrn::fuzz
