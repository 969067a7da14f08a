// The processor's doors to the workbench's edit commands: each takes the state lock for the
// workbench's call only; the edit counter moves, a structure is built and host parameters are set
// once the lock is released.

#include "plugin/processor.h"

#include <cmath>

void QuarnelProcessor::setParameterInGesture(const juce::String& id, double value)
{
    auto* parameter = parameters.getParameter(id);
    // A value that is not a number has no place in the host's automation; the range clamps the rest.
    if (parameter == nullptr || std::isnan(value))
        return;
    const float normalised = parameter->convertTo0to1(float(value));
    if (plugin::holdsWithin(*parameter, normalised, plugin::kParameterTolerance))
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();
}

void QuarnelProcessor::setParameters(const qrn::ParameterWrites& writes)
{
    for (const qrn::ParameterWrite& w : writes) {
        switch (w.target) {
        case qrn::ParameterWrite::Target::knob: setParameterInGesture(plugin::knobId(w.slot), w.value); break;
        case qrn::ParameterWrite::Target::switchPosition:
            setParameterInGesture(plugin::switchId(w.slot), w.value);
            break;
        case qrn::ParameterWrite::Target::gain: setParameterInGesture(plugin::kGainId, w.value); break;
        }
    }
}

void QuarnelProcessor::finish(qrn::SetupChange change)
{
    if (change == qrn::SetupChange::none)
        return;
    const int before = editCounter.fetch_add(1);
    if (change == qrn::SetupChange::circuit) {
        rebuild();
        return;
    }
    // Only designators changed: the running structure stays right, so it counts as built for the
    // new count. Only when it was built for the count before this commit, though: a change still
    // waiting for its build (one committed without a rebuild of its own) keeps the timer's rebuild.
    int expected = before;
    builtCounter.compare_exchange_strong(expected, before + 1);
}

void QuarnelProcessor::command(const std::function<qrn::SetupChange(qrn::Workbench&)>& call)
{
    qrn::SetupChange change = qrn::SetupChange::none;
    {
        const juce::ScopedLock lock(stateLock);
        change = call(bench);
    }
    finish(change);
}

void QuarnelProcessor::editStructure(const SetupEdit& edit)
{
    command([&](qrn::Workbench& w) { return w.editSetup(edit); });
}

void QuarnelProcessor::setSourceLoad(double source, double load)
{
    command([=](qrn::Workbench& w) { return w.setSourceLoad(source, load); });
}

void QuarnelProcessor::toggleWire(int wire)
{
    command([=](qrn::Workbench& w) { return w.toggleWire(wire); });
}

int QuarnelProcessor::togglePosition(int switchSlot, int position)
{
    int status = qrn::kToggleInvalid;
    command([&](qrn::Workbench& w) { return w.togglePosition(switchSlot, position, status); });
    return status;
}

void QuarnelProcessor::setComponent(int component, double value, qrn::Taper taper, double dcr)
{
    command([=](qrn::Workbench& w) { return w.setComponent(component, value, taper, dcr); });
}

void QuarnelProcessor::resetComponent(int component)
{
    command([=](qrn::Workbench& w) { return w.resetComponent(component); });
}

void QuarnelProcessor::resetCircuit()
{
    command([](qrn::Workbench& w) { return w.resetCircuit(); });
}

void QuarnelProcessor::setSeriesMode(bool on)
{
    command([=](qrn::Workbench& w) { return w.setSeriesMode(on); });
}

void QuarnelProcessor::adoptSeriesValues()
{
    command([](qrn::Workbench& w) { return w.adoptSeriesValues(); });
}

void QuarnelProcessor::renumber()
{
    command([](qrn::Workbench& w) { return w.renumber(); });
}

// Seen by the timer, so that it takes none of them for a move of one switch of a linked pair.
void QuarnelProcessor::setSwitchesAsSeen(const qrn::ParameterWrites& writes)
{
    for (const qrn::ParameterWrite& w : writes) {
        setParameterInGesture(plugin::switchId(w.slot), w.value);
        lastSwitch[std::size_t(w.slot)].store(int(w.value));
    }
}

void QuarnelProcessor::setLinked(int link, bool on)
{
    const qrn::ParameterValues live = parameterValues();
    qrn::ParameterWrites writes;
    command([&](qrn::Workbench& w) {
        const qrn::SetupChange change = w.setLinked(link, on);
        writes = w.linkWrites(link, live.switches);
        return change;
    });
    setSwitchesAsSeen(writes);
}

void QuarnelProcessor::setSwitchPosition(int switchSlot, int position)
{
    qrn::ParameterWrites writes;
    {
        const juce::ScopedLock lock(stateLock);
        writes = bench.switchWrites(switchSlot, position);
    }
    setSwitchesAsSeen(writes);
}

void QuarnelProcessor::setSeries(const qrn::SeriesSet& chosen)
{
    bool changed = false;
    {
        const juce::ScopedLock lock(stateLock);
        changed = bench.setSeries(chosen);
    }
    if (!changed)
        return;
    ++editCounter;
    rebuild();
}
