#pragma once

// What the processor tests share: a headless JUCE with a home folder of its own (see
// tests/ui/headless.h), a small bench circuit that shows each naming and linking rule, and a
// processor made from it.

#include "tests/ui/headless.h"

#include <memory>
#include <string>

#include "core/description_reader.h"
#include "plugin/processor.h"

namespace qrn_test {

// Two RC stages with switched capacitors (FREQ aigu, linked, three positions each), four pots
// at the output or between the stages: LEVEL aigu, FREQ élevé, one with a host name, one
// without a section.
inline const char* const kBenchJson = R"({
  "format": 1,
  "points": [
    {"id": "in"}, {"id": "out"}, {"id": "gnd", "ground": true}, {"id": "a"}, {"id": "b"},
    {"id": "p1"}, {"id": "p2"}, {"id": "p3"}, {"id": "q1"}, {"id": "q2"}, {"id": "q3"}
  ],
  "schematic": {"id": "banc", "name": "Banc", "version": "1", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 10000},
    {"id": "C1", "type": "capacitor", "pins": ["p1", "gnd"], "value": 1e-8},
    {"id": "C2", "type": "capacitor", "pins": ["p2", "gnd"], "value": 2.2e-8},
    {"id": "C3", "type": "capacitor", "pins": ["p3", "gnd"], "value": 4.7e-8},
    {"id": "K1", "type": "switch", "common": "a", "positions": ["p1", "p2", "p3"]},
    {"id": "R2", "type": "resistor", "pins": ["a", "b"], "value": 10000},
    {"id": "C4", "type": "capacitor", "pins": ["q1", "gnd"], "value": 1e-8},
    {"id": "C5", "type": "capacitor", "pins": ["q2", "gnd"], "value": 2.2e-8},
    {"id": "C6", "type": "capacitor", "pins": ["q3", "gnd"], "value": 4.7e-8},
    {"id": "K2", "type": "switch", "common": "b", "positions": ["q1", "q2", "q3"]},
    {"id": "P1", "type": "pot", "pins": ["b", "out", "gnd"], "value": 100000},
    {"id": "P2", "type": "pot", "pins": ["a", "b", "gnd"], "value": 100000},
    {"id": "P3", "type": "pot", "pins": ["b", "out", "gnd"], "value": 1000000},
    {"id": "P4", "type": "pot", "pins": ["b", "out", "gnd"], "value": 1000000}
  ],
  "controls": [
    {"parameter": "knob1", "label": "LEVEL", "section": "Aigu", "role": "level", "elements": ["P1"], "default": 0.7},
    {"parameter": "switch1", "label": "FREQ", "section": "Aigu", "elements": ["K1"], "default": 2},
    {"parameter": "switch2", "label": "FREQ", "section": "Aigu", "elements": ["K2"], "default": 2},
    {"parameter": "knob2", "label": "FREQ", "section": "Élevé", "role": "frequency", "elements": ["P2"], "default": 0.5},
    {"parameter": "knob3", "label": "FIN", "section": "Élevé", "hostName": "Réglage fin", "elements": ["P3"], "default": 0.25},
    {"parameter": "knob4", "label": "TRIM", "elements": ["P4"], "default": 1}
  ],
  "links": [{"switches": ["switch1", "switch2"], "initial": "linked"}]
})";

inline std::shared_ptr<const qrn::Schematic> bench()
{
    static const auto description = [] {
        auto read = qrn::loadSchematic(kBenchJson);
        if (!read.ok)
            ADD_FAILURE() << "bench circuit refused: " << read.error;
        return std::make_shared<const qrn::Schematic>(std::move(read.schematic));
    }();
    return description;
}

// Made as the plug-in's entry makes one: from the settings in the test's home.
inline std::unique_ptr<QuarnelProcessor> benchProcessor()
{
    return std::make_unique<QuarnelProcessor>(qrn::DescriptionList{bench()}, plugin::takeStartSettings());
}

// Counts what a processor tells its host of itself while listened to: new parameter names, a new
// latency.
struct HostNotices : juce::AudioProcessorListener {
    QuarnelProcessor& p;
    int names = 0, latencies = 0;

    explicit HostNotices(QuarnelProcessor& processor) : p(processor) { p.addListener(this); }
    ~HostNotices() override { p.removeListener(this); }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        names += details.parameterInfoChanged ? 1 : 0;
        latencies += details.latencyChanged ? 1 : 0;
    }
};

// Sets a host parameter to a plain value (not normalised), as a host would.
inline void setParameter(QuarnelProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.hostParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Plays silent blocks of the buffer's length until the audio thread has taken the structure
// waiting in the engine's incoming slot, if any, and the crossfade to it has ended: a structure
// handed over while a crossfade runs waits for its end, so one block may not take it. Gives up
// after a hundred blocks (full retire slots hold a structure back until a tick collects them).
inline void playUntilTaken(QuarnelProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (int i = 0; i < 100; ++i) {
        buffer.clear();
        p.processBlock(buffer, midi);
        const auto engine = p.view().engine().view();
        if (engine.incoming() == nullptr && !engine.crossfading())
            return;
    }
}

// Plays two blocks of constant levels (left, right) through the processor, bypassed from the
// start, so that its output, and what the audio thread meters of it, is exactly the input
// delayed: a level of 1 lights the clip flag.
inline void playBypassed(QuarnelProcessor& p, float left, float right)
{
    setParameter(p, "bypass", 1.0f);
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b) {
        juce::FloatVectorOperations::fill(buffer.getWritePointer(0), left, 512);
        juce::FloatVectorOperations::fill(buffer.getWritePointer(1), right, 512);
        p.processBlock(buffer, midi);
    }
}

}  // namespace qrn_test

namespace qrn_test {

// A processor as the factory makes it: the seven built-in descriptions, the kit current.
inline std::unique_ptr<QuarnelProcessor> kitProcessor()
{
    return std::make_unique<QuarnelProcessor>(plugin::builtInDescriptions(), plugin::takeStartSettings());
}

// What the processor gives a host that saves it, and a host's restore of a block.
inline juce::MemoryBlock save(QuarnelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

inline void restore(QuarnelProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), int(block.getSize()));
}

}  // namespace qrn_test
