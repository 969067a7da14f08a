// The Standalone's settings file: a file as the framework's PropertiesFile writes it reads back
// with the same properties and is written back byte for byte; hostile or damaged files (texts
// that broke the framework's parser, deep nesting, a hostile device setup or plug-in state) give
// the defaults, the unreadable file kept aside, never written over; a failed save keeps the old
// file and the next save writes what the store holds.

#include "tests/plugin/processor_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <juce_data_structures/juce_data_structures.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "plugin/settings_store.h"
#include "plugin/state_xml.h"
#include "tests/full_disk.h"
#include "tests/plugin/heap_peak.h"
#include "ui/strings.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const juce::File& f)
{
    std::ifstream in(f.getFullPathName().toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const juce::File& f, const std::string& text)
{
    f.getParentDirectory().createDirectory();
    std::ofstream out(f.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << text;
}

juce::File freshFolder(const char* name)
{
    // Inside the program's test home, which goes when the program ends, whatever a test left there.
    auto folder =
        juce::File(juce::String(qrn_test::testHome().c_str())).getChildFile("settings-store").getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// The framework's own settings file, as today's Standalone opened it.
std::unique_ptr<juce::PropertiesFile> frameworkFile(const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile>(file, options);
}

// A device setup as the framework's device manager writes it, with names a sound card may have.
std::unique_ptr<juce::XmlElement> deviceSetup()
{
    auto xml = std::make_unique<juce::XmlElement>("DEVICESETUP");
    xml->setAttribute("deviceType", "ALSA");
    xml->setAttribute("audioOutputDeviceName", juce::String::fromUTF8("Sortie « analogique » & \"USB\" <2>"));
    xml->setAttribute("audioInputDeviceName", juce::String::fromUTF8("Entrée\tlignes\r\n1–2"));
    xml->setAttribute("audioDeviceRate", 48000.0);
    xml->setAttribute("audioDeviceBufferSize", 256);
    auto* midi = xml->createNewChildElement("MIDIINPUT");
    midi->setAttribute("name", juce::String::fromUTF8("Clavier 🎹"));
    return xml;
}

// The plug-in's state as the Standalone keeps it: the framework's base64 of the wrapped XML.
juce::String pluginState()
{
    juce::XmlElement root("Quarnel");
    root.setAttribute("schematic", "quarnelkit");
    root.setAttribute("session", juce::String::fromUTF8(R"({"nom": "Égaliseur \"trois\" & <bandes>"})"));
    auto* param = root.createNewChildElement("PARAM");
    param->setAttribute("id", "gain");
    param->setAttribute("value", 1.5);
    juce::MemoryBlock block;
    plugin::writeStateXml(root, block);
    return block.toBase64Encoding();
}

TEST(SettingsStore, TodaysFileReadsBackIdenticalAndIsWrittenByteForByte)
{
    const auto folder = freshFolder("today");
    const auto file = folder.getChildFile("Quarnel.settings");
    const auto setup = deviceSetup();
    {
        auto today = frameworkFile(file);
        today->setValue("audioSetup", setup.get());
        today->setValue("shouldMuteInput", false);
        today->setValue("filterState", pluginState());
        today->setValue("windowX", -40);
        today->setValue("windowY", 20);
        ASSERT_TRUE(today->save());
    }
    const std::string written = contentOf(file);
    const auto today = frameworkFile(file);

    plugin::SettingsStore store(file);
    EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::read);
    EXPECT_EQ(store.getAllProperties(), today->getAllProperties());
    // What the framework's Standalone then reads from it.
    const auto devices = store.getXmlValue("audioSetup");
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->isEquivalentTo(setup.get(), false));
    juce::MemoryBlock state;
    ASSERT_TRUE(state.fromBase64Encoding(store.getValue("filterState")));
    const auto root = plugin::readStateRecord(state.getData(), int(state.getSize()));
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->texts.session, R"({"nom": "Égaliseur \"trois\" & <bandes>"})");

    // Saved again (a change, then the value back): the framework's bytes.
    store.setValue("windowX", 0);
    store.setValue("windowX", -40);
    ASSERT_TRUE(store.saveIfNeeded());
    EXPECT_EQ(contentOf(file), written);
    EXPECT_EQ(frameworkFile(file)->getAllProperties(), today->getAllProperties());
    folder.getParentDirectory().deleteRecursively();
}

std::string repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

std::string distinct(int attributes)
{
    std::string text;
    for (int i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"1\"";
    return text;
}

std::string nested(int levels)
{
    std::string text = "<PROPERTIES><VALUE name=\"audioSetup\">";
    for (int i = 0; i < levels; ++i) text += "<a>";
    for (int i = 0; i < levels; ++i) text += "</a>";
    return text + "</VALUE><VALUE name=\"windowX\" val=\"12\"/></PROPERTIES>";
}

std::string withValue(const std::string& name, const std::string& escapedValue)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + name + "\" val=\"" +
           escapedValue + "\"/>\n  <VALUE name=\"windowX\" val=\"12\"/>\n</PROPERTIES>\n";
}

// A file the reader refuses is moved aside whole and the settings start from their defaults; a
// file it reads keeps what is safe in it, and the framework's parser sees only its own writing.
TEST(SettingsStore, HostileFilesGiveDefaultsAndAreKeptAside)
{
    struct Case {
        const char* name;
        std::string text;
        bool setAside;        // else read, without `dropped` and with windowX
        const char* dropped;  // the key that must not come back
    };
    const Case cases[] = {
        {"a text that read past the framework parser's buffer", "<Quix>&<Quix>&#x1;1F", true, ""},
        {"another one", "<ux>Qi&<Quix>&#x2;x#F1F", true, ""},
        {"nesting deeper than any settings", nested(5000), true, ""},
        {"a device setup nested too deeply", nested(70), true, ""},
        {"not UTF-8", "<PROPERTIES><VALUE name=\"a\" val=\"\xff\xfe\"/></PROPERTIES>", true, ""},
        {"an entity declaration",
         "<!DOCTYPE PROPERTIES [<!ENTITY e \"x\">]><PROPERTIES><VALUE name=\"a\" val=\"&e;\"/></PROPERTIES>", true, ""},
        {"another root", "<SETTINGS><VALUE name=\"windowX\" val=\"12\"/></SETTINGS>", true, ""},
        {"an empty file", "", true, ""},
        {"the framework's binary format", std::string("PROP\0\0\0\0", 8), true, ""},
        {"a hostile device setup as text", withValue("audioSetup", "&lt;Quix&gt;&amp;&lt;Quix&gt;&amp;#x1;1F"), false,
         "audioSetup"},
        {"an unclosed device setup", withValue("audioSetup", "&lt;DEVICESETUP&gt;"), false, "audioSetup"},
        {"text beside elements in the device setup",
         "<PROPERTIES><VALUE name=\"audioSetup\"><c>text<d><e/></d></c></VALUE>"
         "<VALUE name=\"windowX\" val=\"12\"/></PROPERTIES>",
         false, "audioSetup"},
        {"the same as text", withValue("audioSetup", "&lt;c&gt;text&lt;d&gt;&lt;e/&gt;&lt;/d&gt;&lt;/c&gt;"), false,
         "audioSetup"},
        {"a plug-in state claiming a negative size", withValue("filterState", "-1.AAAA"), false, "filterState"},
        {"a plug-in state claiming more than an int", withValue("filterState", "4294967300.AAAAAA"), false,
         "filterState"},
        {"a plug-in state claiming more than it carries", withValue("filterState", "2000000000.AAAA"), false,
         "filterState"},
        {"a plug-in state with a signed size", withValue("filterState", "+3.AAAA"), false, "filterState"},
        // The framework's elements take time with the square of these counts.
        {"more elements than a settings file holds",
         "<PROPERTIES>" + repeat("<a/>", plugin::kMaxXmlElements) + "</PROPERTIES>", true, ""},
        {"a device setup of more attributes than one holds",
         "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP" + distinct(plugin::kMaxXmlAttributes) +
             "/></VALUE><VALUE name=\"windowX\" val=\"12\"/></PROPERTIES>",
         true, ""},
    };
    const auto folder = freshFolder("hostile");
    const auto file = folder.getChildFile("Quarnel.settings");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.deleteRecursively();
        writeFile(file, c.text);
        plugin::SettingsStore store(file);
        if (c.setAside) {
            EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::setAside);
            EXPECT_EQ(store.getAllProperties().size(), 0) << "the defaults";
            EXPECT_FALSE(file.exists());
            EXPECT_EQ(store.asideFile(), folder.getChildFile("Quarnel.settings.unreadable"));
            EXPECT_EQ(contentOf(store.asideFile()), c.text) << "the unreadable file is kept whole";
            const auto notice = plugin::readingNotice(store);
            ASSERT_TRUE(notice.has_value());
            EXPECT_STREQ(notice->key, "settings.setAside");
            EXPECT_EQ(notice->file, store.asideFile());
            // The next save writes the settings where the unreadable file was.
            store.setValue("windowX", 5);
            ASSERT_TRUE(store.saveIfNeeded());
            EXPECT_EQ(plugin::SettingsStore(file).getValue("windowX"), "5");
            EXPECT_EQ(contentOf(store.asideFile()), c.text);
        } else {
            EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::read);
            EXPECT_FALSE(plugin::readingNotice(store).has_value());
            EXPECT_FALSE(store.containsKey(c.dropped));
            EXPECT_EQ(store.getValue("windowX"), "12");
            // What the framework's Standalone would read from it.
            EXPECT_EQ(store.getXmlValue("audioSetup"), nullptr);
        }
    }
    // A second unreadable file does not replace the first one kept aside.
    folder.deleteRecursively();
    writeFile(folder.getChildFile("Quarnel.settings.unreadable"), "first");
    writeFile(file, "second");
    plugin::SettingsStore store(file);
    EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::setAside);
    EXPECT_EQ(contentOf(folder.getChildFile("Quarnel.settings.unreadable")), "first");
    EXPECT_EQ(contentOf(store.asideFile()), "second");
    folder.getParentDirectory().deleteRecursively();
}

// The plug-in's state is kept when it is the framework's base64 (the byte count, a dot, exactly
// the characters that many bytes take), and the device setup when it is XML the reader takes,
// written again as the framework writes it.
TEST(SettingsStore, SafeValuesAreKeptAsTheFrameworkReadsThem)
{
    struct Case {
        const char* key;
        const char* text;      // as the file holds it, attribute-escaped
        const char* expected;  // nullptr: dropped
    };
    const Case cases[] = {
        {"filterState", "3.AAAA", "3.AAAA"},
        {"filterState", "0.", "0."},
        {"filterState", "3.AAA", nullptr},
        {"filterState", "3.AAAAA", nullptr},
        {"filterState", "AAAA", nullptr},
        {"filterState", "00000000003.AAAA", nullptr},
        {"audioSetup", "&lt;DEVICESETUP   deviceType='ALSA'/&gt;", "<DEVICESETUP deviceType=\"ALSA\"/>"},
        {"windowY", "-40", "-40"},
        {"other", "a &amp; b", "a & b"},
        {"other", "a &lt; b", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        const auto read = plugin::readSettingsText(withValue(c.key, c.text));
        ASSERT_TRUE(read.has_value());
        if (c.expected == nullptr)
            EXPECT_FALSE(read->containsKey(c.key));
        else
            EXPECT_EQ((*read)[c.key], juce::String::fromUTF8(c.expected));
    }
}

// A full disk or a read-only file: the save fails, the old file stays, and the next save once the
// disk has room writes what the store holds. A missing folder is made.
TEST(SettingsStore, AFailedSaveKeepsTheOldFile)
{
    const auto folder = freshFolder("failed");
    const auto file = folder.getChildFile("Quarnel.settings");
    const std::string old = withValue("windowX", "1");
    {
        struct Case {
            const char* name;
            bool fullDisk;
            bool readOnly;
        };
        const Case cases[] = {{"a full disk", true, false}, {"a read-only file", false, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ::umount2(folder.getFullPathName().toRawUTF8(), MNT_DETACH);
            folder.deleteRecursively();
            folder.createDirectory();
            std::unique_ptr<qrn_test::FullDisk> disk;
            if (c.fullDisk) {
                disk = std::make_unique<qrn_test::FullDisk>(fs::path(folder.getFullPathName().toStdString()));
                if (!disk->mounted()) {
                    std::cout << "[ note ] " << c.name << ": no tmpfs could be mounted, case left out\n";
                    continue;
                }
            }
            writeFile(file, old);
            if (c.readOnly)
                ::chmod(file.getFullPathName().toRawUTF8(), 0444);
            plugin::SettingsStore store(file);
            ASSERT_EQ(store.reading(), plugin::SettingsStore::Reading::read);
            if (disk)
                disk->fill();
            store.setValue("filterState", "3000." + juce::String::repeatedString("A", 4000));
            EXPECT_FALSE(store.saveIfNeeded());
            EXPECT_EQ(contentOf(file), old);
            if (disk) {
                disk->makeRoom();
                EXPECT_TRUE(store.saveIfNeeded()) << "what the store holds is written at the next save";
                EXPECT_EQ(plugin::SettingsStore(file).getValue("filterState").length(), 4005);
            }
        }
    }
    ::umount2(folder.getFullPathName().toRawUTF8(), MNT_DETACH);

    // The configuration folder does not exist yet.
    folder.deleteRecursively();
    const auto deeper = folder.getChildFile("config").getChildFile("Quarnel.settings");
    plugin::SettingsStore store(deeper);
    EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::none);
    store.setValue("windowX", 3);
    EXPECT_TRUE(store.saveIfNeeded());
    EXPECT_EQ(plugin::SettingsStore(deeper).getValue("windowX"), "3");
    folder.getParentDirectory().deleteRecursively();
}

// An unreadable file that cannot be moved aside (a read-only file system) is left as it is and
// never written over.
TEST(SettingsStore, AnUnreadableFileThatCannotMoveIsNeverWrittenOver)
{
    const auto folder = freshFolder("stuck");
    qrn_test::FullDisk disk(fs::path(folder.getFullPathName().toStdString()));
    if (!disk.mounted()) {
        std::cout << "[ note ] no tmpfs could be mounted, test left out\n";
        return;
    }
    const auto file = folder.getChildFile("Quarnel.settings");
    writeFile(file, "<Quix>&<Quix>&#x1;1F");
    ASSERT_EQ(::mount("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    plugin::SettingsStore store(file);
    EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::kept);
    EXPECT_EQ(store.getAllProperties().size(), 0);
    const auto notice = plugin::readingNotice(store);
    ASSERT_TRUE(notice.has_value());
    EXPECT_STREQ(notice->key, "settings.keptUnreadable");
    EXPECT_EQ(notice->file, file);
    ASSERT_EQ(::mount("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT, nullptr), 0);
    store.setValue("windowX", 5);
    EXPECT_FALSE(store.saveIfNeeded());
    EXPECT_EQ(contentOf(file), "<Quix>&<Quix>&#x1;1F");
}

// A file larger than any settings file is not read whole: it is set aside as unreadable, while
// the heap grows by a small part of it. One at the largest size is read.
TEST(SettingsStore, AFileLargerThanASettingsFileCanBeIsNotReadWhole)
{
    const auto folder = freshFolder("large");
    const auto file = folder.getChildFile("Quarnel.settings");
    const std::string head = "<PROPERTIES><VALUE name=\"windowX\" val=\"12\"/></PROPERTIES>";
    std::string text = head + std::string(std::size_t(plugin::kMaxSettingsBytes) - head.size(), ' ');
    writeFile(file, text);
    {
        plugin::SettingsStore store(file);
        EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::read);
        EXPECT_EQ(store.getValue("windowX"), "12");
    }
    text += ' ';
    writeFile(file, text);
    std::int64_t growth = 0;
    {
        const qrn_test::HeapPeak peak(std::int64_t(1) << 30);
        plugin::SettingsStore store(file);
        growth = peak.growth();
        EXPECT_EQ(store.reading(), plugin::SettingsStore::Reading::setAside);
        EXPECT_EQ(store.getAllProperties().size(), 0);
        EXPECT_EQ(store.asideFile().getSize(), juce::int64(text.size()));
    }
    EXPECT_LT(growth, std::int64_t(4) << 20);
    folder.getParentDirectory().deleteRecursively();
}

// Every kind of node, a megabyte of it, read in time and memory linear in the text: the
// framework's elements took time with the square of the texts a comment splits (a megabyte of
// "x<!---->" took minutes), and the reader counted only elements and attributes.
TEST(SettingsStore, AMegabyteOfTextsCommentsOrCdataIsReadInLinearTimeAndMemory)
{
    constexpr int kMegabyte = 1 << 20;
    const auto pieces = [](const std::string& piece) { return repeat(piece, kMegabyte / int(piece.size())); };
    const std::string head = "<PROPERTIES><VALUE name=\"windowX\" val=\"12\"/>";
    const std::string setupHead = head + "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\">";
    const std::string setupTail = "</DEVICESETUP></VALUE></PROPERTIES>";
    struct Case {
        const char* name;
        std::string text;
        bool read;  // else set aside
    };
    const Case cases[] = {
        {"text split by comments", head + pieces("x<!---->") + "</PROPERTIES>", true},
        {"comments", head + pieces("<!---->") + "</PROPERTIES>", true},
        {"processing instructions", head + pieces("<?p?>") + "</PROPERTIES>", true},
        {"text of references", head + pieces("x&amp;&#x41;") + "</PROPERTIES>", true},
        // Each section is a text of its own, as the framework reads it: more than a file holds.
        {"CDATA sections", head + pieces("<![CDATA[x]]>") + "</PROPERTIES>", false},
        {"one CDATA section", head + "<![CDATA[" + std::string(kMegabyte, 'x') + "]]></PROPERTIES>", true},
        {"text split by comments in a device setup", setupHead + pieces("x<!---->") + setupTail, true},
        {"comments in a device setup", setupHead + pieces("<!---->") + setupTail, true},
        {"CDATA sections in a device setup", setupHead + pieces("<![CDATA[x]]>") + setupTail, false},
    };
    const auto folder = freshFolder("nodes");
    const auto file = folder.getChildFile("Quarnel.settings");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.text);
        std::chrono::duration<double> took{};
        std::int64_t growth = 0;
        {
            // Beyond 512 MB an allocation fails, rather than the machine.
            const qrn_test::HeapPeak peak(std::int64_t(512) << 20);
            const auto start = std::chrono::steady_clock::now();
            plugin::SettingsStore store(file);
            took = std::chrono::steady_clock::now() - start;
            growth = peak.growth();
            EXPECT_EQ(store.reading(),
                      c.read ? plugin::SettingsStore::Reading::read : plugin::SettingsStore::Reading::setAside);
            if (c.read) {
                EXPECT_EQ(store.getValue("windowX"), "12");
            }
        }
        // Far above what it takes (tens of milliseconds, a few times the text), far below a
        // reading with the square of the nodes.
        EXPECT_LT(took.count(), 2.0);
        EXPECT_LT(growth, std::int64_t(48) << 20);
        folder.deleteRecursively();
        folder.createDirectory();
    }
    folder.getParentDirectory().deleteRecursively();
}

// The framework's base64 of a plug-in state of `bytes` bytes: the count, a dot, the characters.
juce::String base64Of(std::size_t bytes)
{
    return juce::String(juce::int64(bytes)) + "." + juce::String::repeatedString("A", int((bytes * 8 + 5) / 6));
}

// What makes a settings text one the next start reads whole: its size within the reader's bound,
// a text the reader takes, the plug-in state it holds kept as it is.
TEST(SettingsStore, ATextIsReadBackWholeWithinTheBoundWithItsPluginState)
{
    juce::StringPairArray withState(false);
    withState.set("filterState", "3.AAAA");
    withState.set("windowX", "12");
    juce::StringPairArray dropped = withState;
    dropped.set("filterState", "3.AAA");  // not the framework's base64: the reader drops it
    juce::StringPairArray without(false);
    without.set("windowX", "12");
    const std::string text = plugin::settingsText(withState);
    struct Case {
        const char* name;
        std::string text;
        const juce::StringPairArray& properties;
        juce::int64 maxBytes;
        bool whole;
    };
    const Case cases[] = {
        {"at the bound", text, withState, juce::int64(text.size()), true},
        {"a byte beyond the bound", text, withState, juce::int64(text.size()) - 1, false},
        {"a plug-in state the reader drops", plugin::settingsText(dropped), dropped, plugin::kMaxSettingsBytes, false},
        {"no plug-in state", plugin::settingsText(without), without, plugin::kMaxSettingsBytes, true},
        {"a text the reader refuses", "<PROPERTIES>", without, plugin::kMaxSettingsBytes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plugin::readsBackWhole(c.text, c.properties, c.maxBytes), c.whole);
    }
}

// A plug-in state the next start would not read whole (beyond the file's bound, or one the reader
// drops) is never written as the program's own save: the last one read or written whole is written
// in its place, or none when there was none; the other settings are written as they are.
TEST(SettingsStore, APluginStateTheNextStartWouldNotReadIsReplacedByTheLastWholeOne)
{
    const juce::String whole = base64Of(3000);
    const juce::String dropped = "12.AAA";
    struct Case {
        const char* name;
        bool readAtStart;  // the file read held `whole`
        bool wholeWrittenSince;
        juce::String state;
        const char* expected;  // "whole" or "none"
    };
    const Case cases[] = {
        {"one beyond the file's bound", true, false, base64Of(std::size_t(plugin::kMaxSettingsBytes) / 4 * 3 + 1),
         "whole"},
        {"one the reader drops, one read at start", true, false, dropped, "whole"},
        {"one the reader drops, one written since", false, true, dropped, "whole"},
        {"one the reader drops, none before", false, false, dropped, "none"},
    };
    const auto folder = freshFolder("too-large");
    const auto file = folder.getChildFile("Quarnel.settings");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.deleteRecursively();
        folder.createDirectory();
        if (c.readAtStart)
            writeFile(file, withValue("filterState", whole.toStdString()));
        plugin::SettingsStore store(file);
        if (c.wholeWrittenSince) {
            store.setValue("filterState", whole);
            ASSERT_TRUE(store.saveIfNeeded());
        }
        store.setValue("filterState", c.state);
        store.setValue("windowY", 33);
        ASSERT_TRUE(store.saveIfNeeded());
        plugin::SettingsStore next(file);
        EXPECT_EQ(next.reading(), plugin::SettingsStore::Reading::read);
        EXPECT_EQ(next.getValue("windowY"), "33");
        if (std::string(c.expected) == "none") {
            EXPECT_FALSE(next.containsKey("filterState"));
        } else {
            EXPECT_EQ(next.getValue("filterState"), whole);
        }
        EXPECT_EQ(next.getAllProperties(), store.getAllProperties()) << "the store holds what it wrote";
    }
    folder.getParentDirectory().deleteRecursively();
}

// The processor's state of `session` (a session text) in a saved state of a fresh instance.
juce::MemoryBlock stateWithSession(const std::string& session)
{
    juce::MemoryBlock fresh;
    qrn_test::kitProcessor()->getStateInformation(fresh);
    auto xml = juce::AudioProcessor::getXmlFromBinary(fresh.getData(), int(fresh.getSize()));
    xml->setAttribute("session", juce::String::fromUTF8(session.data(), int(session.size())));
    juce::MemoryBlock block;
    plugin::writeStateXml(*xml, block);
    return block;
}

// A session of the kit whose memory A holds `count` empty snapshots.
std::string emptySnapshots(int count)
{
    auto p = qrn_test::kitProcessor();
    juce::MemoryBlock fresh;
    p->getStateInformation(fresh);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(fresh.getData(), int(fresh.getSize()));
    auto session = nlohmann::json::parse(xml->getStringAttribute("session").toStdString());
    const std::string current = session.at("current");
    std::string list = "[";
    for (int i = 0; i < count; ++i) list += i == 0 ? "{}" : ",{}";
    list += "]";
    session["schematics"][current]["A"]["storedSettings"] = nlohmann::json::array();
    std::string text = session.dump();
    const std::string empty = "\"storedSettings\":[]";
    const auto at = text.find(empty);
    return text.replace(at, empty.size(), "\"storedSettings\":" + list);
}

// The Standalone's cycle: a start reads the settings and the processor takes its state, the close
// saves the processor's state into them, the next start reads that file whole, and the state it
// gives the processor is never less than what the first start took.
TEST(SettingsStore, WhatTheCloseWritesIsReadWholeAtTheNextStart)
{
    struct Case {
        const char* name;
        juce::MemoryBlock state;
    };
    auto worked = qrn_test::kitProcessor();
    worked->addStoredSetting("Voix");
    worked->setTitleField(0, "Pupitre");
    juce::MemoryBlock workedState;
    worked->getStateInformation(workedState);
    const Case cases[] = {
        {"a worked state", workedState},
        {"750 KB of empty snapshots", stateWithSession(emptySnapshots(250000))},
    };
    const auto folder = freshFolder("cycle");
    const auto file = folder.getChildFile("Quarnel.settings");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.deleteRecursively();
        folder.createDirectory();
        writeFile(file, withValue("filterState", c.state.toBase64Encoding().toStdString()));

        // The first start and its close.
        plugin::SettingsStore first(file);
        ASSERT_EQ(first.reading(), plugin::SettingsStore::Reading::read);
        const juce::String readAtStart = first.getValue("filterState");
        auto p = qrn_test::kitProcessor();
        {
            juce::MemoryBlock block;
            ASSERT_TRUE(block.fromBase64Encoding(readAtStart));
            p->setStateInformation(block.getData(), int(block.getSize()));
        }
        juce::MemoryBlock atClose;
        p->getStateInformation(atClose);
        ASSERT_GT(atClose.getSize(), 0u);
        first.setValue("filterState", atClose.toBase64Encoding());
        ASSERT_TRUE(first.saveIfNeeded());

        // The next start: the file is read, with the state the close wrote or the one read before.
        plugin::SettingsStore next(file);
        ASSERT_EQ(next.reading(), plugin::SettingsStore::Reading::read);
        const juce::String readNext = next.getValue("filterState");
        EXPECT_TRUE(readNext == atClose.toBase64Encoding() || readNext == readAtStart);
        auto q = qrn_test::kitProcessor();
        juce::MemoryBlock block;
        ASSERT_TRUE(block.fromBase64Encoding(readNext));
        q->setStateInformation(block.getData(), int(block.getSize()));
        EXPECT_EQ(q->captureMontage(), p->captureMontage()) << "the user's work";
        EXPECT_EQ(q->titleBlock(), p->titleBlock());
    }
    folder.getParentDirectory().deleteRecursively();
}

// The window's notice of a file it could not read, in both languages: it names the file.
TEST(SettingsStore, TheNoticeOfAnUnreadableFileIsWrittenInBothLanguages)
{
    auto& strings = ui::Strings::get();
    for (const char* key : {"settings.setAside", "settings.keptUnreadable"}) {
        for (const char* language : {"fr", "en"}) {
            SCOPED_TRACE(std::string(key) + " " + language);
            strings.setLanguage(language);
            const auto text = strings.tr(key, "/home/u/.config/Quarnel.settings.unreadable");
            EXPECT_TRUE(text.contains("/home/u/.config/Quarnel.settings.unreadable"));
            EXPECT_FALSE(text.startsWith("["));
        }
    }
    strings.setLanguage("fr");
    const auto french = strings.tr("settings.setAside", "x");
    strings.setLanguage("en");
    EXPECT_NE(strings.tr("settings.setAside", "x"), french);
    strings.setLanguage("fr");
}

}  // namespace
