#pragma once

// The edit state of one circuit: everything the user changes about a description (values,
// tapers, open wires, knob and switch positions, disabled positions, links, source and load,
// series mode, designators), the questions other parts ask of it and the editing operations.
//
// A setup indexes the lists of the one description it belongs to. The workbench edits a copy
// under its owner's lock and keeps it only when the operation reports a change; readers on other
// threads work on their own copies. Nothing here throws or keeps state.

#include <array>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/series.h"

namespace qrn {

// A finite load below this is raised to it by the workbench; +infinity means no load.
inline constexpr double kMinLoadResistance = 500.0;

inline constexpr int kKnobSlots = 6;
inline constexpr int kSwitchSlots = 5;

struct Setup {
    std::vector<double> values;              // per component: ohm, farad or henry; a switch keeps the description's
    std::vector<double> dcr;                 // per component: winding resistance in ohm, 0 for none
    std::vector<Taper> tapers;               // per component; only pots use it
    std::vector<bool> openWires;             // per wire: the wire is cut
    std::array<double, kKnobSlots> knobs{};  // rotation 0..1 by knob slot
    std::array<int, kSwitchSlots> switches{1, 1, 1, 1, 1};  // stored position from 1, by switch slot
    std::array<std::vector<bool>, kSwitchSlots> disabled;   // bit p-1 set: position p is disabled
    std::vector<bool> links;                                // per description link: the follower follows its leader
    double source = 0.0;                                    // ohm, 0..10000
    double load = 1e6;                                      // ohm, >= kMinLoadResistance or +infinity
    bool seriesMode = false;                                // values are heard snapped to their series
    std::vector<std::string> refs;                          // per component: designator shown

    bool operator==(const Setup&) const = default;
};

// `tapers`, `openWires`, `links` and each `disabled` vector may be shorter than the description's
// lists (setups saved before an entry existed): a missing entry means the description's own
// default (the component's taper, the wire's initial state, the link's default state, an enabled
// position). The operations that write one of them first extend it with those defaults, so an
// edit never changes the meaning of another entry. `values`, `dcr` and `refs` have one entry per
// component; an edit finding them shorter extends them the same way.

Setup defaultSetup(const Schematic& schematic);

// The designator shown for a component (index within the description): the setup's when set and
// not a switch, else the description's.
const std::string& refOf(const Schematic& schematic, const Setup& setup, int component);

// The description link is set (its follower follows its leader): the setup's entry, or the link's
// default state beyond the setup's list. False for an index outside the description's links.
bool linkIsSet(const Schematic& schematic, const Setup& setup, int link);

// The position a switch really takes: a linked follower takes its leader's; the stored position is
// clamped to 1..n, and a disabled one gives way to the nearest enabled position (the lower one at
// equal distance). 0 when no switch control has the slot.
int effectivePosition(const Schematic& schematic, const Setup& setup, int switchSlot);

// The disabled bits that apply to a slot: the leader's for a linked follower, else the slot's own.
// A slot outside 0..4 gives an empty list (everything enabled).
const std::vector<bool>& effectiveDisabled(const Schematic& schematic, const Setup& setup, int switchSlot);

// The position is the only enabled one of the slot's switch.
bool isLastActive(const Schematic& schematic, const Setup& setup, int switchSlot, int position);

// The wire is cut: the setup's entry, or the description's initial state for a wire beyond the
// setup's list. False for an index outside the description's wires. The sound, the switch
// frequencies, the picture, the dossier's tables and the tooltips all ask this one question.
bool wireOpen(const Schematic& schematic, const Setup& setup, int wire);

// Opens or closes an openable wire; false for another index or a wire that is not openable.
bool toggleWire(const Schematic& schematic, Setup& setup, int wire);

enum : int { kToggleDone = 0, kToggleRefused = 1, kToggleInvalid = 2 };

// Disables or enables a position, on both switches of a set link: kToggleDone, kToggleRefused
// (the last enabled position cannot be disabled) or kToggleInvalid (no such slot or position).
int togglePosition(const Schematic& schematic, Setup& setup, int switchSlot, int position);

// Links (the follower takes a copy of the leader's disabled bits) or unlinks (the follower keeps
// them) the two switches of a description link. Nothing for an index outside the links.
void setLink(const Schematic& schematic, Setup& setup, int link, bool on);

// Sets a value, a pot's taper or an inductor's winding resistance. False for a bad index, a switch,
// a value that is not positive and finite, or when nothing changes. A winding resistance that is
// negative or not finite leaves the old one.
bool setComponent(const Schematic& schematic, Setup& setup, int component, double value, Taper taper, double dcr);

// One component's value, winding resistance and taper back to the description's.
void resetComponent(const Schematic& schematic, Setup& setup, int component);

// The circuit back to the description (series mode off); knobs, switches, source and load stay.
void resetCircuit(const Schematic& schematic, Setup& setup);

// Copies all but the knob and switch positions.
void copyStructure(const Setup& from, Setup& to);

// The setup as heard: in series mode every value snapped to the series of its kind within the
// editing limits. Only `values` change.
Setup heardSetup(const Schematic& schematic, const Setup& setup, const SeriesSet& series);

// Some value lies off the series of its kind (limits and series mode ignored).
bool anyOutOfSeries(const Schematic& schematic, const Setup& setup, const SeriesSet& series);

// Replaces the values by their snapped ones; false when none moves. The series mode stays.
bool adoptSeriesValues(const Schematic& schematic, Setup& setup, const SeriesSet& series);

// Equal circuits: values, winding resistances, series mode, tapers, open wires, disabled
// positions, links, source and load (doubles equal within 1e-15 relative; infinities equal each
// other; NaN equals nothing). Knob and switch positions and designators are ignored.
bool sameCircuit(const Setup& a, const Setup& b);

// sameCircuit and equal designators.
bool sameStructure(const Setup& a, const Setup& b);

}  // namespace qrn
