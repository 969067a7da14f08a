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

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>

#include "plugin/processor.h"
#include "plugin/state_xml.h"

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
        const auto xml = plugin::readStateXml(block.getData(), int(block.getSize()));
        benchmark::DoNotOptimize(plugin::stateTexts(*xml).session.size());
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

// The old path grows with the square of the size: at 10,000 snapshots it takes tens of seconds
// (one iteration); at 20,000 it takes minutes, so it stops at 10,000.
BENCHMARK(FrameworkXmlReading)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameworkXmlReading)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StateXmlReading)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessorRestore)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
