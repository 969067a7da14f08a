// Restoring a host state whose session holds many snapshots. The session text sits in one XML
// attribute with every quote escaped; the framework's XML reader appends such a text piece by
// piece, copying what it has read at every entity, so its time grows with the square of the
// session's size. Side by side in one run, for 1,000, 5,000 and 20,000 snapshots (the old path up
// to 10,000):
//   FrameworkXmlReading  the state read with the framework's binary-state reader (the old path);
//   StateXmlReading      the same bytes read with the plug-in's own state reader;
//   ProcessorRestore     the whole restore of the processor on the new path (wrapper, XML,
//                        parameter tree, session JSON, circuit change and structure build).
// Target: the whole restore of 20,000 snapshots well under a second.
//
// Then hostile states of 1 MB in the worst shapes found (HostileRestore: the processor's
// setStateInformation and getStateInformation, as a host calls them), with the heap's peak growth
// over one restore and save (peakMB) and the size saved (savedBytes). The framework's reading took
// 2 s for 160 KB of empty elements and 43 s for 1 MB of distinct attributes, and allocated whatever
// a base64 attribute claimed. Target: each well under a second, a few tens of MB at most.

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugin/processor.h"
#include "plugin/state_xml.h"
#include "tests/plugin/heap_peak.h"

namespace {

// The processor's timer and parameter tree want the framework's message loop set up.
void initialiseOnce() { static juce::ScopedJuceInitialiser_GUI initialiser; }

// The state of an instance of the kit whose live memory holds `snapshots` snapshots, as the
// processor saves it.
const juce::MemoryBlock& stateWith(int snapshots)
{
    static std::map<int, juce::MemoryBlock> made;
    auto& block = made[snapshots];
    if (block.getSize() == 0) {
        initialiseOnce();
        QuarnelProcessor p(plugin::builtInDescriptions());
        const qrn::StoredSetting one = qrn::captureSetting(p.captureMontage(), "Réglage \"de\" voix");
        p.editStored([&](std::vector<qrn::StoredSetting>& list) {
            list.assign(std::size_t(snapshots), one);
            return true;
        });
        p.getStateInformation(block);
    }
    return block;
}

void FrameworkXmlReading(benchmark::State& state)
{
    const auto& block = stateWith(int(state.range(0)));
    for (auto _ : state) {
        const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
        benchmark::DoNotOptimize(xml->getStringAttribute("session").length());
    }
    state.counters["stateBytes"] = double(block.getSize());
}

void StateXmlReading(benchmark::State& state)
{
    const auto& block = stateWith(int(state.range(0)));
    for (auto _ : state) {
        const auto record = plugin::readStateRecord(block.getData(), int(block.getSize()));
        benchmark::DoNotOptimize(record->texts.session.size());
    }
    state.counters["stateBytes"] = double(block.getSize());
}

void ProcessorRestore(benchmark::State& state)
{
    const auto& block = stateWith(int(state.range(0)));
    QuarnelProcessor p(plugin::builtInDescriptions());
    for (auto _ : state) {
        p.setStateInformation(block.getData(), int(block.getSize()));
        benchmark::DoNotOptimize(p.storedSettings().size());
    }
    if (p.storedSettings().size() != std::size_t(state.range(0)))
        state.SkipWithError("the snapshots did not come back");
}

// The hostile shapes, each about 1 MB of XML in the framework's binary wrapper.
juce::MemoryBlock wrapped(const std::string& text)
{
    juce::MemoryBlock block;
    const std::uint32_t header[2] = {juce::ByteOrder::swapIfBigEndian(std::uint32_t(0x21324356)),
                                     juce::ByteOrder::swapIfBigEndian(std::uint32_t(text.size()))};
    block.append(header, sizeof header);
    block.append(text.data(), text.size());
    block.append("", 1);
    return block;
}

std::string filled(const std::string& open, const std::string& piece, const std::string& close)
{
    constexpr std::size_t kBytes = std::size_t(1) << 20;
    std::string text = open;
    while (text.size() + piece.size() + close.size() <= kBytes) text += piece;
    return text + close;
}

std::string distinctAttributes(const std::string& open, const std::string& close)
{
    constexpr std::size_t kBytes = std::size_t(1) << 20;
    std::string text = open;
    for (int i = 0; text.size() + close.size() + 16 <= kBytes; ++i) text += " a" + std::to_string(i) + "=\"\"";
    return text + close;
}

const std::vector<std::pair<const char*, std::string>>& hostileShapes()
{
    static const std::vector<std::pair<const char*, std::string>> shapes = {
        {"base64 attributes of 2 GB",
         R"(<Quarnel base64:a="2147483647." base64:b="2147483647."><PARAM id="gain" base64:value="2000000000."/></Quarnel>)"},
        {"empty elements", filled("<Quarnel>", "<a/>", "</Quarnel>")},
        {"parameter elements", filled("<Quarnel>", R"(<PARAM id="knob1" value="0.5"/>)", "</Quarnel>")},
        {"distinct attributes on the root", distinctAttributes("<Quarnel", "/>")},
        {"distinct attributes on a parameter",
         distinctAttributes(R"(<Quarnel><PARAM id="knob1" value="0.5")", "/></Quarnel>")},
        {"nested elements",
         [] {
             const std::size_t levels = (std::size_t(1) << 20) / 7;
             std::string text = "<Quarnel>";
             for (std::size_t i = 0; i < levels; ++i) text += "<a>";
             for (std::size_t i = 0; i < levels; ++i) text += "</a>";
             return text + "</Quarnel>";
         }()},
        {"references in the session", filled(R"(<Quarnel schematic="quarnelkit" session=")", "&quot;", "\"/>")},
        {"text", filled("<Quarnel>", "&lt;x&#x1F600;", "</Quarnel>")},
    };
    return shapes;
}

void HostileRestore(benchmark::State& state)
{
    initialiseOnce();
    const auto& [name, text] = hostileShapes()[std::size_t(state.range(0))];
    state.SetLabel(name);
    const juce::MemoryBlock block = wrapped(text);
    QuarnelProcessor p(plugin::builtInDescriptions());
    juce::MemoryBlock saved;
    for (auto _ : state) {
        p.setStateInformation(block.getData(), int(block.getSize()));
        p.getStateInformation(saved);
        benchmark::DoNotOptimize(saved.getSize());
    }
    std::int64_t growth = 0;
    {
        const qrn_test::HeapPeak peak(std::int64_t(1) << 30);
        p.setStateInformation(block.getData(), int(block.getSize()));
        p.getStateInformation(saved);
        growth = peak.growth();
    }
    state.counters["stateBytes"] = double(block.getSize());
    state.counters["peakMB"] = double(growth) / double(1 << 20);
    state.counters["savedBytes"] = double(saved.getSize());
}

// The old path grows with the square of the size: at 10,000 snapshots it takes tens of seconds
// (one iteration); at 20,000 it takes minutes, so it stops at 10,000.
BENCHMARK(FrameworkXmlReading)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameworkXmlReading)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StateXmlReading)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessorRestore)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(HostileRestore)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
