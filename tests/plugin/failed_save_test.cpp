// Saves that run out of memory, at every allocation they make: the host's state, a project file
// and the Standalone's settings. Neither ends the process (the JSON library's containers allocate as they are
// destroyed, which ended it); the host is given the last state saved whole, never an empty or half-written one, and a
// file is left as it was, the failure said. And the readings that run out of memory, of the host's
// state and of a project opened: neither ends the process, and the instance keeps a whole state.
//
// A program of its own: it replaces operator new (tests/plugin/failing_new.h).

#include "tests/plugin/processor_fixture.h"
#include "tests/plugin/failing_new.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "plugin/settings_store.h"
#include "session/host_state.h"
#include "session/project_json.h"
#include "session/session_json.h"

namespace {

using qrn_test::kitProcessor;
using qrn_test::restore;
using qrn_test::save;
using qrn_test::setParameter;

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

// Snapshots holding some members only (an empty one, one with a knob and a name), as a host's
// state or a project may bring them, appended to the kit's first memory of a session text.
void addPartSnapshots(nlohmann::json& snapshots)
{
    snapshots.push_back(nlohmann::json::object());
    snapshots.push_back({{"knobs", {{"knob1", 0.25}}}, {"name", "moiti\xC3\xA9"}});
}

// The worked instance's state, otherwise edited, its memory holding snapshots read partly.
juce::MemoryBlock partlyHeldState()
{
    auto p = workedInstance();
    setParameter(*p, "knob2", 0.7f);
    p->setTitleField(0, "Autre pupitre");
    const juce::MemoryBlock whole = save(*p);
    auto xml = juce::AudioProcessor::getXmlFromBinary(whole.getData(), int(whole.getSize()));
    auto session = nlohmann::json::parse(xml->getStringAttribute("session").toStdString());
    addPartSnapshots(session["schematics"]["quarnelkit"]["A"]["storedSettings"]);
    xml->setAttribute("session", juce::String::fromUTF8(session.dump().c_str()));
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary(*xml, state);
    return state;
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
    // Snapshots read partly among them, written back as small as they came.
    auto p = workedInstance();
    restore(*p, partlyHeldState());
    const juce::MemoryBlock whole = save(*p);
    ASSERT_GT(whole.getSize(), 8u);
    edit(*p);
    // The state the save gives once it completes, from a twin that saves without failing.
    auto twin = workedInstance();
    restore(*twin, partlyHeldState());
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

// A reading of `installed` into `p`, which had the state `before`, at each allocation of the
// reading refused as `Failing` refuses: the instance holds a whole state, the one it had or `read`,
// both in what it saves and in what a save that cannot complete gives. The sweep ends once a
// reading refuses nothing.
template <typename Failing>
void sweepReading(QuarnelProcessor& p, const juce::MemoryBlock& before, const juce::MemoryBlock& installed,
                  const juce::MemoryBlock& read)
{
    std::int64_t allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        restore(p, before);
        ASSERT_EQ(save(p), before);
        std::int64_t refused = 0;
        {
            const Failing failing(allowed);
            restore(p, installed);
            refused = failing.refused();
        }
        juce::MemoryBlock given;
        {
            const qrn_test::NewFailsFrom failing(0);
            p.getStateInformation(given);
        }
        const juce::MemoryBlock now = save(p);
        if (refused == 0) {
            EXPECT_EQ(now, read);
            EXPECT_EQ(given, read);
            break;
        }
        ASSERT_TRUE(now == before || now == read)
            << "refused from allocation " << allowed << ", the instance saves " << now.getSize()
            << " bytes, the state it had has " << before.getSize() << ", the one read " << read.getSize();
        ASSERT_TRUE(given == before || given == read)
            << "refused from allocation " << allowed << ", a failed save gives " << given.getSize() << " bytes";
    }
    EXPECT_GT(allowed, 100) << "a reading allocates more than that: the sweep went through it";
}

// A state read while memory runs out, at each allocation of the reading: the host goes on (the
// JSON library's documents allocate as they are destroyed, which ended it while a session text
// was parsed), and the instance holds a whole state, the one it had or the one read (a session
// that could not be read for memory is not taken for a state of the old form, nor a memory for the
// circuit's defaults).
TEST(FailedRestore, AStateReadWhileMemoryRunsOutLeavesAWholeStateAndTheHostGoesOn)
{
    const juce::MemoryBlock installed = partlyHeldState();
    auto twin = kitProcessor();
    restore(*twin, installed);
    const juce::MemoryBlock read = save(*twin);
    auto p = workedInstance();
    const juce::MemoryBlock before = save(*p);
    ASSERT_NE(read, before);
    {
        SCOPED_TRACE("memory refused from an allocation on");
        sweepReading<qrn_test::NewFailsFrom>(*p, before, installed, read);
    }
    {
        SCOPED_TRACE("one allocation refused");
        sweepReading<qrn_test::NewFailsOnceAfter>(*p, before, installed, read);
    }
}

// A session text read while one allocation is refused, at each allocation of the reading: read
// whole, or the failure passed out as such; never taken for an unreadable text (the host's state
// would then be read as one of the old form), nor a memory for the circuit's defaults.
TEST(FailedRestore, ASessionReadWhileMemoryRunsOutIsReadWholeOrTheFailurePassesOut)
{
    const juce::MemoryBlock state = partlyHeldState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize()));
    const std::string text = xml->getStringAttribute("session").toStdString();
    const auto list = kitProcessor()->descriptionList();
    const auto resolve = qrn::resolverOver(list);
    qrn::Session whole;
    std::string error;
    ASSERT_TRUE(qrn::sessionFromJson(text, resolve, whole, error)) << error;
    const std::string wholeText = qrn::sessionToJson(whole, resolve);

    std::int64_t allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        qrn::Session read;
        bool readable = false;
        bool failed = false;
        std::int64_t refused = 0;
        {
            const qrn_test::NewFailsOnceAfter failing(allowed);
            try {
                readable = qrn::sessionFromJson(text, resolve, read, error);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            refused = failing.refused();
        }
        if (!failed) {
            ASSERT_TRUE(readable) << "refused at allocation " << allowed << ": " << error;
            ASSERT_EQ(qrn::sessionToJson(read, resolve), wholeText) << "refused at allocation " << allowed;
        }
        if (refused == 0)
            break;
    }
    EXPECT_GT(allowed, 100) << "a reading allocates more than that: the sweep went through it";
}

// The editor's steps to read a project: its text, then what it holds; nothing installed yet.
struct ProjectRead {
    std::string id;
    qrn::Montage montage;
    qrn::TitleBlock block;
};

bool readProject(const qrn::DescriptionList& list, const juce::File& file, ProjectRead& read)
{
    std::string text, message;
    return plugin::readProjectText(file, text, message) &&
           qrn::projectFromText(text, qrn::resolverOver(list), read.id, read.montage, read.block, message);
}

bool openProject(QuarnelProcessor& p, const juce::File& file)
{
    ProjectRead read;
    if (!readProject(p.descriptionList(), file, read))
        return false;
    p.openProject(read.id, read.montage, read.block, file);
    return true;
}

// A project read while memory runs out, from each allocation of the reading on (the JSON
// library's documents allocate as they are destroyed, which ended the process): the process goes
// on, and the instance holds the state it had or, once installed, the project as it is.
TEST(FailedRestore, AProjectReadWhileMemoryRunsOutIsReadWholeOrNotAtAll)
{
    const auto folder = juce::File(qrn_test::testHome().string()).getChildFile("failed-open");
    folder.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    const auto file = folder.getChildFile("projet.quarnel");
    {
        auto source = kitProcessor();
        restore(*source, partlyHeldState());
        std::string error;
        ASSERT_TRUE(source->saveProject(file, error)) << error;
        auto project = nlohmann::json::parse(contentOf(file));
        addPartSnapshots(project["montage"]["storedSettings"]);
        ASSERT_TRUE(file.replaceWithText(juce::String::fromUTF8(project.dump(2).c_str())));
    }
    auto twin = workedInstance();
    ASSERT_TRUE(openProject(*twin, file));
    const juce::MemoryBlock opened = save(*twin);
    auto p = workedInstance();
    const juce::MemoryBlock before = save(*p);
    ASSERT_NE(opened, before);

    std::int64_t allowed = 0;
    for (;; ++allowed) {
        SCOPED_TRACE(allowed);
        restore(*p, before);
        ASSERT_EQ(save(*p), before);
        std::int64_t refused = 0;
        // The reading's own steps under the failing allocator; the description list copied
        // before, as the editor copies it.
        const auto list = p->descriptionList();
        ProjectRead read;
        bool wasRead = false;
        {
            const qrn_test::NewFailsFrom failing(allowed);
            wasRead = readProject(list, file, read);
            refused = failing.refused();
        }
        if (wasRead)
            p->openProject(read.id, read.montage, read.block, file);
        const juce::MemoryBlock now = save(*p);
        if (wasRead) {
            ASSERT_EQ(now, opened) << "a project read whole";
        }
        if (refused == 0) {
            EXPECT_EQ(now, opened);
            break;
        }
        ASSERT_TRUE(now == before || now == opened)
            << "refused from allocation " << allowed << ", the instance saves " << now.getSize()
            << " bytes, the state it had has " << before.getSize() << ", the project opened " << opened.getSize();
    }
    EXPECT_GT(allowed, 100) << "a reading allocates more than that: the sweep went through it";
    folder.deleteRecursively();
}

}  // namespace
