// The installed VST3 and LV2 bundles as a host meets them, through JUCE's own plug-in hosting:
// found by a scan of the home folder's ~/.vst3 and ~/.lv2, instantiated, and checked for what
// hosts and saved sessions rely on: the thirteen parameters with their ids, names, ranges and
// defaults, the switches as switches, the host's bypass, the latency, state round trips, the
// kit's sound, the editor and the licence texts beside the library; and both formats' editors open
// in one process, following one settings file.
//
// The test runs with HOME in a folder of its own, into which the build's bundles were installed
// stripped, the way the README installs them for a user.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <lilv/lilv.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "core/description_reader.h"
#include "core/setup.h"
#include "sim/curve.h"
#include "tests/window/x_input.h"

namespace qrn_test {
void createWindowManagerAtoms();  // desktop_atoms.cpp
}

namespace juce {
// JUCE's own message pump step (the modal loops are off in the JUCE this program shares with the
// plug-in's tests): true when it ran one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

// Runs the message loop (X events, timers, posted messages) for about `ms` milliseconds, as a
// host's message thread does between its calls.
void runMessages(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (juce::dispatchNextMessageOnSystemQueue(true)) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs the message loop until `done` holds, for at most `ms` milliseconds.
bool runMessagesUntil(const std::function<bool()>& done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        runMessages(50);
    }
    return true;
}

// One message thread for the whole program: the formats and the editors need it.
struct Juce : ::testing::Environment {
    void SetUp() override
    {
        qrn_test::createWindowManagerAtoms();
        init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { init.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};
const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment(new Juce);

std::shared_ptr<const qrn::Schematic> kit()
{
    static const auto description = [] {
        std::ifstream file(QRN_SOURCE_DIR "/resources/quarnelkit.json", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        auto read = qrn::loadSchematic(text);
        if (!read.ok)
            ADD_FAILURE() << "kit refused: " << read.error;
        return std::make_shared<const qrn::Schematic>(std::move(read.schematic));
    }();
    return description;
}

// The ids are what a host stores in sessions and automation: a VST3 host sees the number JUCE
// derives from the id text; JUCE's LV2 host names a property by its URI under the plug-in's.
juce::String hostId(const juce::String& format, const juce::String& id)
{
    if (format == "VST3")
        return juce::String(id.hashCode() & 0x7fffffff);
    return "des:urn:orvell:quarnel:" + id;
}

struct Format {
    const char* name;     // the format's name in JUCE's format manager
    const char* bundle;   // the bundle under HOME
    const char* library;  // its shared object, for the strip check
};

// The scan a host runs over the user's plug-in folder (~/.vst3 or ~/.lv2) for `bundle`. Only what
// it finds of Quarnel is opened: other plug-ins on the machine are none of this test's business.
juce::PluginDescription findQuarnel(juce::AudioPluginFormat& format, const char* bundle)
{
    juce::PluginDescription description;
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const juce::FileSearchPath folder(home.getChildFile(bundle).getParentDirectory().getFullPathName());
    for (const auto& found : format.searchPathsForPlugins(folder, true, false)) {
        if (!found.containsIgnoreCase("quarnel"))
            continue;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile(types, found);
        for (auto* t : types) {
            if (t->name == "Quarnel")
                description = *t;
        }
    }
    return description;
}

class PluginHost : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        formats.addDefaultFormats();
        for (auto* f : formats.getFormats()) {
            if (f->getName() == GetParam().name)
                format = f;
        }
        ASSERT_NE(format, nullptr) << GetParam().name << " hosting is not built in";
        description = findQuarnel(*format, GetParam().bundle);
        ASSERT_EQ(description.name, "Quarnel") << "no Quarnel found by the " << GetParam().name << " scan";
    }

    std::unique_ptr<juce::AudioPluginInstance> instance(double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto plugin = formats.createPluginInstance(description, rate, block, error);
        EXPECT_NE(plugin, nullptr) << error;
        if (plugin != nullptr) {
            plugin->enableAllBuses();
            plugin->prepareToPlay(rate, block);
            // A VST3 plug-in reports the latency it finds on activation through the host's
            // message thread, as hosts run it.
            runMessages(100);
        }
        return plugin;
    }

    // An LV2 plug-in reports its latency and its parameter changes in the output of a block, so
    // the host sees them only after one.
    static void runSilence(juce::AudioPluginInstance& plugin, int blocks = 1, int length = 512)
    {
        juce::AudioBuffer<float> buffer(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                        length);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b) {
            buffer.clear();
            plugin.processBlock(buffer, midi);
        }
    }

    // The parameter the host knows by the id it gives the plug-in's parameter `id`.
    juce::AudioProcessorParameter* parameter(juce::AudioPluginInstance& plugin, const juce::String& id) const
    {
        auto* found = parameterOrNull(plugin, id);
        if (found == nullptr)
            ADD_FAILURE() << "no parameter with the id " << hostId(GetParam().name, id);
        return found;
    }
    juce::AudioProcessorParameter* parameterOrNull(juce::AudioPluginInstance& plugin, const juce::String& id) const
    {
        const auto wanted = hostId(GetParam().name, id);
        for (auto* p : plugin.getParameters()) {
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p);
            if (hosted != nullptr && hosted->getParameterID() == wanted)
                return p;
        }
        return nullptr;
    }

    // The level of a 1 kHz sine through the plug-in, in dB, once it has settled.
    static double levelAt1kHz(juce::AudioPluginInstance& plugin, double rate = 48000.0, int block = 512)
    {
        const int total = int(0.5 * rate);
        const int window = int(rate / 10.0);
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        double sum = 0.0;
        for (int start = 0; start < total; start += block) {
            for (int i = 0; i < block; ++i) {
                const float x = float(0.25 * std::sin(2.0 * std::numbers::pi * 1000.0 * (start + i) / rate));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            plugin.processBlock(buffer, midi);
            for (int i = 0; i < block; ++i)
                if (start + i >= total - window)
                    sum += double(buffer.getSample(0, i)) * buffer.getSample(0, i);
        }
        const double rms = std::sqrt(sum / window);
        return 20.0 * std::log10(rms / (0.25 / std::sqrt(2.0)));
    }

    juce::AudioPluginFormatManager formats;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
};

TEST_P(PluginHost, ScanFindsAStereoEffectByItsMaker)
{
    EXPECT_EQ(description.manufacturerName, "Orvell");
    EXPECT_FALSE(description.isInstrument);
    EXPECT_EQ(description.numInputChannels, 2);
    EXPECT_EQ(description.numOutputChannels, 2);
}

TEST_P(PluginHost, InstalledLibraryIsStripped)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto library = home.getChildFile(GetParam().bundle).getChildFile(GetParam().library);
    ASSERT_TRUE(library.existsAsFile()) << library.getFullPathName();
    juce::MemoryBlock bytes;
    ASSERT_TRUE(library.loadFileAsData(bytes));
    const std::string_view data(static_cast<const char*>(bytes.getData()), bytes.getSize());
    EXPECT_EQ(data.find(".debug_info"), std::string_view::npos) << "debug info left in " << library.getFullPathName();
}

TEST_P(PluginHost, ThirteenParametersWithTheirIdsNamesRangesAndDefaults)
{
    auto plugin = instance();
    ASSERT_NE(plugin, nullptr);
    runSilence(*plugin);

    const auto& k = *kit();
    const qrn::Setup defaults = qrn::defaultSetup(k);
    const double gainDefault = qrn::compensationGainDb(k, defaults);
    auto knobDefault = [&](int slot) {
        const int c = k.knobControl(slot);
        return c < 0 ? 0.0 : k.controls[std::size_t(c)].defaultValue;
    };
    auto switchDefault = [&](int slot) {
        const int c = k.switchControl(slot);
        return c < 0 ? 1.0 : std::trunc(k.controls[std::size_t(c)].defaultValue);
    };

    struct Expected {
        const char* id;
        const char* name;
        double min, max, def;
        int steps;  // 0: continuous
        bool boolean;
    };
    const Expected table[] = {
        {"knob1", "LEVEL aigu", 0, 1, knobDefault(0), 0, false},
        {"knob2", "WIDTH aigu", 0, 1, knobDefault(1), 0, false},
        {"knob3", "LEVEL médium", 0, 1, knobDefault(2), 0, false},
        {"knob4", "BOOST grave", 0, 1, knobDefault(3), 0, false},
        {"knob5", "CUT grave", 0, 1, knobDefault(4), 0, false},
        {"knob6", "Bouton 6 (libre)", 0, 1, knobDefault(5), 0, false},
        {"switch1", "FREQ aigu", 1, 12, switchDefault(0), 12, false},
        {"switch2", "FREQ médium", 1, 12, switchDefault(1), 12, false},
        {"switch3", "FREQ BOOST grave", 1, 12, switchDefault(2), 12, false},
        {"switch4", "FREQ CUT grave", 1, 12, switchDefault(3), 12, false},
        {"switch5", "Sélecteur 5 (libre)", 1, 12, switchDefault(4), 12, false},
        {"gain", "Gain de sortie", -24, 48, gainDefault, 0, false},
        {"bypass", "Bypass", 0, 1, 0, 2, true},
    };

    // An LV2 host sees the bypass only as the "enabled" port (JUCE's LV2 host names it
    // "sym:enabled"), which the plug-in's wrapper turns into its bypass at every block: the
    // bypass property is hidden, or hosts would show two Bypass controls, one of which did
    // nothing. JUCE's LV2 host lists the properties by URI, an LV2 plug-in's parameters having no
    // order of their own.
    const bool lv2 = GetParam().name == juce::String("LV2");
    EXPECT_EQ(plugin->getParameters().size(), 13);
    const int shown = lv2 ? 12 : 13;
    if (lv2) {
        EXPECT_EQ(parameterOrNull(*plugin, "bypass"), nullptr) << "the bypass property is offered to the host";
    }
    for (int i = 0; i < shown; ++i) {
        const auto& e = table[i];
        SCOPED_TRACE(e.id);
        auto* p = parameter(*plugin, e.id);
        ASSERT_NE(p, nullptr);
        if (!lv2) {
            EXPECT_EQ(p->getParameterIndex(), i) << "host order";
        }
        EXPECT_EQ(p->getName(1024), juce::String::fromUTF8(e.name));
        const double span = e.max - e.min;
        EXPECT_NEAR(p->getDefaultValue(), (e.def - e.min) / span, 0.01 / span) << "default " << e.def;
        EXPECT_NEAR(p->getValue(), (e.def - e.min) / span, 0.01 / span) << "value before any change";
        EXPECT_EQ(p->isDiscrete(), e.steps != 0);
        if (e.steps != 0) {
            EXPECT_EQ(p->getNumSteps(), e.steps);
        }
        // VST3 has no boolean parameters: its hosts see the bypass as two steps with the bypass
        // flag (checked below).
        if (lv2) {
            EXPECT_EQ(p->isBoolean(), e.boolean);
        }
        EXPECT_TRUE(p->isAutomatable());
        // The range's ends as the host shows them; a VST3 host shows the knobs' own text, ten
        // times the value.
        if (!e.boolean) {
            const bool knobText = GetParam().name == juce::String("VST3") && i < 6;
            const double shown = knobText ? 10.0 : 1.0;
            EXPECT_NEAR(p->getText(0.0f, 64).getDoubleValue(), e.min * shown, 1e-3) << p->getText(0.0f, 64);
            EXPECT_NEAR(p->getText(1.0f, 64).getDoubleValue(), e.max * shown, 1e-3) << p->getText(1.0f, 64);
        }
    }
}

// The host's bypass (a VST3 host's bypass flag, an LV2 host's "enabled" port) is the plug-in's
// own bypass parameter, so a host's bypass button and the plug-in's agree.
TEST_P(PluginHost, HostBypassIsThePluginsBypass)
{
    auto plugin = instance();
    ASSERT_NE(plugin, nullptr);
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE(hostBypass, nullptr);
    EXPECT_TRUE(hostBypass->isDiscrete());
    EXPECT_EQ(hostBypass->getNumSteps(), 2);
    if (GetParam().name == juce::String("VST3")) {
        auto* own = parameter(*plugin, "bypass");
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(hostBypass, own);
        hostBypass->setValueNotifyingHost(1.0f);
        runSilence(*plugin, 2);
        EXPECT_EQ(own->getValue(), 1.0f);
        hostBypass->setValueNotifyingHost(0.0f);
        runSilence(*plugin, 2);
        EXPECT_EQ(own->getValue(), 0.0f);
    }

    // Heard in both formats: 12 dB more output gain, and then the host's bypass takes the sound
    // back to the input's level (the LV2's bypass property being hidden, the port alone must do it).
    auto* gain = parameter(*plugin, "gain");
    ASSERT_NE(gain, nullptr);
    const double active = levelAt1kHz(*plugin);
    gain->setValueNotifyingHost(gain->getValue() + 12.0f / 72.0f);
    runSilence(*plugin, 2);
    EXPECT_NEAR(levelAt1kHz(*plugin), active + 12.0, 0.5) << "the gain moved";
    hostBypass->setValueNotifyingHost(1.0f);
    EXPECT_NEAR(levelAt1kHz(*plugin), 0.0, 0.5) << "bypassed";
    hostBypass->setValueNotifyingHost(0.0f);
    EXPECT_NEAR(levelAt1kHz(*plugin), active + 12.0, 0.5) << "back from the bypass";
}

// The bundles carry the licence texts beside the library: the program's own and the notices of
// the fonts and libraries it embeds and links.
TEST_P(PluginHost, InstalledBundleCarriesTheLicenceTexts)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto library = home.getChildFile(GetParam().bundle).getChildFile(GetParam().library);
    const auto licence = library.getSiblingFile("LICENSE");
    ASSERT_TRUE(licence.existsAsFile()) << licence.getFullPathName();
    EXPECT_EQ(licence.loadFileAsString(), juce::File(QRN_SOURCE_DIR "/LICENSE").loadFileAsString());
    const auto notices = library.getSiblingFile("THIRD-PARTY-NOTICES.txt").loadFileAsString();
    for (const char* part :
         {"fonts/Jost-OFL.txt", "fonts/IBMPlexMono-OFL.txt", "fonts/CourierPrime-OFL.txt", "licences/juce.txt",
          "licences/libharu.txt", "licences/nlohmann-json.txt", "licences/pugixml.txt"}) {
        const auto text =
            juce::File(QRN_SOURCE_DIR "/resources").getChildFile(part).loadFileAsString().replace("\r\n", "\n");
        ASSERT_TRUE(text.isNotEmpty()) << part;
        EXPECT_TRUE(notices.contains(text)) << part << " missing from the bundle's notices";
    }
}

TEST_P(PluginHost, LatencyAfterPrepareFollowsTheSampleRate)
{
    struct Case {
        double rate;
        int latency;
    };
    for (const Case c : {Case{44100.0, 4}, Case{48000.0, 4}, Case{96000.0, 2}}) {
        auto plugin = instance(c.rate, 512);
        ASSERT_NE(plugin, nullptr);
        runSilence(*plugin);
        EXPECT_EQ(plugin->getLatencySamples(), c.latency) << c.rate << " Hz";
    }
}

TEST_P(PluginHost, StateFromOneInstanceRestoresIntoAFreshOne)
{
    auto first = instance();
    ASSERT_NE(first, nullptr);
    const std::pair<const char*, float> edits[] = {
        {"switch1", 1.0f / 11.0f},  // position 2
        {"knob3", 0.3f},
        {"gain", 0.5f},
    };
    for (const auto& [id, value] : edits) {
        auto* p = parameter(*first, id);
        ASSERT_NE(p, nullptr);
        p->setValueNotifyingHost(value);
    }
    runSilence(*first, 2);
    juce::MemoryBlock saved;
    first->getStateInformation(saved);
    ASSERT_GT(saved.getSize(), 0u);

    auto second = instance();
    ASSERT_NE(second, nullptr);
    second->setStateInformation(saved.getData(), int(saved.getSize()));
    runSilence(*second, 2);
    ASSERT_EQ(second->getParameters().size(), first->getParameters().size());
    for (int i = 0; i < first->getParameters().size(); ++i) {
        EXPECT_NEAR(second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1e-4)
            << first->getParameters()[i]->getName(64);
    }
    for (const auto& [id, value] : edits) {
        auto* p = parameter(*second, id);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->getValue(), value, 1e-4) << id;
    }
    juce::MemoryBlock again;
    second->getStateInformation(again);
    EXPECT_EQ(again, saved) << "the restored instance saves another state";
}

// An LV2 host's own controls (a generic editor, a parameter dialog) show what the plug-in says of
// its properties in its output: every property's value, said once after the host made the plug-in
// and again after a restored state, the values that did not change included; otherwise they read 0
// until each is moved. JUCE's host passes each value the plug-in says on to the instance's
// listeners.
struct ToldValues : juce::AudioProcessorListener {
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override { told[index] = value; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> told;
};

TEST_P(PluginHost, Lv2HostIsToldEveryPropertysValueAtStartAndAfterARestore)
{
    if (GetParam().name != juce::String("LV2"))
        GTEST_SKIP() << "a VST3 host asks the plug-in for its values";
    const char* const properties[] = {"knob1",   "knob2",   "knob3",   "knob4",   "knob5",   "knob6",
                                      "switch1", "switch2", "switch3", "switch4", "switch5", "gain"};
    // What the host was told of each property, against the value `expected` gives for its id.
    const auto expectTold = [&](juce::AudioPluginInstance& plugin, const ToldValues& heard, auto expected,
                                const char* when) {
        for (const char* id : properties) {
            auto* p = parameter(plugin, id);
            ASSERT_NE(p, nullptr);
            const auto found = heard.told.find(p->getParameterIndex());
            if (found == heard.told.end()) {
                ADD_FAILURE() << id << ": nothing said " << when;
                continue;
            }
            EXPECT_NEAR(found->second, expected(id, *p), 1e-4) << id << " " << when;
        }
    };

    // A state with values of its own, from another instance.
    const std::pair<const char*, float> edits[] = {{"knob2", 0.8f}, {"switch1", 1.0f / 11.0f}, {"gain", 0.25f}};
    juce::MemoryBlock saved;
    {
        auto first = instance();
        ASSERT_NE(first, nullptr);
        for (const auto& [id, value] : edits) {
            auto* p = parameter(*first, id);
            ASSERT_NE(p, nullptr);
            p->setValueNotifyingHost(value);
        }
        runSilence(*first, 2);
        first->getStateInformation(saved);
        ASSERT_GT(saved.getSize(), 0u);
    }
    const auto edited = [&](const char* id, const juce::AudioProcessorParameter& p) {
        for (const auto& [edit, value] : edits)
            if (std::string_view(edit) == id)
                return value;
        return p.getDefaultValue();
    };

    // Made as a host makes it, and run: JUCE's host prepares a plug-in by making it again and
    // restoring its state into the new one, which would stand in for the start.
    juce::String error;
    auto plugin = formats.createPluginInstance(description, 48000.0, 512, error);
    ASSERT_NE(plugin, nullptr) << error;
    ToldValues heard;
    plugin->addListener(&heard);
    runSilence(*plugin);
    expectTold(
        *plugin, heard, [](const char*, const juce::AudioProcessorParameter& p) { return p.getDefaultValue(); },
        "at the start");

    // Restored twice: the second restore changes nothing, and still every value is said again.
    for (const char* when : {"after a restore", "after the same state restored again"}) {
        plugin->setStateInformation(saved.getData(), int(saved.getSize()));
        heard.told.clear();
        runSilence(*plugin);
        expectTold(*plugin, heard, edited, when);
    }
    plugin->removeListener(&heard);
}

// A sine through the kit at its defaults comes out at the level of the kit's curve plus the
// output gain, measured over the last tenth of a second at the sine's frequency.
TEST_P(PluginHost, KitSoundsAsItsCurvePlusTheGain)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = instance(rate, block);
    ASSERT_NE(plugin, nullptr);
    const auto& k = *kit();
    const qrn::Setup defaults = qrn::defaultSetup(k);

    for (double frequency : {100.0, 1000.0, 5000.0}) {
        const int total = int(1.5 * rate);
        const int window = int(rate / 10.0);
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        double s = 0.0, c = 0.0, peak = 0.0;
        bool finite = true;
        for (int start = 0; start < total; start += block) {
            for (int i = 0; i < block; ++i) {
                const float x = float(0.25 * std::sin(2.0 * std::numbers::pi * frequency * (start + i) / rate));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            plugin->processBlock(buffer, midi);
            for (int i = 0; i < block; ++i) {
                const double y = buffer.getSample(0, i);
                finite = finite && std::isfinite(y) && std::isfinite(buffer.getSample(1, i));
                peak = std::max(peak, std::abs(y));
                const int n = start + i;
                if (n < total - window || n >= total)
                    continue;
                const double phase = 2.0 * std::numbers::pi * frequency * n / rate;
                s += y * std::sin(phase);
                c += y * std::cos(phase);
            }
        }
        ASSERT_TRUE(finite) << frequency << " Hz";
        ASSERT_GT(peak, 1e-4) << "silent at " << frequency << " Hz";
        const auto response = qrn::curve(k, defaults, {frequency});
        ASSERT_TRUE(response.ok) << response.error;
        const double expected = response.magnitudes[0] + qrn::compensationGainDb(k, defaults);
        const double measured = 20.0 * std::log10(2.0 * std::hypot(s, c) / window / 0.25);
        EXPECT_NEAR(measured, expected, 0.05) << frequency << " Hz";
    }
}

// Runs under Xvfb: the editor a host opens has a size and shows on a window of the host's.
TEST_P(PluginHost, EditorOpens)
{
    juce::DocumentWindow window("host", juce::Colours::black, 0);
    auto plugin = instance();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    window.setContentNonOwned(editor.get(), true);
    window.setVisible(true);
    runMessages(500);
    EXPECT_GT(editor->getWidth(), 100);
    EXPECT_GT(editor->getHeight(), 100);
    EXPECT_TRUE(window.isOnDesktop());
    window.clearContentComponent();
    editor.reset();
}

// The colour most of the screen's pixels have in `area`, as the X server shows it: a plug-in's
// editor paints in a window of its own library, which the host's component around it does not
// hold.
juce::uint32 mainColourOnScreen(juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    if (auto* display = XOpenDisplay(nullptr)) {
        if (auto* image = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                                    static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                                    AllPlanes, ZPixmap)) {
            for (int y = 0; y < area.getHeight(); y += 2)
                for (int x = 0; x < area.getWidth(); x += 2)
                    ++counts[static_cast<juce::uint32>(XGetPixel(image, x, y)) & 0xffffffu];
            XDestroyImage(image);
        }
        XCloseDisplay(display);
    }
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > most->second)
            most = it;
    return most == counts.end() ? 0 : most->first;
}

// An LV2 and a VST3 in one host are two libraries in one process, each with its own copy of the
// settings: what one of them writes to the user's settings file, the other's open editor takes
// within a second (the test writes the file, standing for either), and neither writes its older
// copy back.
TEST(TwoFormatsInOneHost, EachOpenEditorTakesThePaletteWrittenToTheSettingsFile)
{
    constexpr int kSecondWindowY = 150;
    const auto settings = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("Orvell")
                              .getChildFile("QRN.settings");
    settings.getParentDirectory().createDirectory();
    ASSERT_TRUE(settings.replaceWithText(R"({"format": 1, "palette": "graphite"})"));

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    struct Opened {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::DocumentWindow> window;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
    std::vector<Opened> opened;
    const Format both[] = {{"VST3", ".vst3/Quarnel.vst3", ""}, {"LV2", ".lv2/Quarnel.lv2", ""}};
    for (const auto& f : both) {
        juce::AudioPluginFormat* format = nullptr;
        for (auto* candidate : formats.getFormats())
            if (candidate->getName() == f.name)
                format = candidate;
        ASSERT_NE(format, nullptr) << f.name;
        juce::String error;
        Opened o;
        o.plugin = formats.createPluginInstance(findQuarnel(*format, f.bundle), 48000.0, 512, error);
        ASSERT_NE(o.plugin, nullptr) << f.name << ": " << error;
        o.editor.reset(o.plugin->createEditorIfNeeded());
        ASSERT_NE(o.editor, nullptr) << f.name;
        o.window = std::make_unique<juce::DocumentWindow>(f.name, juce::Colours::black, 0);
        o.window->setContentNonOwned(o.editor.get(), true);
        // The second lower than the first: the first's top bar shows above it.
        o.window->setTopLeftPosition(0, static_cast<int>(opened.size()) * kSecondWindowY);
        o.window->setVisible(true);
        opened.push_back(std::move(o));
    }
    runMessages(1000);
    // A strip of each editor's top bar, where the screen shows it.
    const auto strip = [&](int i) {
        const auto area = opened[static_cast<std::size_t>(i)].editor->getScreenBounds();
        return area.withHeight(i == 0 ? kSecondWindowY - area.getY() : 60);
    };
    const auto shown = [&](int i) { return mainColourOnScreen(strip(i)); };
    ASSERT_GT(strip(0).getHeight(), 20) << "the first editor lies lower than expected";
    const juce::uint32 graphite[] = {shown(0), shown(1)};
    EXPECT_EQ(graphite[0], graphite[1]) << "the two formats' editors open in different palettes";

    ASSERT_TRUE(settings.replaceWithText(R"({"format": 1, "palette": "ambre"})"));
    const auto written = std::chrono::steady_clock::now();
    bool took[2] = {false, false};
    while (!(took[0] && took[1]) && std::chrono::steady_clock::now() - written < std::chrono::milliseconds(1000)) {
        runMessages(50);
        for (int i = 0; i < 2; ++i) took[i] = shown(i) != graphite[i];
    }
    EXPECT_TRUE(took[0]) << "the VST3's editor kept its palette";
    EXPECT_TRUE(took[1]) << "the LV2's editor kept its palette";
    EXPECT_EQ(shown(0), shown(1));

    runMessages(1500);
    EXPECT_TRUE(settings.loadFileAsString().contains("\"ambre\"")) << "an editor wrote its old palette back";

    for (auto& o : opened) {
        o.window->clearContentComponent();
        o.editor.reset();
        o.window.reset();
        o.plugin.reset();
    }
}

// Runs under Xvfb, as a person meets the editor a host opens the first time (no settings stored):
// its resize grip drawn in its corner, and the corner dragged smaller resizes the editor, and the
// host's window with it. The editor had its size before its grip joined it, and a host's wrapper
// that gives it that same size back left the grip unplaced, drawn nowhere and the corner not
// draggable, until a zoom resized the editor (JUCE's VST3 host here; JUCE's LV2 wrapper in every
// LV2 host). Seen only where the screen holds the stored size (the test's second screen, 1920 x
// 1080); on a smaller one the room resizes the editor at once. The LV2's editor is left out here:
// in JUCE's own LV2 host its window stayed unpainted (black) in most runs, whatever its grip, while
// jalv shows it every time; EditorWindow.TheGripLiesInTheCornerFromTheFirstOpen holds the LV2
// wrapper's sequence without a display.
TEST_P(PluginHost, EditorOpensWithItsGripInItsCornerAndTheCornerDrags)
{
    if (GetParam().name == juce::String("LV2"))
        GTEST_SKIP() << "JUCE's LV2 host leaves the plug-in's window unpainted in most runs";
    const auto settings = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("Orvell")
                              .getChildFile("QRN.settings");
    settings.deleteFile();
    juce::DocumentWindow window("host", juce::Colours::black, 0);
    auto plugin = instance();
    ASSERT_NE(plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    window.setContentNonOwned(editor.get(), true);
    window.setTopLeftPosition(0, 0);
    window.setVisible(true);
    runMessages(1000);

    // The grip's strokes in the corner's square, over the view bar's plain background (looked at
    // until the editor has painted, later on a loaded machine).
    const auto shown = editor->getScreenBounds();
    const int grip = 22;
    std::ptrdiff_t strokes = 0;
    runMessagesUntil([&] {
        const auto square = qrn_test::x::grab(shown.getRight() - grip, shown.getBottom() - grip, grip, grip);
        const auto background = square.empty() ? 0u : square.front();
        strokes = std::count_if(square.begin(), square.end(), [&](std::uint32_t p) { return p != background; });
        return strokes > 20;
    });
    EXPECT_GT(strokes, 20) << "no grip drawn in the corner of " << shown.toString();

    const juce::Point<int> by{-120, -90};
    qrn_test::x::drag(shown.getRight() - 6, shown.getBottom() - 6, shown.getRight() - 6 + by.x,
                      shown.getBottom() - 6 + by.y);
    runMessagesUntil([&] { return editor->getWidth() != shown.getWidth(); });
    runMessages(300);
    EXPECT_EQ(editor->getWidth(), shown.getWidth() + by.x) << "the corner's drag resized nothing";
    EXPECT_EQ(editor->getHeight(), shown.getHeight() + by.y);

    window.clearContentComponent();
    editor.reset();
    // The size dragged stays with this test.
    settings.deleteFile();
}

// What LV2 hosts read from the installed data beyond what JUCE's host shows: the output gain's
// unit, and which properties the host is offered to set and read.
TEST(Lv2Data, TheGainIsInDecibelsAndTheBypassIsLeftToTheHostsPort)
{
    const auto bundle = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".lv2/Quarnel.lv2");
    LilvWorld* world = lilv_world_new();
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
    lilv_world_load_bundle(world, bundleUri);
    const auto uri = [world](const char* text) { return lilv_new_uri(world, text); };
    LilvNode* plugin = uri("urn:orvell:quarnel");
    LilvNode* unit = uri("http://lv2plug.in/ns/extensions/units#unit");
    LilvNode* decibels = uri("http://lv2plug.in/ns/extensions/units#db");
    LilvNode* writable = uri("http://lv2plug.in/ns/ext/patch#writable");
    LilvNode* readable = uri("http://lv2plug.in/ns/ext/patch#readable");
    LilvNode* gain = uri("urn:orvell:quarnel:gain");
    LilvNode* bypass = uri("urn:orvell:quarnel:bypass");
    // The bundle's manifest names the data file; a host loads it when it turns to the plug-in.
    ASSERT_GT(lilv_world_load_resource(world, plugin), 0);

    EXPECT_TRUE(lilv_world_ask(world, gain, unit, decibels)) << "the output gain has no unit";
    EXPECT_TRUE(lilv_world_ask(world, plugin, writable, gain));
    EXPECT_TRUE(lilv_world_ask(world, plugin, readable, gain));
    EXPECT_FALSE(lilv_world_ask(world, plugin, writable, bypass)) << "a second Bypass control for hosts";
    EXPECT_FALSE(lilv_world_ask(world, plugin, readable, bypass));

    for (auto* node : {bundleUri, plugin, unit, decibels, writable, readable, gain, bypass}) lilv_node_free(node);
    lilv_world_free(world);
}

// Hosts sort their lists by the class the data gives (an equaliser, as the VST3's Fx|EQ says): the
// manifest, which hosts read when they scan, and the data file both class it.
TEST(Lv2Data, ThePluginIsClassedAsAnEqualiser)
{
    const auto bundle = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".lv2/Quarnel.lv2");
    for (const bool withData : {false, true}) {
        SCOPED_TRACE(withData ? "manifest and data file" : "manifest alone");
        LilvWorld* world = lilv_world_new();
        LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
        lilv_world_load_bundle(world, bundleUri);
        const auto uri = [world](const char* text) { return lilv_new_uri(world, text); };
        LilvNode* plugin = uri("urn:orvell:quarnel");
        LilvNode* type = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
        LilvNode* equaliser = uri("http://lv2plug.in/ns/lv2core#EQPlugin");
        LilvNode* generic = uri("http://lv2plug.in/ns/lv2core#Plugin");
        if (withData) {
            ASSERT_GT(lilv_world_load_resource(world, plugin), 0);
        }
        EXPECT_TRUE(lilv_world_ask(world, plugin, type, equaliser));
        EXPECT_TRUE(lilv_world_ask(world, plugin, type, generic)) << "hosts find plug-ins by lv2:Plugin";
        for (auto* node : {bundleUri, plugin, type, equaliser, generic}) lilv_node_free(node);
        lilv_world_free(world);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginHost,
                         ::testing::Values(Format{"VST3", ".vst3/Quarnel.vst3", "Contents/x86_64-linux/Quarnel.so"},
                                           Format{"LV2", ".lv2/Quarnel.lv2", "libQuarnel.so"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
