// The processor's edit commands: every change of the current memory's circuit goes through
// editStructure, which edits a copy of the setup under the state lock and commits it only when
// something besides the knob and switch positions changed. The lock is released before the edit
// counter moves and before a structure is built or a host parameter set.

#include "plugin/processor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "picture/renumber.h"

void QuarnelProcessor::setParameterInGesture(const juce::String& id, double value)
{
    auto* parameter = parameters.getParameter(id);
    // A value that is not a number has no place in the host's automation; the range clamps the rest.
    if (parameter == nullptr || std::isnan(value))
        return;
    const float normalised = parameter->convertTo0to1(float(value));
    if (std::abs(double(normalised) - double(parameter->getValue())) < 1e-7)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();
}

void QuarnelProcessor::editStructure(const SetupEdit& edit)
{
    bool committed = false;
    bool circuitChanged = false;
    {
        const juce::ScopedLock lock(stateLock);
        qrn::Setup copy = setup;
        if (edit(*schematic, copy) && !qrn::sameStructure(copy, setup)) {
            histories[schematic->id][std::size_t(memorySlot)].record(setup, snapshots);
            circuitChanged = !qrn::sameCircuit(copy, setup);
            setup = std::move(copy);
            committed = true;
        }
    }
    if (!committed)
        return;

    const int before = editCounter.fetch_add(1);
    if (circuitChanged) {
        rebuild();
        return;
    }
    // Only designators changed: the running structure stays right, so it counts as built for the
    // new count. Only when it was built for the count before this commit, though: a change still
    // waiting for its build (one committed without a rebuild of its own) keeps the timer's rebuild.
    int expected = before;
    builtCounter.compare_exchange_strong(expected, before + 1);
}

void QuarnelProcessor::setSourceLoad(double source, double load)
{
    editStructure([source, load](const qrn::Schematic&, qrn::Setup& s) {
        // A field that is not a number keeps what it holds; a negative infinite load is simply
        // below the smallest load.
        if (!std::isnan(source))
            s.source = std::clamp(source, 0.0, 10000.0);
        if (!std::isnan(load)) {
            const bool none = load == std::numeric_limits<double>::infinity();
            s.load = none || load > qrn::kMinLoadResistance ? load : qrn::kMinLoadResistance;
        }
        return true;
    });
}

void QuarnelProcessor::toggleWire(int wire)
{
    editStructure([wire](const qrn::Schematic& d, qrn::Setup& s) { return qrn::toggleWire(d, s, wire); });
}

int QuarnelProcessor::togglePosition(int switchSlot, int position)
{
    int status = qrn::kToggleInvalid;
    editStructure([&status, switchSlot, position](const qrn::Schematic& d, qrn::Setup& s) {
        status = qrn::togglePosition(d, s, switchSlot, position);
        return status == qrn::kToggleDone;
    });
    return status;
}

void QuarnelProcessor::setComponent(int component, double value, qrn::Taper taper, double dcr)
{
    editStructure(
        [=](const qrn::Schematic& d, qrn::Setup& s) { return qrn::setComponent(d, s, component, value, taper, dcr); });
}

void QuarnelProcessor::resetComponent(int component)
{
    editStructure([component](const qrn::Schematic& d, qrn::Setup& s) {
        qrn::resetComponent(d, s, component);
        return true;
    });
}

void QuarnelProcessor::resetCircuit()
{
    editStructure([](const qrn::Schematic& d, qrn::Setup& s) {
        qrn::resetCircuit(d, s);
        return true;
    });
}

void QuarnelProcessor::setSeriesMode(bool on)
{
    editStructure([on](const qrn::Schematic&, qrn::Setup& s) {
        s.seriesMode = on;
        return true;
    });
}

void QuarnelProcessor::adoptSeriesValues()
{
    qrn::SeriesSet chosen;
    {
        const juce::ScopedLock lock(stateLock);
        chosen = series;
    }
    editStructure([chosen](const qrn::Schematic& d, qrn::Setup& s) { return qrn::adoptSeriesValues(d, s, chosen); });
}

void QuarnelProcessor::renumber()
{
    editStructure([](const qrn::Schematic& d, qrn::Setup& s) { return qrn::renumber(d, s); });
}

void QuarnelProcessor::setLinked(int link, bool on)
{
    std::shared_ptr<const qrn::Schematic> description;
    {
        const juce::ScopedLock lock(stateLock);
        description = schematic;
    }
    if (link < 0 || link >= int(description->links.size()))
        return;

    editStructure([link, on](const qrn::Schematic& d, qrn::Setup& s) {
        qrn::setLink(d, s, link, on);
        return true;
    });
    if (!on)
        return;

    // The second switch takes the first one's position now, and the timer sees neither as moved,
    // so it does not undo this on its next tick.
    const int master = description->links[std::size_t(link)].slotA;
    const int slave = description->links[std::size_t(link)].slotB;
    if (master < 0 || master >= qrn::kSwitchSlots || slave < 0 || slave >= qrn::kSwitchSlots)
        return;
    const int position = switchParameter(master);
    setParameterInGesture(plugin::switchId(slave), double(position));
    lastSwitch[std::size_t(slave)].store(position);
    lastSwitch[std::size_t(master)].store(position);
}

void QuarnelProcessor::setSwitchPosition(int switchSlot, int position)
{
    if (switchSlot < 0 || switchSlot >= qrn::kSwitchSlots)
        return;
    setParameterInGesture(plugin::switchId(switchSlot), double(position));
    lastSwitch[std::size_t(switchSlot)].store(position);

    // The description and the setup are copied together, so that the link read belongs to it.
    std::shared_ptr<const qrn::Schematic> description;
    qrn::Setup copied;
    {
        const juce::ScopedLock lock(stateLock);
        description = schematic;
        copied = setup;
    }
    const int link = description->linkOfSwitch(switchSlot);
    if (link < 0 || link >= int(description->links.size()))
        return;
    const bool on = std::size_t(link) < copied.links.size() ? bool(copied.links[std::size_t(link)])
                                                            : description->links[std::size_t(link)].linked;
    if (!on)
        return;
    const auto& pair = description->links[std::size_t(link)];
    const int partner = pair.slotA == switchSlot ? pair.slotB : pair.slotA;
    if (partner < 0 || partner >= qrn::kSwitchSlots)
        return;
    setParameterInGesture(plugin::switchId(partner), double(position));
    lastSwitch[std::size_t(partner)].store(position);
}

void QuarnelProcessor::setSeries(const qrn::SeriesSet& chosen)
{
    bool changed = false;
    {
        const juce::ScopedLock lock(stateLock);
        changed = chosen.resistors != series.resistors || chosen.capacitors != series.capacitors ||
                  chosen.inductors != series.inductors || chosen.pots != series.pots;
        if (changed)
            series = chosen;
    }
    if (!changed)
        return;
    ++editCounter;
    rebuild();
}
