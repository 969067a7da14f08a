/*
 * Builds one table for each switch control that the export selection uses, with a row per usable
 * position. For a row, it follows closed wires from the contact of each used switch component to
 * the first listed part they touch, and computes the frequency with the control set to that
 * position. The selection is made once and decides which switches, positions and parts appear.
 * Nothing is drawn here, and the given setup is not changed.
 */
#include "dossier/switch_tables.h"

#include "dossier/number_text.h"
#include "picture/export_selection.h"
#include "sim/switch_frequency.h"

namespace qrn {

namespace {

// An index past the end reads as false, so a selection vector may be shorter than the list it
// describes.
bool flag(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

// Every point joined to `start` by closed wires alone. Components are not crossed: a position
// names the part its contact reaches directly.
std::vector<bool> wiredTo(const Schematic& s, const Setup& setup, int start)
{
    // Indexed by point. A start outside the points returns this with nothing reached.
    std::vector<bool> reached(s.points.size(), false);
    if (start < 0 || static_cast<std::size_t>(start) >= reached.size())
        return reached;
    std::vector<int> pending{start};
    // Points are marked when they are queued, so each is handled once and a loop of wires cannot
    // keep the search running.
    reached[static_cast<std::size_t>(start)] = true;
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        for (std::size_t w = 0; w < s.wires.size(); ++w) {
            if (wireOpen(s, setup, static_cast<int>(w)))
                continue;
            const Wire& wire = s.wires[w];
            // Wires work in both directions: for a wire from 3 to 7, point 7 leads to 3 and point
            // 3 to 7. A wire that does not touch p gives -1 and is skipped.
            const int other = wire.from == p ? wire.to : wire.to == p ? wire.from : -1;
            if (other < 0 || static_cast<std::size_t>(other) >= reached.size() ||
                reached[static_cast<std::size_t>(other)])
                continue;
            reached[static_cast<std::size_t>(other)] = true;
            pending.push_back(other);
        }
    }
    return reached;
}

}  // namespace

std::vector<SwitchTable> switchTables(const Schematic& schematic, const Setup& setup, char mark)
{
    const ExportSelection sel = exportSelection(schematic, setup);
    std::vector<SwitchTable> tables;

    for (const Control& control : schematic.controls) {
        if (!control.isSwitch)
            continue;
        // The control's switch components that the selection contains, in the control's order.
        // Indices out of range and elements of other kinds are dropped.
        std::vector<int> used;
        for (int e : control.elements) {
            const auto c = static_cast<std::size_t>(e);
            if (e < 0 || c >= schematic.components.size() || schematic.components[c].kind != Kind::Switch)
                continue;
            if (flag(sel.components, c) || flag(sel.singleUse, c))
                used.push_back(e);
        }
        if (used.empty())
            continue;

        SwitchTable table;
        table.slot = control.slot;
        table.label = control.label;
        table.section = control.section;
        // Stays true only if every used switch is marked single-use. The list is not empty here,
        // so the initial value cannot pass untested.
        table.singlePosition = true;
        for (std::size_t k = 0; k < used.size(); ++k) {
            const auto c = static_cast<std::size_t>(used[k]);
            table.singlePosition = table.singlePosition && flag(sel.singleUse, c);
            if (k > 0)
                table.refs += ", ";
            table.refs += refOf(schematic, setup, used[k]);
        }

        // Frequencies are those of the values as typed, never snapped to a series.
        Setup exact = setup;
        exact.seriesMode = false;
        const auto firstUsed = static_cast<std::size_t>(used.front());
        // Positions count from 1 and the flags from 0. The first used switch decides for the whole
        // control which positions get a row.
        for (int p = 1; p <= control.positionCount; ++p) {
            if (firstUsed >= sel.positions.size() || !flag(sel.positions[firstUsed], static_cast<std::size_t>(p - 1)))
                continue;
            SwitchRow row;
            // Rows are numbered without gaps while position keeps the real number: with position 2
            // unused, position 3 becomes row 2.
            row.row = static_cast<int>(table.rows.size()) + 1;
            row.position = p;
            for (int s : used) {
                const Component& sw = schematic.components[static_cast<std::size_t>(s)];
                const std::size_t at = static_cast<std::size_t>(p - 1);
                if (at >= sw.positions.size() || sw.positions[at] < 0)
                    continue;  // open contact: nothing connected on this pole
                const std::vector<bool> reached = wiredTo(schematic, setup, sw.positions[at]);
                // Parts are tried in component order and the search stops at the first that
                // touches, so a pole adds at most one part.
                for (std::size_t c = 0; c < schematic.components.size(); ++c) {
                    const Component& part = schematic.components[c];
                    if (part.kind == Kind::Switch || !flag(sel.components, c))
                        continue;
                    bool touches = false;
                    for (int pin : part.pins)
                        touches = touches || (pin >= 0 && flag(reached, static_cast<std::size_t>(pin)));
                    if (!touches)
                        continue;
                    // The setup's value takes precedence; the schematic's own serves components
                    // beyond the end of the setup's list.
                    const double value = c < setup.values.size() ? setup.values[c] : part.value;
                    if (!row.parts.empty())
                        row.parts += ", ";
                    row.parts += refOf(schematic, setup, static_cast<int>(c)) + " " +
                                 engineeringValue(part.kind, value, mark);
                    break;
                }
            }
            // The slot indexes the setup's switches, so one outside the range leaves the frequency
            // at its initial value. Each position works on a fresh copy, and no row affects the
            // next.
            if (control.slot >= 0 && control.slot < kSwitchSlots) {
                Setup at = exact;
                at.switches[static_cast<std::size_t>(control.slot)] = p;
                row.frequency = switchFrequency(schematic, at, control.slot, p);
            }
            table.rows.push_back(std::move(row));
        }
        // Added whatever its number of rows, so a reader must check rows before taking the first.
        tables.push_back(std::move(table));
    }
    return tables;
}

}  // namespace qrn
