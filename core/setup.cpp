/*
 * Answers questions about a circuit's edit state and applies the edits to it. Reads fall back to
 * the description, or to enabled for a position, where the state's optional lists are short; edits
 * first extend the lists they index. Switch questions go through decidingSlot, which sends a
 * linked follower to its leader, so position and disabled bits come from the same slot. Series
 * handling builds a snapped copy in heardSetup, which adoptSeriesValues reuses to make the
 * snapping permanent. sameStructure is how setComponent and adoptSeriesValues detect a change.
 */
#include "core/setup.h"

#include <algorithm>
#include <cmath>

#include "core/values.h"

namespace qrn {
namespace {

// Guards the indexing of the fixed arrays switches and disabled.
bool validSlot(int slot) { return slot >= 0 && slot < kSwitchSlots; }

// An index past the end reads as false, which is how a short list comes to mean enabled. The sign
// is tested before the cast, which would turn -1 into a huge index.
bool bitSet(const std::vector<bool>& bits, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < bits.size() && bits[index];
}

// The slot whose position and disabled bits decide this one: the leader for a linked follower.
int decidingSlot(const Schematic& schematic, const Setup& setup, int slot)
{
    // Only slotB of a set link is redirected, and by one step: the leader's own links are not
    // looked up in turn.
    const int link = schematic.linkOfSwitch(slot);
    if (link >= 0 && linkIsSet(schematic, setup, link) && schematic.links[link].slotB == slot)
        return schematic.links[link].slotA;
    return slot;
}

// Gives 0 for a slot without a control, so the callers' range checks reject every position there.
int positionCount(const Schematic& schematic, int slot)
{
    const int control = schematic.switchControl(slot);
    return control < 0 ? 0 : schematic.controls[control].positionCount;
}

// Grows only: existing bits stay, added positions are enabled, and a list longer than count is not
// cut.
void extendBits(std::vector<bool>& bits, int count)
{
    if (count > 0 && bits.size() < static_cast<std::size_t>(count))
        bits.resize(count, false);
}

void extendTapers(const Schematic& schematic, Setup& setup)
{
    for (std::size_t i = setup.tapers.size(); i < schematic.components.size(); ++i)
        setup.tapers.push_back(schematic.components[i].taper);
}

void extendLinks(const Schematic& schematic, Setup& setup)
{
    for (std::size_t i = setup.links.size(); i < schematic.links.size(); ++i)
        setup.links.push_back(schematic.links[i].linked);
}

// values, dcr and refs are written by index; a setup that lacks entries (built by hand or from an
// older saved state) gets the description's before anything is written past its end.
void extendPerComponent(const Schematic& schematic, Setup& setup)
{
    // Each list is extended from its own length, since the three may be short by different
    // amounts.
    const std::size_t n = schematic.components.size();
    for (std::size_t i = setup.values.size(); i < n; ++i) setup.values.push_back(schematic.components[i].value);
    for (std::size_t i = setup.dcr.size(); i < n; ++i) setup.dcr.push_back(schematic.components[i].dcr);
    for (std::size_t i = setup.refs.size(); i < n; ++i) setup.refs.push_back(schematic.components[i].ref);
}

bool validComponent(const Schematic& schematic, int component)
{
    return component >= 0 && static_cast<std::size_t>(component) < schematic.components.size();
}

// Infinity is handled first because inf - inf is NaN, which would make two open loads unequal.
// Below 1 the allowance is the absolute 1e-15, so 22e-9 and 22.1e-9, which are 1e-10 apart, still
// differ.
bool nearlyEqual(double x, double y)
{
    const bool xInf = std::isinf(x);
    const bool yInf = std::isinf(y);
    if (xInf || yInf)
        return xInf && yInf;
    return std::fabs(x - y) <= 1e-15 * std::max(1.0, std::fabs(x));
}

bool allClose(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!nearlyEqual(a[i], b[i]))
            return false;
    return true;
}

// Returned by reference for slots outside the array, so it must outlive the calls.
const std::vector<bool> kNoBits;

}  // namespace

Setup defaultSetup(const Schematic& schematic)
{
    Setup setup;
    for (const Component& c : schematic.components) {
        setup.values.push_back(c.value);
        setup.dcr.push_back(c.dcr);
        setup.tapers.push_back(c.taper);
        setup.refs.push_back(c.ref);
    }
    for (const Wire& w : schematic.wires) setup.openWires.push_back(w.initiallyOpen);
    // Slots that no control uses keep these values; the loop below overwrites the others.
    setup.knobs.fill(0.0);
    setup.switches.fill(1);
    for (const Control& control : schematic.controls) {
        if (control.slot < 0)
            continue;
        if (control.isSwitch) {
            if (control.slot >= kSwitchSlots)
                continue;
            const double d = control.defaultValue;
            // Casting NaN or a number beyond int is undefined, so those fall back to position 1. A
            // fraction is cut off, and the result is not limited to the switch's positions here;
            // effectivePosition does that on reading.
            setup.switches[control.slot] = std::isfinite(d) && std::fabs(d) < 1e9 ? static_cast<int>(d) : 1;
            // Without the max a negative count would convert to an enormous vector size.
            setup.disabled[control.slot].assign(std::max(0, control.positionCount), false);
        } else if (control.slot < kKnobSlots) {
            setup.knobs[control.slot] = control.defaultValue;
        }
    }
    for (const Schematic::Link& link : schematic.links) setup.links.push_back(link.linked);
    setup.source = 0.0;
    setup.load = 1e6;
    setup.seriesMode = false;
    return setup;
}

// The index must be valid, as it is not checked against the description. The reference points into
// the setup or the schematic and lasts no longer than the string it came from.
const std::string& refOf(const Schematic& schematic, const Setup& setup, int component)
{
    const Component& c = schematic.components[component];
    if (c.kind != Kind::Switch && static_cast<std::size_t>(component) < setup.refs.size() &&
        !setup.refs[component].empty())
        return setup.refs[component];
    return c.ref;
}

const std::vector<bool>& effectiveDisabled(const Schematic& schematic, const Setup& setup, int switchSlot)
{
    if (!validSlot(switchSlot))
        return kNoBits;
    const int slot = decidingSlot(schematic, setup, switchSlot);
    // Checked again because the leader's slot number comes from the description, not from the
    // caller.
    return validSlot(slot) ? setup.disabled[slot] : kNoBits;
}

int effectivePosition(const Schematic& schematic, const Setup& setup, int switchSlot)
{
    if (!validSlot(switchSlot))
        return 0;
    const int slot = decidingSlot(schematic, setup, switchSlot);
    if (!validSlot(slot) || schematic.switchControl(slot) < 0)
        return 0;
    const int n = positionCount(schematic, slot);
    const std::vector<bool>& bits = setup.disabled[slot];
    // With a count of 0 this order of min and max gives 0, which the next test returns as no
    // position; std::clamp would have crossed bounds in that case.
    const int p = std::min(std::max(setup.switches[slot], 1), n);
    if (!bitSet(bits, p - 1))
        return p;
    // Searches outwards, lower side first. With five positions, 4 stored and 4 disabled, the
    // answer is 3; with 3 disabled as well it is 5. No position is farther away than n - 1, so the
    // loop reaches them all.
    for (int d = 1; d < n; ++d) {
        if (p - d >= 1 && !bitSet(bits, p - d - 1))
            return p - d;
        if (p + d <= n && !bitSet(bits, p + d - 1))
            return p + d;
    }
    // Reached when every position is disabled: the clamped position stands.
    return p;
}

bool isLastActive(const Schematic& schematic, const Setup& setup, int switchSlot, int position)
{
    const int n = positionCount(schematic, switchSlot);
    if (position < 1 || position > n)
        return false;
    const std::vector<bool>& bits = effectiveDisabled(schematic, setup, switchSlot);
    // A disabled position is not the last active one, so togglePosition does not refuse to enable
    // it. With positions 1 and 3 of three disabled, the answer is true for 2 and false for 1.
    if (bitSet(bits, position - 1))
        return false;
    int enabled = 0;
    for (int p = 1; p <= n; ++p)
        if (!bitSet(bits, p - 1))
            ++enabled;
    return enabled == 1;
}

// A setup saved before a link existed has no entry for it: the link then has its default state,
// the same state setLink writes when it extends the list, so editing one link never flips another.
bool linkIsSet(const Schematic& schematic, const Setup& setup, int link)
{
    if (link < 0 || static_cast<std::size_t>(link) >= schematic.links.size())
        return false;
    if (static_cast<std::size_t>(link) < setup.links.size())
        return setup.links[link];
    return schematic.links[link].linked;
}

bool wireOpen(const Schematic& schematic, const Setup& setup, int wire)
{
    if (wire < 0 || static_cast<std::size_t>(wire) >= schematic.wires.size())
        return false;
    if (static_cast<std::size_t>(wire) < setup.openWires.size())
        return setup.openWires[wire];
    return schematic.wires[wire].initiallyOpen;
}

bool toggleWire(const Schematic& schematic, Setup& setup, int wire)
{
    if (wire < 0 || static_cast<std::size_t>(wire) >= schematic.wires.size() || !schematic.wires[wire].openable)
        return false;
    // The missing entries must hold the initial states before the flip: a wire that starts open
    // and has no entry yet is added as open, then closed by the toggle.
    for (std::size_t i = setup.openWires.size(); i < schematic.wires.size(); ++i)
        setup.openWires.push_back(schematic.wires[i].initiallyOpen);
    setup.openWires[wire] = !setup.openWires[wire];
    return true;
}

int togglePosition(const Schematic& schematic, Setup& setup, int switchSlot, int position)
{
    if (!validSlot(switchSlot) || schematic.switchControl(switchSlot) < 0)
        return kToggleInvalid;
    const int n = positionCount(schematic, switchSlot);
    if (n <= 0 || position < 1 || position > n)
        return kToggleInvalid;
    // Must precede the writes below: it is what keeps a switch from losing its last enabled
    // position.
    if (isLastActive(schematic, setup, switchSlot, position))
        return kToggleRefused;

    // The partner is looked for in both directions, unlike in decidingSlot, so toggling the leader
    // or the follower updates both lists.
    int partner = -1;
    const int link = schematic.linkOfSwitch(switchSlot);
    if (link >= 0 && linkIsSet(schematic, setup, link)) {
        const Schematic::Link& l = schematic.links[link];
        partner = l.slotA == switchSlot ? l.slotB : l.slotA;
        if (partner == switchSlot || !validSlot(partner))
            partner = -1;
    }

    // The new state is worked out once, from the bits in force, before either list is written.
    // Both switches then receive that same state instead of each flipping its own, so a follower
    // whose stored bit had drifted agrees with its leader again.
    const bool disable = !bitSet(effectiveDisabled(schematic, setup, switchSlot), position - 1);
    std::vector<bool>& own = setup.disabled[switchSlot];
    extendBits(own, n);
    own[position - 1] = disable;
    if (partner >= 0) {
        const int partnerCount = positionCount(schematic, partner);
        std::vector<bool>& theirs = setup.disabled[partner];
        extendBits(theirs, partnerCount);
        // The partner may have fewer positions; a position it lacks is changed on this switch
        // alone, which also keeps the write inside its list.
        if (position <= partnerCount)
            theirs[position - 1] = disable;
    }
    return kToggleDone;
}

void setLink(const Schematic& schematic, Setup& setup, int link, bool on)
{
    if (link < 0 || static_cast<std::size_t>(link) >= schematic.links.size())
        return;
    // Fills in the other links' defaults and makes the index valid for the write that follows.
    extendLinks(schematic, setup);
    setup.links[link] = on;
    if (!on)
        return;
    const Schematic::Link& l = schematic.links[link];
    if (!validSlot(l.slotA) || !validSlot(l.slotB))
        return;
    // The follower's stored position is not overwritten, so it counts again once the link is
    // removed.
    if (l.slotA != l.slotB)
        setup.disabled[l.slotB] = setup.disabled[l.slotA];
    // The leader's list may be shorter than the follower's position count; the positions it does
    // not cover become enabled.
    extendBits(setup.disabled[l.slotB], positionCount(schematic, l.slotB));
}

bool setComponent(const Schematic& schematic, Setup& setup, int component, double value, Taper taper, double dcr)
{
    if (!validComponent(schematic, component))
        return false;
    const Component& c = schematic.components[component];
    if (c.kind == Kind::Switch || !(value > 0.0) || !std::isfinite(value))
        return false;
    // Copied before the lists are extended, so filling in missing entries also counts as a change
    // in the final comparison.
    const Setup before = setup;
    extendTapers(schematic, setup);
    extendPerComponent(schematic, setup);
    setup.values[component] = value;
    // A winding resistance given for another kind, or a taper given for anything but a pot, is
    // ignored without making the call fail.
    if (c.kind == Kind::Inductor && dcr >= 0.0 && std::isfinite(dcr))
        setup.dcr[component] = dcr;
    if (c.kind == Kind::Pot)
        setup.tapers[component] = taper;
    return !sameStructure(before, setup);
}

void resetComponent(const Schematic& schematic, Setup& setup, int component)
{
    if (!validComponent(schematic, component))
        return;
    // The extensions come first because the writes below index lists that may be shorter than the
    // description's. The designator is not reset.
    extendTapers(schematic, setup);
    extendPerComponent(schematic, setup);
    const Component& c = schematic.components[component];
    setup.values[component] = c.value;
    setup.dcr[component] = c.dcr;
    setup.tapers[component] = c.taper;
}

void resetCircuit(const Schematic& schematic, Setup& setup)
{
    // Source and load are carried over into the defaults, while knobs and switches survive because
    // copyStructure skips them. Designators do return to the description's.
    Setup defaults = defaultSetup(schematic);
    defaults.source = setup.source;
    defaults.load = setup.load;
    copyStructure(defaults, setup);
}

void copyStructure(const Setup& from, Setup& to)
{
    if (&from == &to)
        return;
    // Copied field by field, so a field added to Setup must be listed here, and weighed for
    // sameCircuit, or it is silently left behind.
    to.values = from.values;
    to.dcr = from.dcr;
    to.tapers = from.tapers;
    to.openWires = from.openWires;
    to.disabled = from.disabled;
    to.links = from.links;
    to.source = from.source;
    to.load = from.load;
    to.seriesMode = from.seriesMode;
    to.refs = from.refs;
}

Setup heardSetup(const Schematic& schematic, const Setup& setup, const SeriesSet& series)
{
    Setup heard = setup;
    if (!heard.seriesMode)
        return heard;
    // Bounded by the shorter list, so a setup with missing values is handled without being
    // extended.
    const std::size_t n = std::min(heard.values.size(), schematic.components.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Kind kind = schematic.components[i].kind;
        if (kind == Kind::Switch)
            continue;
        // A 5000 ohm resistor is heard as 5100 in E24 when that lies within the limits; if it does
        // not, the value passes through as it is.
        heard.values[i] = nearestInSeries(heard.values[i], seriesOf(series, kind), limitsFor(kind));
    }
    return heard;
}

bool anyOutOfSeries(const Schematic& schematic, const Setup& setup, const SeriesSet& series)
{
    const std::size_t n = std::min(setup.values.size(), schematic.components.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Kind kind = schematic.components[i].kind;
        if (kind == Kind::Switch)
            continue;
        // Can stay true after adoptSeriesValues, which leaves a value alone when its nearest entry
        // lies outside the limits.
        if (!inSeries(setup.values[i], seriesOf(series, kind)))
            return true;
    }
    return false;
}

bool adoptSeriesValues(const Schematic& schematic, Setup& setup, const SeriesSet& series)
{
    Setup snapped = setup;
    // heardSetup snaps only in series mode, so the mode is forced on for the call. It is restored
    // before the comparison, which would otherwise report a change for the mode alone.
    snapped.seriesMode = true;
    snapped = heardSetup(schematic, snapped, series);
    snapped.seriesMode = setup.seriesMode;
    if (sameStructure(snapped, setup))
        return false;
    setup.values = snapped.values;
    return true;
}

bool sameCircuit(const Setup& a, const Setup& b)
{
    if (!allClose(a.values, b.values) || !allClose(a.dcr, b.dcr))
        return false;
    // These lists are compared exactly, length included: a short list and its extended form count
    // as different even though they mean the same.
    if (a.seriesMode != b.seriesMode || a.tapers != b.tapers || a.openWires != b.openWires)
        return false;
    if (a.disabled != b.disabled || a.links != b.links)
        return false;
    return nearlyEqual(a.source, b.source) && nearlyEqual(a.load, b.load);
}

bool sameStructure(const Setup& a, const Setup& b) { return sameCircuit(a, b) && a.refs == b.refs; }

}  // namespace qrn
