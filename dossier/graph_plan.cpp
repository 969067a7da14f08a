/*
 * Decides which response graphs the dossier shows and with which settings each curve is computed,
 * without drawing or simulating a response. planGraphs builds a Planner around a neutral setup and
 * the switch tables, then collects the graphs of the front-panel sections followed by those the
 * description asks for. Each series is a list of complete setups that differ in one swept control,
 * with a label and a text for the range covered. The sweeps start from a copy of the neutral
 * setup, so no graph changes the settings of another.
 */
#include "dossier/graph_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dossier/number_text.h"
#include "dossier/switch_tables.h"
#include "sim/switch_frequency.h"

namespace qrn {

namespace {

// Rotations used for the section graphs; the description's graphs bring their own steps for knobs.
constexpr double kSectionSteps[] = {0.0, 0.25, 0.5, 0.75, 1.0};

// The slot is checked along with the kind because it indexes the setup's arrays further down. A
// control with a slot out of range is neither knob nor switch here and is passed over.
bool isKnob(const Control& c) { return !c.isSwitch && c.slot >= 0 && c.slot < kKnobSlots; }
bool isSwitch(const Control& c) { return c.isSwitch && c.slot >= 0 && c.slot < kSwitchSlots; }

// 0.25 is shown as 25 and a percent sign, held together by a no-break space.
std::string percent(double rotation, char decimal) { return numberText(rotation * 100.0, 0, decimal) + "\u00A0%"; }

// The pointer refers into the given vector and is null when the slot has no table, which callers
// must check.
const SwitchTable* tableOf(const std::vector<SwitchTable>& tables, int slot)
{
    for (const SwitchTable& t : tables)
        if (t.slot == slot)
            return &t;
    return nullptr;
}

// Keeps references to planGraphs' arguments, so it must not outlive that call. The members are
// filled by position there: a change of their order has to be made in both places.
struct Planner {
    const Schematic& schematic;
    const Setup& setup;
    const Texts& texts;
    char decimal;
    Setup neutral;
    std::vector<SwitchTable> tables;

    std::string frequency(double hz) const
    {
        return frequencyText(hz, decimal, texts("dossier.unit.hz"), texts("dossier.unit.khz"));
    }

    // The knob through the steps, every other setting as in the base.
    SeriesPlan sweepKnob(const Control& knob, const Setup& base, const std::vector<double>& steps) const
    {
        // The range names the first and the last step, not the smallest and largest: steps 1, 0.5,
        // 0 read from 100 % to 0 %. Without steps the plan has no setups and no range.
        SeriesPlan plan;
        plan.label = knob.label;
        for (const double step : steps) {
            Setup s = base;
            s.knobs[static_cast<std::size_t>(knob.slot)] = step;
            plan.setups.push_back(std::move(s));
        }
        if (!steps.empty())
            plan.range = texts("dossier.curves.range", percent(steps.front(), decimal), percent(steps.back(), decimal));
        return plan;
    }

    // A switch set for a graph takes its linked partner along, as the front panel would.
    void setSwitch(Setup& s, int slot, int position) const
    {
        // The slot must have passed isSwitch, since it is used as an index unchecked; the
        // partner's slot is checked below.
        s.switches[static_cast<std::size_t>(slot)] = position;
        for (std::size_t l = 0; l < schematic.links.size(); ++l) {
            const Schematic::Link& link = schematic.links[l];
            // Whether a link is on is read from the planner's own setup, not from the one being
            // changed. The partner gets the same position number, whichever end of the link was
            // set.
            if (!linkIsSet(schematic, setup, static_cast<int>(l)))
                continue;
            if (link.slotA == slot && link.slotB >= 0 && link.slotB < kSwitchSlots)
                s.switches[static_cast<std::size_t>(link.slotB)] = position;
            else if (link.slotB == slot && link.slotA >= 0 && link.slotA < kSwitchSlots)
                s.switches[static_cast<std::size_t>(link.slotA)] = position;
        }
    }

    // "Sélecteurs : FREQ en position 3 (1,2 kHz)" for the switches of a section, empty without.
    std::string switchText(const std::string& section) const
    {
        std::string joined;
        bool any = false;
        for (const Control& c : schematic.controls) {
            if (!isSwitch(c) || c.section != section)
                continue;
            // Reads the user's setup; the neutral one differs from it in knobs only, so the text
            // also fits the curves of the section graphs.
            const int p = effectivePosition(schematic, setup, c.slot);
            const SwitchTable* table = tableOf(tables, c.slot);
            int shown = p;
            if (table != nullptr)
                for (const SwitchRow& row : table->rows)
                    if (row.position == p) {
                        // The text gives the row's number instead of the position. Without a table
                        // or a matching row, the position itself is shown.
                        shown = row.row;
                        break;
                    }
            const std::string hz = frequency(switchFrequency(schematic, setup, c.slot, p));
            // A switch with a single position gets a text without a position number. In the other
            // text, label and number are filled in by the call and the frequency then replaces
            // "%3".
            const std::string piece = table != nullptr && table->singlePosition
                                          ? texts("dossier.curves.fixed", c.label, hz)
                                          : replaceAll(texts("dossier.curves.position", c.label,
                                                             numberText(shown, 0, decimal)),
                                                       "%3", hz);
            joined += (any ? " ; " : "") + piece;
            any = true;
        }
        return any ? texts("dossier.curves.switchesAt", joined) : std::string();
    }

    void sectionGraphs(std::vector<GraphPlan>& graphs) const
    {
        // Sections appear in the order of their first knob. One that holds only switches gets no
        // graph.
        std::vector<std::string> sections;
        for (const Control& c : schematic.controls)
            if (isKnob(c) && std::find(sections.begin(), sections.end(), c.section) == sections.end())
                sections.push_back(c.section);

        const std::vector<double> steps(std::begin(kSectionSteps), std::end(kSectionSteps));
        for (const std::string& section : sections) {
            std::vector<const Control*> levels;
            std::vector<const Control*> others;
            // Pointers into schematic.controls, valid because the schematic is const here.
            for (const Control& c : schematic.controls)
                if (isKnob(c) && c.section == section)
                    (c.role == KnobRole::level ? levels : others).push_back(&c);
            const std::string subtitle = switchText(section);

            if (!levels.empty() && !others.empty()) {
                // Width and frequency knobs shape what the level knobs do: both ends are shown,
                // never a position in between.
                for (const Control* other : others)
                    for (const double end : {0.0, 1.0}) {
                        // Two level knobs with one width knob give two graphs, width at 0 and at
                        // 1, each with two series of five setups. A second such knob adds two more
                        // graphs, in which the first stays at its neutral position.
                        GraphPlan g;
                        g.title = section + " \u2014 " +
                                  texts(end == 0.0 ? "dossier.curves.atMin" : "dossier.curves.atMax", other->label);
                        g.subtitle = subtitle;
                        Setup base = neutral;
                        base.knobs[static_cast<std::size_t>(other->slot)] = end;
                        for (const Control* level : levels) g.series.push_back(sweepKnob(*level, base, steps));
                        graphs.push_back(std::move(g));
                    }
            } else {
                GraphPlan g;
                g.title = section;
                g.subtitle = subtitle;
                // One of the two lists is empty here but never both, because a section is listed
                // only when it has a knob.
                for (const Control* knob : levels.empty() ? others : levels)
                    g.series.push_back(sweepKnob(*knob, neutral, steps));
                graphs.push_back(std::move(g));
            }
        }
    }

    // The positions of a switch ordered by the frequency each shows, lowest first.
    SeriesPlan sweepSwitch(const Control& control, const Setup& base, const std::string& label) const
    {
        // A switch without a table yields a plan without setups, which descriptionGraphs then
        // leaves out.
        SeriesPlan plan;
        plan.label = label;
        const SwitchTable* table = tableOf(tables, control.slot);
        if (table == nullptr)
            return plan;
        // The frequency is read with the linked partner already moved, as it will be in the setups
        // made below. If positions 1, 2 and 3 show 1200, 300 and 600 Hz, the order becomes 2, 3, 1
        // and the range runs from 300 Hz to 1.2 kHz.
        std::vector<std::pair<double, int>> order;
        for (const SwitchRow& row : table->rows) {
            Setup s = base;
            setSwitch(s, control.slot, row.position);
            order.emplace_back(switchFrequency(schematic, s, control.slot, row.position), row.position);
        }
        // Pairs compare by frequency first, so positions showing the same frequency follow by
        // number.
        std::sort(order.begin(), order.end());
        for (const auto& [hz, position] : order) {
            Setup s = base;
            setSwitch(s, control.slot, position);
            plan.setups.push_back(std::move(s));
        }
        if (!order.empty())
            plan.range = texts("dossier.curves.range", frequency(order.front().first), frequency(order.back().first));
        return plan;
    }

    void descriptionGraphs(std::vector<GraphPlan>& graphs) const
    {
        // Controls are named by their index in schematic.controls, not by slot. An index out of
        // range drops that fixed value or that series, and the rest of the graph is kept.
        for (const Schematic::DossierGraph& graph : schematic.dossier) {
            GraphPlan g;
            g.title = graph.title;
            for (const Schematic::DossierSeries& series : graph.series) {
                Setup base = neutral;
                // Applied in the order given, so a later entry wins, also over a position that an
                // earlier one set through a link.
                for (const auto& [index, value] : series.fixed) {
                    if (index < 0 || static_cast<std::size_t>(index) >= schematic.controls.size())
                        continue;
                    const Control& c = schematic.controls[static_cast<std::size_t>(index)];
                    // Positions come as floating-point values and lose their fraction: 2.9 sets
                    // position 2.
                    if (isSwitch(c))
                        setSwitch(base, c.slot, static_cast<int>(std::trunc(value)));
                    else if (isKnob(c))
                        base.knobs[static_cast<std::size_t>(c.slot)] = value;
                }
                if (series.sweep < 0 || static_cast<std::size_t>(series.sweep) >= schematic.controls.size())
                    continue;
                const Control& swept = schematic.controls[static_cast<std::size_t>(series.sweep)];
                SeriesPlan plan;
                if (isSwitch(swept)) {
                    plan = sweepSwitch(swept, base, series.label);
                } else if (isKnob(swept)) {
                    plan = sweepKnob(swept, base, series.steps);
                    // The range names the knob unless the label already does: "WIDTH (0 % à
                    // 100 %)", never "WIDTH (WIDTH 0 % à 100 %)".
                    if (series.label != swept.label)
                        plan.range = swept.label + " " + plan.range;
                    plan.label = series.label;
                }
                // Drops what has no curve: a knob without steps, a switch without table rows, or a
                // control that is neither. A graph left without series is dropped below.
                if (!plan.setups.empty())
                    g.series.push_back(std::move(plan));
            }
            if (!g.series.empty())
                graphs.push_back(std::move(g));
        }
    }
};

}  // namespace

Setup neutralSetup(const Schematic& schematic, const Setup& setup)
{
    // Switches, source, load and knob slots without a control keep the user's values; only the
    // knobs the schematic declares move to their neutral position.
    Setup neutral = setup;
    for (const Control& c : schematic.controls)
        if (isKnob(c))
            neutral.knobs[static_cast<std::size_t>(c.slot)] = c.neutral;
    return neutral;
}

std::vector<GraphPlan> planGraphs(const Schematic& schematic, const Setup& setup, const Texts& texts, char decimal)
{
    // The tables are made from the user's setup, not from the neutral one.
    Planner planner{
        schematic, setup, texts, decimal, neutralSetup(schematic, setup), switchTables(schematic, setup, decimal)};
    std::vector<GraphPlan> graphs;
    planner.sectionGraphs(graphs);
    planner.descriptionGraphs(graphs);
    return graphs;
}

}  // namespace qrn
