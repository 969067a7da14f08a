/*
 * Finds what a circuit uses by building networks first and walking the drawing afterwards. addUsed
 * collects the parts used by the current setup and by each variant with one switch moved. The pins
 * of those parts, the terminals and the grounds then become the live points of a graph whose edges
 * are closed wires and switch contacts. carryingEdges tells which edges lie between live points,
 * and from its answer the wires, switch positions and points are selected. The order matters: the
 * switches' own entries are written last, since the live points are taken from the parts alone.
 */
#include "picture/export_selection.h"

#include <memory>

#include "picture/picture.h"
#include "sim/structure.h"

namespace qrn {

namespace {

// An index past the end counts as false, so a disabled list shorter than the positions leaves the
// rest enabled.
bool flag(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

// Marks the components (switches aside) that a network uses; false when the network failed.
bool addUsed(const Schematic& s, const Setup& setup, std::vector<bool>& components)
{
    const std::unique_ptr<Structure> structure = buildStructure(s, setup);
    if (!structure || !structure->ok)
        return false;
    for (std::size_t c = 0; c < s.components.size(); ++c)
        if (s.components[c].kind != Kind::Switch && flag(structure->usedComponents, c))
            components[c] = true;
    return true;
}

}  // namespace

ExportSelection exportSelection(const Schematic& s, const Setup& setup)
{
    const std::size_t nc = s.components.size();
    ExportSelection sel;
    sel.components.assign(nc, false);
    sel.singleUse.assign(nc, false);
    sel.positions.assign(nc, {});
    sel.wires.assign(s.wires.size(), false);
    sel.points.assign(s.points.size(), false);

    int valid = addUsed(s, setup, sel.components) ? 1 : 0;

    // Every setup one switch away from the current one. A linked follower is not varied on its own:
    // it moves with its leader through the effective positions.
    for (const Control& control : s.controls) {
        if (!control.isSwitch || control.slot < 0 || control.slot >= kSwitchSlots)
            continue;
        // linkIsSet is tested first, because `link` serves as an index only once it holds.
        const int link = s.linkOfSwitch(control.slot);
        if (linkIsSet(s, setup, link) && s.links[static_cast<std::size_t>(link)].slotB == control.slot)
            continue;
        const std::vector<bool> disabled = effectiveDisabled(s, setup, control.slot);
        for (int h = 1; h <= control.positionCount; ++h) {
            if (flag(disabled, static_cast<std::size_t>(h - 1)))
                continue;
            // A fresh copy each time, so that positions tried for one control never combine with
            // those of another. The current position is tried again too, which only repeats marks
            // already made.
            Setup variant = setup;
            variant.switches[static_cast<std::size_t>(control.slot)] = h;
            if (addUsed(s, variant, sel.components))
                ++valid;
        }
    }

    // When no setup gives a network, every part except the switches counts as used; otherwise a
    // circuit that cannot be computed would come out nearly empty.
    if (valid == 0)
        for (std::size_t c = 0; c < nc; ++c) sel.components[c] = s.components[c].kind != Kind::Switch;

    // Which wires and contacts carry signal, on the point graph of the current setup.
    std::vector<bool> live(s.points.size(), false);
    auto mark = [](std::vector<bool>& flags, int p) {
        if (p >= 0 && static_cast<std::size_t>(p) < flags.size())
            flags[static_cast<std::size_t>(p)] = true;
    };
    mark(live, s.input);
    mark(live, s.output);
    mark(live, s.ground);
    for (std::size_t p = 0; p < s.points.size(); ++p)
        if (s.points[p].ground)
            live[p] = true;
    for (std::size_t c = 0; c < nc; ++c)
        if (sel.components[c])
            for (int pin : s.components[c].pins) mark(live, pin);

    std::vector<PointEdge> edges;
    // Edge number of each wire, -1 for an open one. Open wires get no edge, so wire and edge
    // numbers drift apart.
    std::vector<int> wireEdge(s.wires.size(), -1);
    for (std::size_t w = 0; w < s.wires.size(); ++w) {
        if (wireOpen(s, setup, static_cast<int>(w)))
            continue;
        wireEdge[w] = static_cast<int>(edges.size());
        edges.push_back({s.wires[w].from, s.wires[w].to});
    }
    // All enabled contacts of a switch enter the graph together, each as an edge from the common,
    // whatever position is set. The graph therefore stands for no single setup, but shows every
    // contact that leads somewhere.
    std::vector<std::vector<int>> positionEdge(nc);
    for (std::size_t c = 0; c < nc; ++c) {
        const Component& comp = s.components[c];
        if (comp.kind != Kind::Switch)
            continue;
        const int control = c < s.controlOfComponent.size() ? s.controlOfComponent[c] : -1;
        const int slot = control >= 0 ? s.controls[static_cast<std::size_t>(control)].slot : -1;
        const std::vector<bool>& disabled = effectiveDisabled(s, setup, slot);
        positionEdge[c].assign(comp.positions.size(), -1);
        for (std::size_t k = 0; k < comp.positions.size(); ++k) {
            if (comp.positions[k] == -1 || flag(disabled, k))
                continue;
            positionEdge[c][k] = static_cast<int>(edges.size());
            edges.push_back({comp.common, comp.positions[k]});
        }
    }
    const std::vector<bool> carrying = carryingEdges(static_cast<int>(s.points.size()), live, edges);
    auto carries = [&](int e) { return e >= 0 && carrying[static_cast<std::size_t>(e)]; };

    for (std::size_t w = 0; w < s.wires.size(); ++w) {
        if (!carries(wireEdge[w]))
            continue;
        sel.wires[w] = true;
        mark(sel.points, s.wires[w].from);
        mark(sel.points, s.wires[w].to);
    }
    for (std::size_t c = 0; c < nc; ++c) {
        const Component& comp = s.components[c];
        if (comp.kind == Kind::Switch) {
            std::vector<bool>& used = sel.positions[c];
            used.assign(comp.positions.size(), false);
            int k = 0;
            for (std::size_t p = 0; p < comp.positions.size(); ++p)
                if (carries(positionEdge[c][p])) {
                    used[p] = true;
                    ++k;
                }
            // Example: with positions 1 and 3 of three carrying, k is 2 and the switch is
            // selected; with position 1 alone, k is 1 and only singleUse is set; with none,
            // neither is set and its points stay unmarked here.
            sel.components[c] = k >= 2;
            sel.singleUse[c] = k == 1;
            if (k >= 1) {
                mark(sel.points, comp.common);
                for (std::size_t p = 0; p < comp.positions.size(); ++p)
                    if (used[p])
                        mark(sel.points, comp.positions[p]);
            }
        } else if (sel.components[c]) {
            for (int pin : comp.pins) mark(sel.points, pin);
        }
    }
    mark(sel.points, s.output);
    mark(sel.points, s.input);
    return sel;
}

}  // namespace qrn
