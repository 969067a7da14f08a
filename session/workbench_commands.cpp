// The workbench's setup gate and the edit commands that go through it: every change of the live
// memory's circuit is made on a copy of the setup and kept only when something besides the knob
// and switch positions changed.

#include "session/workbench.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "picture/renumber.h"

namespace qrn {

// The edit works on a copy, so a refused edit, or one that leaves the structure the same, costs
// nothing: neither the setup nor the undo history has been touched when none is returned. The
// commands below may therefore return true without checking whether they changed a value.
SetupChange Workbench::editSetup(const SetupEdit& edit)
{
    Setup copy = edited;
    if (!edit(*schematic, copy) || sameStructure(copy, edited))
        return SetupChange::none;
    // Recorded while edited still holds the old state, since this is what an undo brings back. The
    // snapshots go along because one history serves both.
    history().record(edited, snapshots);
    // Compared before the move, which overwrites the old setup and empties the copy.
    const bool circuitChanged = !sameCircuit(copy, edited);
    edited = std::move(copy);
    return circuitChanged ? SetupChange::circuit : SetupChange::designators;
}

SetupChange Workbench::setSourceLoad(double source, double load)
{
    return editSetup([source, load](const Schematic&, Setup& s) {
        // A field that is not a number keeps what it holds; a negative infinite load is simply
        // below the smallest load.
        if (!std::isnan(source))
            s.source = std::clamp(source, 0.0, 10000.0);
        // Infinity passes through as no load, while 0 or -5 becomes kMinLoadResistance. The source
        // has no such case: an infinite one is clamped to 10000.
        if (!std::isnan(load)) {
            const bool none = load == std::numeric_limits<double>::infinity();
            s.load = none || load > kMinLoadResistance ? load : kMinLoadResistance;
        }
        return true;
    });
}

SetupChange Workbench::toggleWire(int wire)
{
    return editSetup([wire](const Schematic& d, Setup& s) { return qrn::toggleWire(d, s, wire); });
}

SetupChange Workbench::togglePosition(int switchSlot, int position, int& status)
{
    status = kToggleInvalid;
    // The reference capture holds because editSetup runs the edit before it returns. The caller
    // needs status as well, since none alone does not tell why a toggle was refused.
    return editSetup([&status, switchSlot, position](const Schematic& d, Setup& s) {
        status = qrn::togglePosition(d, s, switchSlot, position);
        return status == kToggleDone;
    });
}

SetupChange Workbench::setComponent(int component, double value, Taper taper, double dcr)
{
    return editSetup(
        [=](const Schematic& d, Setup& s) { return qrn::setComponent(d, s, component, value, taper, dcr); });
}

SetupChange Workbench::resetComponent(int component)
{
    return editSetup([component](const Schematic& d, Setup& s) {
        qrn::resetComponent(d, s, component);
        return true;
    });
}

SetupChange Workbench::resetCircuit()
{
    return editSetup([](const Schematic& d, Setup& s) {
        qrn::resetCircuit(d, s);
        return true;
    });
}

SetupChange Workbench::setSeriesMode(bool on)
{
    return editSetup([on](const Schematic&, Setup& s) {
        s.seriesMode = on;
        return true;
    });
}

SetupChange Workbench::adoptSeriesValues()
{
    const SeriesSet chosen = chosenSeries;
    return editSetup([chosen](const Schematic& d, Setup& s) { return qrn::adoptSeriesValues(d, s, chosen); });
}

SetupChange Workbench::renumber()
{
    return editSetup([](const Schematic& d, Setup& s) { return qrn::renumber(d, s); });
}

SetupChange Workbench::setLinked(int link, bool on)
{
    // Checked here because the edit below accepts unconditionally and hands the index straight to
    // setLink.
    if (link < 0 || link >= int(schematic->links.size()))
        return SetupChange::none;
    return editSetup([link, on](const Schematic& d, Setup& s) {
        setLink(d, s, link, on);
        return true;
    });
}

// The chosen series are not part of the setup, so this bypasses editSetup and leaves no undo step.
// Component values follow only through adoptSeriesValues.
bool Workbench::setSeries(const SeriesSet& chosen)
{
    const bool changed = chosen.resistors != chosenSeries.resistors || chosen.capacitors != chosenSeries.capacitors ||
                         chosen.inductors != chosenSeries.inductors || chosen.pots != chosenSeries.pots;
    if (changed)
        chosenSeries = chosen;
    return changed;
}

}  // namespace qrn
