#include "sim/switch_frequency.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <memory>
#include <numbers>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "sim/curve.h"
#include "sim/eigen.h"
#include "sim/model.h"
#include "sim/structure.h"

namespace qrn {
namespace {

// Both grids span 0.5 Hz to 200 MHz: far beyond audio on purpose, so that a corner or a peak that
// a component value pushes outside the audible band is still found and shown as such.
std::vector<double> logGrid(int count)
{
    std::vector<double> grid(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        grid[static_cast<std::size_t>(i)] = 0.5 * std::pow(4e8, static_cast<double>(i) / (count - 1));
    return grid;
}

const std::vector<double>& searchGrid()
{
    static const std::vector<double> grid = logGrid(516);
    return grid;
}

const std::vector<double>& cornerGrid()
{
    static const std::vector<double> grid = logGrid(900);
    return grid;
}

double levelDb(const ContinuousModel& model, double frequency)
{
    const double magnitude = std::abs(response(model, frequency));
    // Also catches the not-a-number that a singular j w I - A gives.
    if (!(magnitude > 0.0))
        return -400.0;
    return 20.0 * std::log10(magnitude);
}

// What the definition's pot settings change at one frequency, in dB.
struct Effect {
    const ContinuousModel& set;
    const ContinuousModel& reference;
    double operator()(double frequency) const { return levelDb(set, frequency) - levelDb(reference, frequency); }
};

constexpr double kGolden = 0.6180339887498949;  // (sqrt(5) - 1) / 2

// Golden-section search in ln f for the largest sign * effect. Both interior points are evaluated
// afresh on every step; reusing one would save an evaluation but drift from the exact bounds.
template <typename Stop>
double goldenSearch(const Effect& effect, double sign, double lo, double hi, Stop keepGoing)
{
    while (keepGoing(lo, hi)) {
        const double d = kGolden * (hi - lo);
        const double x1 = hi - d;
        const double x2 = lo + d;
        if (sign * effect(std::exp(x1)) > sign * effect(std::exp(x2)))
            hi = x2;
        else
            lo = x1;
    }
    return std::exp(0.5 * (lo + hi));
}

double measurePeak(const Effect& effect, double sign)
{
    const std::vector<double>& grid = searchGrid();
    std::vector<double> values(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) values[i] = sign * effect(grid[i]);
    std::size_t m = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] > values[m])
            m = i;
    double best = values[m];
    double bestF = 0.0;

    // A resonance narrower than a grid step is missed or misplaced by the grid alone; the poles
    // say where the sharp features are, so each complex pole gets a search around its natural
    // frequency, as wide as its damping makes the feature.
    for (const ContinuousModel* model : {&effect.set, &effect.reference}) {
        for (const std::complex<double>& pole : eigenvalues(model->A, model->n)) {
            const double magnitude = std::abs(pole);
            if (!(pole.imag() > 0.0) || !(magnitude > 0.0))
                continue;
            const double natural = magnitude / (2.0 * std::numbers::pi);
            if (natural < grid.front() || natural > grid.back())
                continue;
            const double zeta = std::fabs(pole.real()) / magnitude;
            const double halfWidth = std::min(8.0 * zeta + 1e-6, 0.7);
            const double tolerance = 0.001 * zeta + 1e-7;
            const double centre = std::log(natural);
            const double f = goldenSearch(effect, sign, centre - halfWidth, centre + halfWidth,
                                          [tolerance](double lo, double hi) { return hi - lo > tolerance; });
            const double value = sign * effect(f);
            if (value > best + 1e-9) {
                best = value;
                bestF = f;
            }
        }
    }
    if (bestF > 0.0)
        return best < 0.05 ? 0.0 : bestF;

    if (values[m] < 0.05)
        return 0.0;
    if (m == 0)
        return grid.front();
    if (m == grid.size() - 1)
        return grid.back();
    return goldenSearch(effect, sign, std::log(grid[m - 1]), std::log(grid[m + 1]),
                        [](double lo, double hi) { return hi - lo > 1e-4; });
}

double measureCorner(const Effect& effect, int method, double reference)
{
    const double low = effect(0.001);
    const double high = effect(2e9);
    bool fromLow = false;
    double total = 0.0;
    if (reference > 0.0) {
        fromLow = reference < 1000.0;
        total = effect(reference);
    } else {
        fromLow = std::fabs(low) >= std::fabs(high);
        total = fromLow ? low : high;
    }
    const double size = std::fabs(total);
    const double threshold = method == FrequencyMethod::halfEffect ? size / 2.0 : 3.0;
    if (size < 0.5 || size < threshold)
        return 0.0;

    const std::vector<double>& grid = cornerGrid();
    const int count = static_cast<int>(grid.size());
    std::vector<double> values(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i) values[i] = effect(grid[i]);

    int previous = -1;
    int crossing = -1;
    if (fromLow) {
        for (int i = 1; i < count && crossing < 0; ++i)
            if (std::fabs(values[static_cast<std::size_t>(i)]) < threshold) {
                crossing = i;
                previous = i - 1;
            }
    } else {
        for (int i = count - 2; i >= 0 && crossing < 0; --i)
            if (std::fabs(values[static_cast<std::size_t>(i)]) < threshold) {
                crossing = i;
                previous = i + 1;
            }
    }
    if (crossing < 0)
        return 0.0;

    double a = std::log(grid[static_cast<std::size_t>(previous)]);
    double b = std::log(grid[static_cast<std::size_t>(crossing)]);
    while (std::fabs(b - a) > 1e-4) {
        const double c = 0.5 * (a + b);
        if (std::fabs(effect(std::exp(c))) < threshold)
            b = c;
        else
            a = c;
    }
    return std::exp(0.5 * (a + b));
}

// The knob slot of the control that turns a pot, or -1 (only records not made by the reader lack
// one).
int knobSlotOfPot(const Schematic& schematic, int pot)
{
    if (pot < 0 || static_cast<std::size_t>(pot) >= schematic.controlOfComponent.size())
        return -1;
    const int control = schematic.controlOfComponent[static_cast<std::size_t>(pot)];
    if (control < 0 || static_cast<std::size_t>(control) >= schematic.controls.size())
        return -1;
    const Control& c = schematic.controls[static_cast<std::size_t>(control)];
    if (c.isSwitch || c.slot < 0 || c.slot >= kKnobSlots)
        return -1;
    return c.slot;
}

double measure(const Schematic& schematic, const Setup& prepared, const ContinuousModel& reference,
               const FrequencyDef& definition)
{
    if (definition.method == FrequencyMethod::geometricMean) {
        if (definition.children.empty())
            return 0.0;
        double logSum = 0.0;
        for (const FrequencyDef& child : definition.children) {
            const double f = measure(schematic, prepared, reference, child);
            if (!(f > 0.0))
                return 0.0;
            logSum += std::log(f);
        }
        return std::exp(logSum / static_cast<double>(definition.children.size()));
    }

    Setup turned = prepared;
    for (const auto& [pot, rotation] : definition.potSettings) {
        const int slot = knobSlotOfPot(schematic, pot);
        if (slot >= 0)
            turned.knobs[static_cast<std::size_t>(slot)] = rotation;
    }
    const Compiled set = compile(schematic, turned);
    if (!set.ok)
        return 0.0;
    const Effect effect{set.model, reference};
    if (definition.method == FrequencyMethod::peak)
        return measurePeak(effect, 1.0);
    if (definition.method == FrequencyMethod::dip)
        return measurePeak(effect, -1.0);
    return measureCorner(effect, definition.method, definition.reference);
}

// Two quick responses differ when one circuit compiles and the other does not, or when some point
// moves by more than 0.01 dB; two circuits that both fail to compile do not differ.
bool responsesDiffer(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 0.01)
            return true;
    return false;
}

bool anyUsed(const Structure& structure, const std::vector<int>& components)
{
    for (int c : components)
        if (c >= 0 && static_cast<std::size_t>(c) < structure.usedComponents.size() &&
            structure.usedComponents[static_cast<std::size_t>(c)])
            return true;
    return false;
}

bool knobIsActive(const Schematic& schematic, const Setup& setup, const Structure& structure, std::size_t index)
{
    const Control& knob = schematic.controls[index];
    if (knob.slot < 0 || knob.slot >= kKnobSlots)
        return false;
    // A pot that carries no signal cannot change the response: no need to compute one.
    if (!anyUsed(structure, knob.elements))
        return false;

    std::vector<int> others;
    for (std::size_t i = 0; i < schematic.controls.size(); ++i) {
        const Control& c = schematic.controls[i];
        if (i != index && !c.isSwitch && c.slot >= 0 && c.slot < kKnobSlots)
            others.push_back(c.slot);
    }
    // Another knob may hide this one at its current position (a level pot at zero), so every
    // corner of the others is tried before the knob is called inactive.
    const unsigned corners = 1u << others.size();
    Setup copy = setup;
    for (unsigned k = 0; k < corners; ++k) {
        for (std::size_t i = 0; i < others.size(); ++i)
            copy.knobs[static_cast<std::size_t>(others[i])] = (k >> i) & 1u ? 1.0 : 0.0;
        const auto at = [&](double rotation) {
            copy.knobs[static_cast<std::size_t>(knob.slot)] = rotation;
            return quickResponse(schematic, copy);
        };
        const std::vector<double> r0 = at(0.0);
        if (responsesDiffer(r0, at(0.5)) || responsesDiffer(r0, at(1.0)))
            return true;
    }
    return false;
}

// Points that closed wires join to `start`; switch contacts and ground marks do not count, so a
// contact that only reaches other contacts or nothing stays a dead end.
std::vector<bool> reachedByWires(const Schematic& schematic, const Setup& setup, int start)
{
    std::vector<bool> reached(schematic.points.size(), false);
    if (start < 0 || static_cast<std::size_t>(start) >= reached.size())
        return reached;
    std::vector<int> stack{start};
    reached[static_cast<std::size_t>(start)] = true;
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        for (std::size_t w = 0; w < schematic.wires.size(); ++w) {
            const Wire& wire = schematic.wires[w];
            if (wireOpen(schematic, setup, static_cast<int>(w)))
                continue;
            int next = -1;
            if (wire.from == p)
                next = wire.to;
            else if (wire.to == p)
                next = wire.from;
            if (next < 0 || static_cast<std::size_t>(next) >= reached.size() || reached[static_cast<std::size_t>(next)])
                continue;
            reached[static_cast<std::size_t>(next)] = true;
            stack.push_back(next);
        }
    }
    return reached;
}

bool switchIsActive(const Schematic& schematic, const Setup& setup, std::size_t index)
{
    const Control& sw = schematic.controls[index];
    if (sw.positionCount <= 0 || sw.slot < 0 || sw.slot >= kSwitchSlots)
        return false;

    int disabledSlot = sw.slot;
    int partner = -1;
    const int link = schematic.linkOfSwitch(sw.slot);
    if (linkIsSet(schematic, setup, link)) {
        const Schematic::Link& l = schematic.links[static_cast<std::size_t>(link)];
        if (l.slotB == sw.slot)
            disabledSlot = l.slotA;
        partner = l.slotA == sw.slot ? l.slotB : l.slotA;
    }
    const std::vector<bool>& disabled = disabledSlot >= 0 && disabledSlot < kSwitchSlots
                                            ? setup.disabled[static_cast<std::size_t>(disabledSlot)]
                                            : setup.disabled[static_cast<std::size_t>(sw.slot)];

    for (int position = 1; position <= sw.positionCount; ++position) {
        const auto bit = static_cast<std::size_t>(position - 1);
        if (bit < disabled.size() && disabled[bit])
            continue;
        Setup copy = setup;
        copy.switches[static_cast<std::size_t>(sw.slot)] = position;
        if (partner >= 0 && partner < kSwitchSlots)
            copy.switches[static_cast<std::size_t>(partner)] = position;
        const std::unique_ptr<Structure> structure = buildStructure(schematic, copy);
        if (!structure->ok)
            continue;
        for (int element : sw.elements) {
            if (element < 0 || static_cast<std::size_t>(element) >= schematic.components.size())
                continue;
            const Component& component = schematic.components[static_cast<std::size_t>(element)];
            if (bit >= component.positions.size() || component.positions[bit] < 0)
                continue;
            const std::vector<bool> reached = reachedByWires(schematic, copy, component.positions[bit]);
            for (std::size_t c = 0; c < schematic.components.size(); ++c) {
                const Component& other = schematic.components[c];
                if (other.kind == Kind::Switch || c >= structure->usedComponents.size() ||
                    !structure->usedComponents[c])
                    continue;
                for (int pin : other.pins)
                    if (pin >= 0 && static_cast<std::size_t>(pin) < reached.size() &&
                        reached[static_cast<std::size_t>(pin)])
                        return true;
            }
        }
    }
    return false;
}

}  // namespace

double switchFrequency(const Schematic& schematic, const Setup& setup, int switchSlot, int position)
{
    if (switchSlot < 0 || switchSlot >= kSwitchSlots)
        return 0.0;
    const int index = schematic.switchControl(switchSlot);
    if (index < 0)
        return 0.0;
    const Control& control = schematic.controls[static_cast<std::size_t>(index)];
    if (position <= 0 || control.frequency.method == FrequencyMethod::none || position > control.positionCount)
        return 0.0;

    // The position is shown for the switch as if free and the knobs at their defaults, so the
    // figure beside a position does not wander while the user turns knobs or links switches.
    Setup prepared = setup;
    for (const Control& c : schematic.controls)
        if (!c.isSwitch && c.slot >= 0 && c.slot < kKnobSlots)
            prepared.knobs[static_cast<std::size_t>(c.slot)] = c.defaultValue;
    prepared.switches[static_cast<std::size_t>(switchSlot)] = position;
    prepared.disabled[static_cast<std::size_t>(switchSlot)].assign(static_cast<std::size_t>(control.positionCount),
                                                                   false);
    const int link = schematic.linkOfSwitch(switchSlot);
    if (link >= 0 && static_cast<std::size_t>(link) < prepared.links.size())
        prepared.links[static_cast<std::size_t>(link)] = false;

    const Compiled reference = compile(schematic, prepared);
    if (!reference.ok)
        return 0.0;
    return measure(schematic, prepared, reference.model, control.frequency);
}

std::vector<bool> controlActivity(const Schematic& schematic, const Setup& setup)
{
    std::vector<bool> active(schematic.controls.size(), true);
    const std::unique_ptr<Structure> structure = buildStructure(schematic, setup);
    if (!structure->ok)
        return active;
    for (std::size_t i = 0; i < schematic.controls.size(); ++i)
        if (!schematic.controls[i].isSwitch)
            active[i] = knobIsActive(schematic, setup, *structure, i);
    for (std::size_t i = 0; i < schematic.controls.size(); ++i)
        if (schematic.controls[i].isSwitch)
            active[i] = switchIsActive(schematic, setup, i);
    return active;
}

}  // namespace qrn
