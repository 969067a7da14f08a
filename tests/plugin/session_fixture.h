#pragma once

// What the command and session tests share: a prepared processor over the seven built-in circuits
// whose first structure the audio thread has already taken, so that a structure waiting in the
// engine's incoming slot shows that a command built one; and a listener that counts the change
// gestures and value changes the host would see, per parameter id.

#include "tests/plugin/processor_fixture.h"

#include <map>

#include "sim/structure.h"

namespace qrn_test {

struct Prepared {
    std::unique_ptr<QuarnelProcessor> p;
    juce::AudioBuffer<float> buffer{2, 64};
    juce::MidiBuffer midi;

    explicit Prepared(std::unique_ptr<QuarnelProcessor> processor = kitProcessor()) : p(std::move(processor))
    {
        p->prepareToPlay(48000.0, 64);
        block();
    }
    // Blocks until the audio thread has taken whatever structure waits and faded it in.
    void block() { playUntilTaken(*p, buffer, midi); }
    // True when a structure was handed over since the last block; the block takes it.
    bool built()
    {
        const bool waiting = p->view().engine().view().incoming() != nullptr;
        block();
        return waiting;
    }
    // The structure waiting in the incoming slot (left there for inspection), or null.
    const qrn::Structure* waiting() const { return p->view().engine().view().incoming(); }
    int counter() const { return p->editCount(); }
    float parameter(const juce::String& id) const
    {
        auto* parameter = p->hostParameter(id);
        return parameter->convertFrom0to1(parameter->getValue());
    }
};

// Counts, per parameter id, the change gestures (begin and end) and the value changes the host
// is told of.
struct HostListener : juce::AudioProcessorListener {
    QuarnelProcessor& p;
    std::map<juce::String, int> begins, ends, changes;

    explicit HostListener(QuarnelProcessor& processor) : p(processor) { p.addListener(this); }
    ~HostListener() override { p.removeListener(this); }

    juce::String idOf(int index) const
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*>(p.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String(index);
    }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { ++changes[idOf(index)]; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { ++begins[idOf(index)]; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ++ends[idOf(index)]; }
    void clear()
    {
        begins.clear();
        ends.clear();
        changes.clear();
    }
};

// The structure the processor should hand over for a setup: built from it as heard with the
// parameters' positions.
inline std::unique_ptr<qrn::Structure> expectedStructure(const QuarnelProcessor& p, const qrn::Setup& circuit)
{
    qrn::Setup heard = p.setupWithParameters();
    qrn::copyStructure(circuit, heard);
    const auto description = p.currentDescription();
    return qrn::buildStructure(*description, qrn::heardSetup(*description, heard, p.currentSeries()));
}

// Two structures of one circuit model the same network.
inline bool sameNetwork(const qrn::Structure& a, const qrn::Structure& b)
{
    if (a.conductance != b.conductance || a.reactiveElements.size() != b.reactiveElements.size())
        return false;
    for (std::size_t i = 0; i < a.reactiveElements.size(); ++i) {
        if (a.reactiveElements[i].value != b.reactiveElements[i].value)
            return false;
    }
    if (a.variableResistors.size() != b.variableResistors.size())
        return false;
    for (std::size_t i = 0; i < a.variableResistors.size(); ++i) {
        if (a.variableResistors[i].fixedOhms != b.variableResistors[i].fixedOhms)
            return false;
    }
    return a.switchPositions == b.switchPositions;
}

}  // namespace qrn_test
