// Saves that run out of memory, at every allocation they make: the host's state, a project file
// and the Standalone's settings. Neither ends the process (the JSON library's containers allocate as they are
// destroyed, which ended it); the host is given the last state saved whole, never an empty or half-written one, and a
// file is left as it was, the failure said.
//
// A program of its own: it replaces operator new (tests/plugin/failing_new.h).

#include "tests/plugin/processor_fixture.h"
#include "tests/plugin/failing_new.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "plugin/settings_store.h"

namespace {

using qrn_test::kitProcessor;
using qrn_test::setParameter;

juce::MemoryBlock save(QuarnelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void restore(QuarnelProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), int(block.getSize()));
}

// The kit with something kept everywhere: an edited value, a snapshot, a title, a moved knob.
std::unique_ptr<QuarnelProcessor> workedInstance()
{
    auto p = kitProcessor();
    p->setComponent(0, 8200.0, qrn::Taper::lin, 0.0);
    p->addStoredSetting("Voix");
    p->setTitleField(0, "Pupitre");
    setParameter(*p, "knob1", 0.3f);
    return p;
}

std::string contentOf(const juce::File& f)
{
    std::ifstream in(f.getFullPathName().toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Memory runs out at any point of a save (every allocation refused from the Nth on, for each N
// across the whole save): the host is given the last state saved whole, never an empty or
// half-written one, and the process goes on (the JSON library's containers allocate as they are
// destroyed, which ended it). Once the save completes, the state it gives is the new one.
TEST(FailedSave, ASaveThatRunsOutOfMemoryGivesTheLastWholeStateAndTheHostGoesOn)
{
    const auto edit = [](QuarnelProcessor& p) {
        setParameter(p, "knob3", 0.9f);
        p.setTitleField(0, "Autre titre");
        p.addStoredSetting("Encore");
    };
    auto p = workedInstance();
    const juce::MemoryBlock whole = save(*p);
    ASSERT_GT(whole.getSize(), 8u);
    edit(*p);
    // The state the save gives once it completes, from a twin that saves without failing.
    auto twin = workedInstance();
    edit(*twin);
    const juce::MemoryBlock next = save(*twin);
    ASSERT_NE(next, whole);

    std::int64_t allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        juce::MemoryBlock given("what the host held before", 25);
        std::int64_t refused = 0;
        {
            const qrn_test::NewFailsFrom failing(allowed);
            p->getStateInformation(given);
            refused = failing.refused();
        }
        if (refused == 0) {
            EXPECT_EQ(given, next) << "the save completed, and gave " << given.getSize() << " bytes";
            break;
        }
        // Refused within the save: the last whole state. Refused only as the instance keeps its
        // copy of a save that completed: that save (the host holds it), the last whole state
        // staying as it was.
        ASSERT_TRUE(given == whole || given == next)
            << "refused from allocation " << allowed << ", the host given " << given.getSize()
            << " bytes, the last whole state has " << whole.getSize() << ", the new one " << next.getSize();
    }
    EXPECT_GT(allowed, 100) << "a save allocates more than that: the sweep went through it";
    // The completed save is now the last whole one.
    juce::MemoryBlock given;
    {
        const qrn_test::NewFailsFrom failing(0);
        p->getStateInformation(given);
    }
    EXPECT_EQ(given, next);
}

// What was installed from the host is the last whole state of a fresh instance: a save that cannot
// complete gives it back, not the state the instance had before. A fresh instance has its own.
TEST(FailedSave, ASaveThatCannotCompleteGivesWhatTheHostInstalledOrAFreshState)
{
    auto source = workedInstance();
    const juce::MemoryBlock installed = save(*source);
    const juce::MemoryBlock fresh = save(*kitProcessor());
    auto p = kitProcessor();
    const auto failedSave = [&] {
        juce::MemoryBlock given;
        const qrn_test::NewFailsFrom failing(0);
        p->getStateInformation(given);
        return given;
    };
    EXPECT_EQ(failedSave(), fresh);
    restore(*p, installed);
    EXPECT_EQ(failedSave(), installed);
}

// A project saved while memory runs out, from each allocation of the save on: the save fails with
// its message and the file holds what it held, until the save completes and writes the project.
TEST(FailedSave, AProjectSaveThatRunsOutOfMemoryLeavesTheFileAsItWasAndSaysSo)
{
    const auto folder = juce::File(qrn_test::testHome().string()).getChildFile("failed-save");
    folder.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto file = folder.getChildFile("projet.qrn");
    auto p = workedInstance();
    ASSERT_TRUE(file.replaceWithText("what the file held"));
    std::string error;
    // The project the save writes once it completes, from a twin that saves without failing.
    const auto twinFile = folder.getChildFile("twin.qrn");
    ASSERT_TRUE(workedInstance()->saveProject(twinFile, error)) << error;
    const std::string project = contentOf(twinFile);

    std::int64_t allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        error.clear();
        bool saved = false;
        std::int64_t refused = 0;
        {
            const qrn_test::NewFailsFrom failing(allowed);
            saved = p->saveProject(file, error);
            refused = failing.refused();
        }
        if (refused == 0) {
            EXPECT_TRUE(saved) << error;
            EXPECT_EQ(contentOf(file), project);
            break;
        }
        // Refused after the file was replaced (its remembering for the next save): written.
        if (saved) {
            EXPECT_EQ(contentOf(file), project);
            break;
        }
        ASSERT_EQ(contentOf(file), "what the file held");
        EXPECT_TRUE(error.empty() || error.find("projet.qrn") != std::string::npos) << error;
    }
    EXPECT_GT(allowed, 100) << "a save allocates more than that: the sweep went through it";
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file left";
    folder.deleteRecursively();
}

// The Standalone's settings saved while memory runs out, from each allocation of the save on: the
// save fails and the file holds what it held, until the save completes.
TEST(FailedSave, ASettingsSaveThatRunsOutOfMemoryLeavesTheFileAsItWas)
{
    const auto folder = juce::File(qrn_test::testHome().string()).getChildFile("failed-settings");
    folder.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto stateOf = [](QuarnelProcessor& p) { return save(p).toBase64Encoding(); };
    const juce::String oldState = stateOf(*kitProcessor());
    const juce::String newState = stateOf(*workedInstance());
    const auto change = [&](plugin::SettingsStore& store) {
        store.setValue("windowX", 2);
        store.setValue("filterState", newState);
    };
    const auto file = folder.getChildFile("Quarnel.settings");
    {
        plugin::SettingsStore first(file);
        first.setValue("windowX", 1);
        first.setValue("filterState", oldState);
        ASSERT_TRUE(first.saveIfNeeded());
    }
    const std::string old = contentOf(file);
    // What the save writes once it completes, by a twin that saves without failing.
    const auto twinFile = folder.getChildFile("twin.settings");
    ASSERT_TRUE(twinFile.replaceWithData(old.data(), old.size()));
    {
        plugin::SettingsStore twin(twinFile);
        change(twin);
        ASSERT_TRUE(twin.saveIfNeeded());
    }
    const std::string written = contentOf(twinFile);
    ASSERT_NE(written, old);

    plugin::SettingsStore store(file);
    change(store);
    std::int64_t allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        bool saved = false;
        std::int64_t refused = 0;
        {
            const qrn_test::NewFailsFrom failing(allowed);
            saved = store.saveIfNeeded();
            refused = failing.refused();
        }
        if (refused == 0) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(contentOf(file), written);
            break;
        }
        ASSERT_FALSE(saved);
        ASSERT_EQ(contentOf(file), old);
    }
    EXPECT_GT(allowed, 20) << "a save allocates more than that: the sweep went through it";
    EXPECT_EQ(plugin::SettingsStore(file).getValue("filterState"), newState);
    folder.deleteRecursively();
}

}  // namespace
