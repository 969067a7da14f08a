/*
 * Turns a schematic and its setup into the reduced network that assembly works on: terminals
 * joined by reactive elements and pot tracks, plus one conductance matrix for the fixed resistors.
 * The steps run in a fixed order over shared node and branch tables. Wires and closed contacts
 * collapse points into nodes, components become two-ended branches, and only the source's
 * biconnected block is kept. Series chains are then merged, circuits without independent states
 * are refused, and nodes touched only by fixed resistors are eliminated. A step that refuses
 * stores a message and ends the build.
 */
#include "sim/structure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>

#include "core/number_writer.h"
#include "core/setup.h"
#include "sim/solver.h"

namespace qrn {

// Both halves of a pot share one taper value t and the reversed half takes 1 - t, so they add up
// to `ohms` until the floor acts. With 250000 ohms and t = 0.2 they are 50000 and 200000; at t = 0
// the first is held at 1, which keeps its inverse finite.
double PotTerm::resistance(const KnobPositions& knobs) const noexcept
{
    const int s = slot < 0 ? 0 : (slot >= kKnobSlots ? kKnobSlots - 1 : slot);
    double t = taperValue(taper, knobs[static_cast<size_t>(s)]);
    if (reversed)
        t = 1.0 - t;
    const double r = ohms * t;
    return r >= 1.0 ? r : 1.0;  // also catches a product that is not a number
}

namespace {

enum BranchKind : int { kResistive = 0, kCapacitor = 1, kInductor = 2, kSource = 3 };

// A two-ended element between nodes. For a resistive branch `value` is the fixed part in ohms and
// the terms add the part that follows the knobs; `component` is -1 for the source, its series
// resistance and the load, which belong to no component.
struct Branch {
    int nodeA = -1;
    int nodeB = -1;
    int kind = kResistive;
    double value = 0.0;
    int component = -1;
    int termCount = 0;
    std::array<PotTerm, kMaxPotTerms> terms{};

    // Only these can be stamped once into the fixed conductance matrix; a branch with terms
    // changes with the knobs.
    bool plainResistor() const { return kind == kResistive && termCount == 0; }
    // The node passed must be one of the two ends: anything other than nodeA yields nodeA.
    int far(int node) const { return node == nodeA ? nodeB : nodeA; }
};

struct UnionFind {
    std::vector<int> parent;

    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }

    int find(int x)
    {
        while (parent[static_cast<size_t>(x)] != x) {
            // Path halving: x is hung from its grandparent, which shortens later walks without
            // changing the root.
            parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
            x = parent[static_cast<size_t>(x)];
        }
        return x;
    }
    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        // The smaller root wins, so a class is represented by its smallest member whatever the
        // order of the joins: joining 7 with 3, then 3 with 1, gives root 1.
        if (a != b)
            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }
};

// One entry of a node's adjacency list; a branch is listed at both of its ends, each time with the
// opposite node.
struct Edge {
    int branch;
    int other;
};

// Biconnected blocks by Tarjan's depth-first search over a stack of branches. The entering branch
// itself is skipped, not the node it came from, so that parallel branches form a block.
class BlockFinder {
public:
    // The adjacency is held by reference and must outlive the finder. A discovery number of 0
    // means not visited, and a branch that is absent from the adjacency keeps block -1.
    BlockFinder(const std::vector<std::vector<Edge>>& adjacency, size_t branchCount)
        : block(branchCount, -1), adj_(adjacency), disc_(adjacency.size(), 0), low_(adjacency.size(), 0)
    {
    }

    void run(int groundNode)
    {
        if (groundNode >= 0)
            search(groundNode, -1);
        for (size_t u = 0; u < adj_.size(); ++u)
            if (disc_[u] == 0)
                search(static_cast<int>(u), -1);
    }

    std::vector<int> block;

private:
    // low_ is the earliest discovery number that a node's subtree can get back to. In a triangle
    // ground (1), a (2), b (3), the branch from b to ground gives low 1 to b and then to a; back
    // at ground 1 >= 1 holds, and the three stacked branches come off as one block. The recursion
    // is as deep as the longest path followed.
    void search(int u, int entering)
    {
        ++counter_;
        disc_[static_cast<size_t>(u)] = low_[static_cast<size_t>(u)] = counter_;
        for (const Edge& edge : adj_[static_cast<size_t>(u)]) {
            if (edge.branch == entering)
                continue;
            const auto w = static_cast<size_t>(edge.other);
            if (disc_[w] == 0) {
                stack_.push_back(edge.branch);
                search(edge.other, edge.branch);
                low_[static_cast<size_t>(u)] = std::min(low_[static_cast<size_t>(u)], low_[w]);
                // Nothing below w gets back above u, so u separates that part from the rest, and
                // the branches stacked since the one entering w form a complete block. A dangling
                // branch ends up as a block of its own.
                if (low_[w] >= disc_[static_cast<size_t>(u)]) {
                    const int number = blocks_++;
                    while (!stack_.empty()) {
                        const int e = stack_.back();
                        stack_.pop_back();
                        block[static_cast<size_t>(e)] = number;
                        if (e == edge.branch)
                            break;
                    }
                }
            } else if (disc_[w] < disc_[static_cast<size_t>(u)]) {
                // A branch back to an earlier node. Seen later from that earlier end, its other
                // node has the larger number and both tests fail, so it is stacked only once.
                stack_.push_back(edge.branch);
                low_[static_cast<size_t>(u)] = std::min(low_[static_cast<size_t>(u)], disc_[w]);
            }
        }
    }

    const std::vector<std::vector<Edge>>& adj_;
    std::vector<int> disc_;
    std::vector<int> low_;
    std::vector<int> stack_;
    int counter_ = 0;
    int blocks_ = 0;
};

// The setup's per-component lists may be shorter than the description's: the description fills in.
double valueOf(const Schematic& s, const Setup& st, size_t i)
{
    return i < st.values.size() ? st.values[i] : s.components[i].value;
}
double dcrOf(const Schematic& s, const Setup& st, size_t i)
{
    return i < st.dcr.size() ? st.dcr[i] : s.components[i].dcr;
}
Taper taperOf(const Schematic& s, const Setup& st, size_t i)
{
    return i < st.tapers.size() ? st.tapers[i] : s.components[i].taper;
}

bool validPoint(const Schematic& s, int p) { return p >= 0 && static_cast<size_t>(p) < s.points.size(); }

std::string referenceOf(const Schematic& s, int component)
{
    if (component >= 0 && static_cast<size_t>(component) < s.components.size())
        return s.components[static_cast<size_t>(component)].ref;
    return {};
}

// Holds references to its three arguments and fills its tables as it goes, so one instance serves
// for one run.
class Builder {
public:
    Builder(const Schematic& s, const Setup& st, Structure& out) : s_(s), st_(st), out_(out) {}

    // The order matters. Contacts need the settled switch positions; the block must be known
    // before the output can be attached and chains merged; and merging must precede the counts,
    // because it lowers the number of reactive elements and removes nodes that would otherwise
    // need a terminal.
    bool run()
    {
        settleSwitches();
        connectPoints();
        numberNodes();
        addComponentBranches();
        if (!addSourceAndLoad())
            return false;
        findSignalBlock();
        attachOutput();
        protectNodes();
        if (!mergeSeriesChains())
            return false;
        if (!collectReactive())
            return false;
        if (!checkCapacitorLoops())
            return false;
        if (!checkInductorCutSets())
            return false;
        if (!numberTerminals())
            return false;
        if (!reduceConductance())
            return false;
        writeResult();
        return true;
    }

private:
    // Returns false so that a step can store its message and stop in a single return statement.
    bool fail(std::string text)
    {
        out_.error = std::move(text);
        return false;
    }

    // Tables already sized by node do not grow with this count; a caller that adds nodes after
    // they exist has to extend them, as mergeChain does.
    int newNode() { return nodeCount_++; }

    // Appending may move the whole vector, so callers keep the returned index across calls, not a
    // reference to a branch.
    int addBranch(int a, int b, int kind, double value, int component)
    {
        Branch br;
        br.nodeA = a;
        br.nodeB = b;
        br.kind = kind;
        br.value = value;
        br.component = component;
        branches_.push_back(br);
        return static_cast<int>(branches_.size()) - 1;
    }

    // Gives -1 for a component without a valid control; callers still have to check the upper
    // limit, which differs between knobs and switches.
    int controlSlot(size_t component) const
    {
        if (component >= s_.controlOfComponent.size())
            return -1;
        const int c = s_.controlOfComponent[component];
        if (c < 0 || static_cast<size_t>(c) >= s_.controls.size())
            return -1;
        return s_.controls[static_cast<size_t>(c)].slot;
    }

    // Step 1 comes first so that even a refused structure tells the engine where the switches
    // stand.
    void settleSwitches()
    {
        for (const Control& control : s_.controls)
            if (control.isSwitch && control.slot >= 0 && control.slot < kSwitchSlots)
                out_.switchPositions[static_cast<size_t>(control.slot)] = effectivePosition(s_, st_, control.slot);
    }

    void connectPoints()
    {
        UnionFind uf(s_.points.size());
        for (size_t w = 0; w < s_.wires.size(); ++w) {
            const Wire& wire = s_.wires[w];
            if (!wireOpen(s_, st_, static_cast<int>(w)) && validPoint(s_, wire.from) && validPoint(s_, wire.to))
                uf.join(wire.from, wire.to);
        }
        // Every point marked as ground joins the reference one, so separate ground symbols act as
        // one node without a wire between them.
        if (validPoint(s_, s_.ground))
            for (size_t p = 0; p < s_.points.size(); ++p)
                if (s_.points[p].ground)
                    uf.join(static_cast<int>(p), s_.ground);
        for (size_t i = 0; i < s_.components.size(); ++i) {
            const Component& c = s_.components[i];
            if (c.kind != Kind::Switch || !validPoint(s_, c.common))
                continue;
            const int slot = controlSlot(i);
            if (slot < 0 || slot >= kSwitchSlots)
                continue;
            const int position = out_.switchPositions[static_cast<size_t>(slot)];
            // Positions count from 1, so position 2 reads c.positions[1]. Position 0, or one
            // beyond the list, leaves the common point joined to no contact.
            if (position < 1 || static_cast<size_t>(position) > c.positions.size())
                continue;
            const int contact = c.positions[static_cast<size_t>(position - 1)];
            if (validPoint(s_, contact))  // an open contact joins nothing
                uf.join(c.common, contact);
        }
        classOf_.resize(s_.points.size());
        // Read only after the last join, because any join can still change a root.
        for (size_t p = 0; p < s_.points.size(); ++p) classOf_[p] = uf.find(static_cast<int>(p));
    }

    // Gives classes consecutive numbers in the order of their first point: roots 0, 0, 2, 0 become
    // nodes 0, 0, 1, 0. Later tables can then be plain vectors indexed by node.
    void numberNodes()
    {
        std::vector<int> nodeOfClass(s_.points.size(), -1);
        pointNode_.resize(s_.points.size());
        for (size_t p = 0; p < s_.points.size(); ++p) {
            int& node = nodeOfClass[static_cast<size_t>(classOf_[p])];
            if (node < 0)
                node = newNode();
            pointNode_[p] = node;
        }
        // A record that names no such point (never one from the reader) gets a node of its own,
        // so that a malformed description builds a silent network instead of crashing.
        auto nodeOfPoint = [this](int p) { return validPoint(s_, p) ? pointNode_[static_cast<size_t>(p)] : newNode(); };
        groundNode_ = nodeOfPoint(s_.ground);
        inputNode_ = nodeOfPoint(s_.input);
        outputNode_ = nodeOfPoint(s_.output);
    }

    void addComponentBranches()
    {
        for (size_t i = 0; i < s_.components.size(); ++i) {
            const Component& c = s_.components[i];
            const int index = static_cast<int>(i);
            const size_t pinCount = c.kind == Kind::Pot ? 3 : 2;
            // Switches get no branch because their closed contacts are already merged into nodes.
            // A component with missing or invalid pins is passed over, and so stays marked as
            // unused.
            if (c.kind == Kind::Switch || c.pins.size() < pinCount)
                continue;
            bool pinsValid = true;
            for (size_t k = 0; k < pinCount; ++k) pinsValid = pinsValid && validPoint(s_, c.pins[k]);
            if (!pinsValid)
                continue;
            const int n1 = pointNode_[static_cast<size_t>(c.pins[0])];
            const int n2 = pointNode_[static_cast<size_t>(c.pins[1])];
            switch (c.kind) {
            case Kind::Resistor: addBranch(n1, n2, kResistive, valueOf(s_, st_, i), index); break;
            case Kind::Capacitor: addBranch(n1, n2, kCapacitor, valueOf(s_, st_, i), index); break;
            case Kind::Inductor: {
                const double dcr = dcrOf(s_, st_, i);
                // The winding resistance becomes a separate branch behind a new inner node, under
                // the same component index. Nothing else touches that node, so a later chain merge
                // can fold the resistance into its neighbours.
                if (dcr > 0.0) {
                    const int inner = newNode();
                    addBranch(n1, inner, kInductor, valueOf(s_, st_, i), index);
                    addBranch(inner, n2, kResistive, dcr, index);
                } else {
                    addBranch(n1, n2, kInductor, valueOf(s_, st_, i), index);
                }
                break;
            }
            case Kind::Pot: {
                const int n3 = pointNode_[static_cast<size_t>(c.pins[2])];
                // The track splits at the second pin into two branches whose fixed part is 0, so
                // their whole resistance comes from the term. The same term serves both, with only
                // `reversed` changed; a slot outside the knob range falls back to 0.
                PotTerm term;
                const int slot = controlSlot(i);
                term.slot = slot >= 0 && slot < kKnobSlots ? slot : 0;
                term.taper = taperOf(s_, st_, i);
                term.ohms = valueOf(s_, st_, i);
                term.reversed = false;
                const int a = addBranch(n1, n2, kResistive, 0.0, index);
                branches_[static_cast<size_t>(a)].termCount = 1;
                branches_[static_cast<size_t>(a)].terms[0] = term;
                term.reversed = true;
                const int b = addBranch(n2, n3, kResistive, 0.0, index);
                branches_[static_cast<size_t>(b)].termCount = 1;
                branches_[static_cast<size_t>(b)].terms[0] = term;
                break;
            }
            case Kind::Switch: break;
            }
        }
    }

    bool addSourceAndLoad()
    {
        // A positive source resistance puts the ideal source on a new node behind it, so even a
        // grounded input leaves a solvable loop. Otherwise the ideal source sits directly on the
        // input, which must then differ from ground.
        if (st_.source > 0.0) {
            const int inner = newNode();
            sourceBranch_ = addBranch(inner, groundNode_, kSource, 1.0, -1);
            addBranch(inner, inputNode_, kResistive, st_.source, -1);
        } else {
            if (inputNode_ == groundNode_)
                return fail(
                    "L'entrée est reliée directement à la masse : la source idéale est en "
                    "court-circuit.");
            sourceBranch_ = addBranch(inputNode_, groundNode_, kSource, 1.0, -1);
        }
        // An infinite load means an open output and adds nothing. Across a grounded output a load
        // would have both ends on one node.
        if (std::isfinite(st_.load) && st_.load > 0.0 && outputNode_ != groundNode_)
            addBranch(outputNode_, groundNode_, kResistive, st_.load, -1);
        return true;
    }

    // Current from the source can flow only in branches that share a loop with it, which is what
    // its biconnected block contains. Dangling parts and loops that hang from a single node fall
    // into other blocks and are dropped here.
    void findSignalBlock()
    {
        adjacency_.assign(static_cast<size_t>(nodeCount_), {});
        for (size_t e = 0; e < branches_.size(); ++e) {
            const Branch& br = branches_[e];
            // With both ends on one node there is no voltage across the branch. It stays out of
            // the adjacency, and the same test below keeps it out of the block.
            if (br.nodeA == br.nodeB)
                continue;
            adjacency_[static_cast<size_t>(br.nodeA)].push_back({static_cast<int>(e), br.nodeB});
            adjacency_[static_cast<size_t>(br.nodeB)].push_back({static_cast<int>(e), br.nodeA});
        }
        BlockFinder finder(adjacency_, branches_.size());
        finder.run(groundNode_);

        // This is a real block number, since the source's two ends differ: one is either a fresh
        // node or an input already checked against ground.
        const int signal = finder.block[static_cast<size_t>(sourceBranch_)];
        inBlock_.assign(branches_.size(), false);
        blockNode_.assign(static_cast<size_t>(nodeCount_), false);
        for (size_t e = 0; e < branches_.size(); ++e) {
            const Branch& br = branches_[e];
            if (br.nodeA == br.nodeB || finder.block[e] != signal)
                continue;
            inBlock_[e] = true;
            blockNode_[static_cast<size_t>(br.nodeA)] = true;
            blockNode_[static_cast<size_t>(br.nodeB)] = true;
            if (br.component >= 0)
                out_.usedComponents[static_cast<size_t>(br.component)] = true;
        }
    }

    // An output that hangs on the signal block through parts that carry no current (nothing but
    // an open end beyond them) takes the voltage of the node where it hangs.
    void attachOutput()
    {
        // A grounded output keeps ground as its attachment, which writeResult turns into a zero
        // output.
        if (outputNode_ == groundNode_ || blockNode_[static_cast<size_t>(outputNode_)]) {
            attachment_ = outputNode_;
            return;
        }
        // Breadth-first search over the full adjacency, outside the block. It can stop at the
        // first block node: a path outside the block joining two different block nodes would
        // itself have been part of the block.
        std::vector<bool> reached(static_cast<size_t>(nodeCount_), false);
        std::vector<int> queue{outputNode_};
        reached[static_cast<size_t>(outputNode_)] = true;
        for (size_t head = 0; head < queue.size(); ++head) {
            for (const Edge& edge : adjacency_[static_cast<size_t>(queue[head])]) {
                const auto w = static_cast<size_t>(edge.other);
                if (reached[w])
                    continue;
                reached[w] = true;
                if (blockNode_[w]) {
                    attachment_ = edge.other;
                    return;
                }
                queue.push_back(edge.other);
            }
        }
        // No path leads to the signal block, so the output reads zero instead of making the build
        // fail.
        out_.outputIsolated = true;
        attachment_ = -1;
    }

    // Marks the nodes where the circuit is driven or read. If a chain merge swallowed one of them,
    // the voltage there would no longer exist in the reduced network.
    void protectNodes()
    {
        protected_.assign(static_cast<size_t>(nodeCount_), false);
        const Branch& source = branches_[static_cast<size_t>(sourceBranch_)];
        for (int node : {groundNode_, inputNode_, outputNode_, source.nodeA, source.nodeB, attachment_})
            if (node >= 0)
                protected_[static_cast<size_t>(node)] = true;
    }

    // Merging a series chain changes no response but shrinks the network the engine solves; the
    // order inductor, resistor, capacitor is fixed so that state ids stay put across rebuilds.
    bool mergeSeriesChains()
    {
        // Fixed before merging starts, so branches appended by mergeChain are not walked again and
        // have no entry in `touching` or `walked`.
        const size_t existing = branches_.size();
        std::vector<std::vector<int>> touching(static_cast<size_t>(nodeCount_));
        for (size_t e = 0; e < existing; ++e) {
            if (!inBlock_[e])
                continue;
            touching[static_cast<size_t>(branches_[e].nodeA)].push_back(static_cast<int>(e));
            touching[static_cast<size_t>(branches_[e].nodeB)].push_back(static_cast<int>(e));
        }
        std::vector<bool> walked(existing, false);
        const int limit = static_cast<int>(existing);
        // Valid only for a node with exactly two branches, which is why `passes` is tested before
        // each call.
        auto otherAt = [&touching](int node, int branch) {
            const std::vector<int>& list = touching[static_cast<size_t>(node)];
            return list[0] == branch ? list[1] : list[0];
        };
        auto passes = [&](int node) {
            return !protected_[static_cast<size_t>(node)] && touching[static_cast<size_t>(node)].size() == 2;
        };

        for (size_t bi = 0; bi < existing; ++bi) {
            const int b = static_cast<int>(bi);
            if (!inBlock_[bi] || walked[bi] || b == sourceBranch_)
                continue;

            int node = branches_[bi].nodeA;
            int first = b;
            // Walks back from nodeA to where the chain begins, since the loop over branches may
            // enter a chain in its middle. Meeting b again means a closed ring, and the step limit
            // bounds the walk in any case.
            for (int steps = 0; passes(node) && steps < limit; ++steps) {
                const int other = otherAt(node, first);
                if (other == b || other == sourceBranch_)
                    break;
                node = branches_[static_cast<size_t>(other)].far(node);
                first = other;
            }
            const int start = node;

            std::vector<int> chain;
            int edge = first;
            node = start;
            // Walks forward from the start and collects the branches in order. Marking them as
            // walked keeps the outer loop from handling the same chain again from another of its
            // branches.
            for (int steps = 0;; ++steps) {
                chain.push_back(edge);
                walked[static_cast<size_t>(edge)] = true;
                node = branches_[static_cast<size_t>(edge)].far(node);
                if (!passes(node) || steps + 1 >= limit)
                    break;
                const int other = otherAt(node, edge);
                if (other == sourceBranch_ || walked[static_cast<size_t>(other)])
                    break;
                edge = other;
            }
            const int end = node;

            // A single branch has nothing to merge, and a chain that returns to its start has no
            // two distinct ends for the merged branch to span.
            if (chain.size() < 2 || start == end)
                continue;
            if (!mergeChain(chain, start, end))
                return false;
        }
        return true;
    }

    // Replaces a chain by at most one inductor, one resistor and one capacitor. A chain of 10000
    // ohms, 22e-9 F and 4700 ohms becomes 14700 ohms and 22e-9 F, with one inner node instead of
    // two.
    bool mergeChain(const std::vector<int>& chain, int start, int end)
    {
        double inductance = 0.0, elastance = 0.0, ohms = 0.0;
        int inductorIndex = -1, capacitorIndex = -1, resistorIndex = -1;
        bool anyResistive = false;
        int termCount = 0;
        std::array<PotTerm, kMaxPotTerms> terms{};
        // A merged piece takes the lowest component index among its parts; -1 is ignored, so the
        // source resistance or the load does not hide a real component.
        auto smallest = [](int current, int index) {
            return index >= 0 && (current < 0 || index < current) ? index : current;
        };
        for (int e : chain) {
            const Branch& br = branches_[static_cast<size_t>(e)];
            switch (br.kind) {
            case kInductor:
                inductance += br.value;
                inductorIndex = smallest(inductorIndex, br.component);
                break;
            case kCapacitor:
                // Series capacitors add by their inverses: two of 10e-9 F give 1e8 + 1e8 = 2e8,
                // which is turned back into 5e-9 F below.
                elastance += 1.0 / br.value;
                capacitorIndex = smallest(capacitorIndex, br.component);
                break;
            // Reached by resistive branches only, because the walks stop at the source. Pot tracks
            // add 0 to the fixed ohms, and their terms are carried over so that the merged branch
            // still follows each knob.
            default:
                anyResistive = true;
                ohms += br.value;
                resistorIndex = smallest(resistorIndex, br.component);
                if (termCount + br.termCount > kMaxPotTerms)
                    return fail("Trop de pistes de potentiomètres en série dans une même branche.");
                for (int k = 0; k < br.termCount; ++k)
                    terms[static_cast<size_t>(termCount++)] = br.terms[static_cast<size_t>(k)];
                break;
            }
        }
        // The replaced branches stay in the table, so existing indices remain valid; leaving the
        // block is what removes them from the later steps.
        for (int e : chain) inBlock_[static_cast<size_t>(e)] = false;

        struct Piece {
            int kind;
            double value;
            int component;
        };
        std::vector<Piece> pieces;
        if (inductance > 0.0)
            pieces.push_back({kInductor, inductance, inductorIndex});
        if (anyResistive)
            pieces.push_back({kResistive, ohms, resistorIndex});
        if (elastance > 0.0)
            pieces.push_back({kCapacitor, 1.0 / elastance, capacitorIndex});

        int from = start;
        for (size_t k = 0; k < pieces.size(); ++k) {
            int to = end;
            if (k + 1 < pieces.size()) {
                to = newNode();
                // The node tables grow together with newNode, otherwise the new number would index
                // past their end.
                blockNode_.push_back(true);
                protected_.push_back(false);
            }
            const int e = addBranch(from, to, pieces[k].kind, pieces[k].value, pieces[k].component);
            if (pieces[k].kind == kResistive) {
                branches_[static_cast<size_t>(e)].termCount = termCount;
                branches_[static_cast<size_t>(e)].terms = terms;
            }
            // Keeps this table aligned with branches_, whose new entry was appended just above.
            inBlock_.push_back(true);
            from = to;
        }
        return true;
    }

    bool collectReactive()
    {
        for (size_t e = 0; e < branches_.size(); ++e)
            if (inBlock_[e] && (branches_[e].kind == kCapacitor || branches_[e].kind == kInductor))
                reactive_.push_back(static_cast<int>(e));
        // Merged branches sit at the end of the table, whatever their component. Sorting by
        // component index restores the schematic's order, which becomes the order of the states.
        std::stable_sort(reactive_.begin(), reactive_.end(), [this](int x, int y) {
            return branches_[static_cast<size_t>(x)].component < branches_[static_cast<size_t>(y)].component;
        });
        if (reactive_.size() > static_cast<size_t>(kMaxReactive))
            return fail("Trop d'éléments réactifs en service à la fois : " + decimalText(reactive_.size()) + ", pour " +
                        decimalText(kMaxReactive) + " au plus.");
        return true;
    }

    // A loop of capacitors and the ideal source fixes a capacitor voltage by the others: the
    // state-space form has no independent state for it.
    bool checkCapacitorLoops()
    {
        // The source's ends are joined first, as an ideal source fixes the voltage between them.
        // Each capacitor then joins its own ends, and one whose ends are already joined closes a
        // loop: of two capacitors in parallel, the second is refused and named.
        UnionFind uf(static_cast<size_t>(nodeCount_));
        const Branch& source = branches_[static_cast<size_t>(sourceBranch_)];
        uf.join(source.nodeA, source.nodeB);
        for (int e : reactive_) {
            const Branch& br = branches_[static_cast<size_t>(e)];
            if (br.kind != kCapacitor)
                continue;
            if (uf.find(br.nodeA) == uf.find(br.nodeB))
                return fail("Le composant " + referenceOf(s_, br.component) +
                            " ferme une boucle formée seulement de condensateurs et de la source : "
                            "ce cas n'est pas simulé.");
            uf.join(br.nodeA, br.nodeB);
        }
        return true;
    }

    // Dually, inductors that alone cut part of the network from ground fix one inductor current by
    // the others.
    bool checkInductorCutSets()
    {
        // Joins the ends of each block branch that is not an inductor, then requires both ends of
        // each inductor to be in ground's class. A node where three inductors meet and nothing
        // else touches fails this test, because their currents must sum to zero there.
        UnionFind uf(static_cast<size_t>(nodeCount_));
        for (size_t e = 0; e < branches_.size(); ++e)
            if (inBlock_[e] && branches_[e].kind != kInductor)
                uf.join(branches_[e].nodeA, branches_[e].nodeB);
        const int ground = uf.find(groundNode_);
        for (int e : reactive_) {
            const Branch& br = branches_[static_cast<size_t>(e)];
            if (br.kind != kInductor)
                continue;
            if (uf.find(br.nodeA) != ground || uf.find(br.nodeB) != ground)
                return fail("La self " + referenceOf(s_, br.component) +
                            " forme avec d'autres selfs une coupure du circuit : ce cas n'est pas "
                            "simulé.");
        }
        return true;
    }

    bool numberTerminals()
    {
        const auto nodes = static_cast<size_t>(nodeCount_);
        keptIndex_.assign(nodes, -1);
        terminalOf_.assign(nodes, -1);
        std::vector<bool> needsTerminal(nodes, false);
        // A node needs a terminal when a reactive element, a pot track or the source touches it,
        // since those are added at assembly. The output's attachment is added below because its
        // voltage has to be read.
        for (size_t e = 0; e < branches_.size(); ++e) {
            if (!inBlock_[e] || branches_[e].plainResistor())
                continue;
            needsTerminal[static_cast<size_t>(branches_[e].nodeA)] = true;
            needsTerminal[static_cast<size_t>(branches_[e].nodeB)] = true;
        }
        if (!out_.outputIsolated && attachment_ >= 0 && attachment_ != groundNode_)
            needsTerminal[static_cast<size_t>(attachment_)] = true;

        int terminals = 0;
        for (size_t node = 0; node < nodes; ++node) {
            // Nodes emptied by chain merging are still marked here. They get a row but no
            // terminal, and the leak on the diagonal in reduceConductance is what keeps that row
            // solvable.
            if (!blockNode_[node] || static_cast<int>(node) == groundNode_)
                continue;
            keptIndex_[node] = static_cast<int>(kept_.size());
            kept_.push_back(static_cast<int>(node));
            // Terminals are numbered in the same node order as kept_, so the r-th terminal row
            // gathered in reduceConductance is terminal r.
            if (needsTerminal[node])
                terminalOf_[node] = terminals++;
        }
        if (terminals > kMaxTerminals)
            return fail("Trop de bornes après réduction : " + decimalText(terminals) + ", pour " +
                        decimalText(kMaxTerminals) + " au plus.");
        out_.terminalCount = terminals;
        return true;
    }

    // Kron reduction: the nodes that only fixed resistors touch carry no state and no knob, so
    // they are eliminated once here instead of in every assembly on the audio thread.
    bool reduceConductance()
    {
        const size_t k = kept_.size();
        std::vector<double> g(k * k, 0.0);
        for (size_t i = 0; i < k; ++i) g[i * k + i] = 1e-12;  // a leak to ground keeps floating parts solvable
        for (size_t e = 0; e < branches_.size(); ++e) {
            const Branch& br = branches_[e];
            if (!inBlock_[e] || !br.plainResistor())
                continue;
            // Usual nodal stamp: 1000 ohms between a and b adds 0.001 to both diagonal entries and
            // takes 0.001 from the two entries that couple them. Ground has no row, so a resistor
            // to ground touches one diagonal entry only.
            const double cond = 1.0 / br.value;
            const int a = keptIndex_[static_cast<size_t>(br.nodeA)];
            const int b = keptIndex_[static_cast<size_t>(br.nodeB)];
            if (a >= 0)
                g[static_cast<size_t>(a) * k + static_cast<size_t>(a)] += cond;
            if (b >= 0)
                g[static_cast<size_t>(b) * k + static_cast<size_t>(b)] += cond;
            if (a >= 0 && b >= 0) {
                g[static_cast<size_t>(a) * k + static_cast<size_t>(b)] -= cond;
                g[static_cast<size_t>(b) * k + static_cast<size_t>(a)] -= cond;
            }
        }

        const auto t = static_cast<size_t>(out_.terminalCount);
        if (t == 0)
            return true;
        std::vector<size_t> terminalRows, internalRows;
        for (size_t i = 0; i < k; ++i)
            (terminalOf_[static_cast<size_t>(kept_[i])] >= 0 ? terminalRows : internalRows).push_back(i);

        out_.conductance.assign(t * t, 0.0);
        for (size_t r = 0; r < t; ++r)
            for (size_t c = 0; c < t; ++c) out_.conductance[r * t + c] = g[terminalRows[r] * k + terminalRows[c]];

        const size_t m = internalRows.size();
        if (m == 0)
            return true;
        // Works on copies because the solve overwrites both: gii is destroyed and x comes back as
        // the inverse of gii times the internal-to-terminal block. g stays intact for the product
        // below.
        std::vector<double> gii(m * m), x(m * t);
        for (size_t r = 0; r < m; ++r) {
            for (size_t c = 0; c < m; ++c) gii[r * m + c] = g[internalRows[r] * k + internalRows[c]];
            for (size_t c = 0; c < t; ++c) x[r * t + c] = g[internalRows[r] * k + terminalRows[c]];
        }
        if (!solve(gii, x, static_cast<int>(m), static_cast<int>(t)))
            return fail("La partie résistive du circuit est singulière.");
        for (size_t r = 0; r < t; ++r)
            for (size_t c = 0; c < t; ++c) {
                // Subtracts what flows through the internal nodes. One internal node tied to three
                // terminals by 1000 ohms each has 0.003 on its diagonal, leak aside, so each pair
                // of terminals gets -0.001 * 0.001 / 0.003, about -0.000333: the same as 3000 ohms
                // between them.
                double sum = 0.0;
                for (size_t i = 0; i < m; ++i) sum += g[terminalRows[r] * k + internalRows[i]] * x[i * t + c];
                out_.conductance[r * t + c] -= sum;
            }
        return true;
    }

    // Terminal -1 stands for ground. The block nodes passed in by writeResult have been given
    // terminals by numberTerminals.
    int terminal(int node) const { return node == groundNode_ ? -1 : terminalOf_[static_cast<size_t>(node)]; }

    void writeResult()
    {
        for (size_t e = 0; e < branches_.size(); ++e) {
            const Branch& br = branches_[e];
            if (!inBlock_[e] || br.kind != kResistive || br.termCount == 0)
                continue;
            Structure::VarR var;
            var.nodeA = terminal(br.nodeA);
            var.nodeB = terminal(br.nodeB);
            var.fixedOhms = br.value;
            var.termCount = br.termCount;
            var.terms = br.terms;
            out_.variableResistors.push_back(var);
        }
        // Only nodeA is recorded, as the source's other end is ground in both ways of building it.
        out_.sourceTerminal = terminal(branches_[static_cast<size_t>(sourceBranch_)].nodeA);
        for (int e : reactive_) {
            const Branch& br = branches_[static_cast<size_t>(e)];
            Structure::Reactive r;
            r.nodeA = terminal(br.nodeA);
            r.nodeB = terminal(br.nodeB);
            r.value = br.value;
            r.isCapacitor = br.kind == kCapacitor;
            // The low bit holds the kind, so component 3 gives 6 as an inductor and 7 as a
            // capacitor. The id depends on the component index and not on the position in the
            // list, which shifts when a switch brings other elements into service.
            r.id = 2 * br.component + (r.isCapacitor ? 1 : 0);
            out_.reactiveElements.push_back(r);
        }
        if (!out_.outputIsolated && attachment_ >= 0 && attachment_ != groundNode_) {
            out_.outputTerminal = terminal(attachment_);
            out_.outputScale = 1.0;
        } else {
            out_.outputTerminal = -1;
            out_.outputScale = 0.0;
        }
        // Set last, so that a build refused at an earlier step does not pass for a usable one.
        out_.ok = true;
    }

    const Schematic& s_;
    const Setup& st_;
    Structure& out_;

    std::vector<int> classOf_;
    std::vector<int> pointNode_;
    int nodeCount_ = 0;
    int groundNode_ = -1;
    int inputNode_ = -1;
    int outputNode_ = -1;
    std::vector<Branch> branches_;
    int sourceBranch_ = -1;
    std::vector<std::vector<Edge>> adjacency_;
    // One flag per branch, parallel to branches_; cleared when a merge replaces the branch.
    std::vector<bool> inBlock_;
    std::vector<bool> blockNode_;
    // Node whose voltage is the output, or -1 when the output is isolated.
    int attachment_ = -1;
    std::vector<bool> protected_;
    std::vector<int> reactive_;
    // Block nodes other than ground, in node order; keptIndex_ is the reverse lookup, with -1 for
    // nodes that are not kept.
    std::vector<int> kept_;
    std::vector<int> keptIndex_;
    std::vector<int> terminalOf_;
};

}  // namespace

// Returns a structure even when the circuit is refused, so the caller must check `ok` before using
// it; `error` then holds the reason and the switch positions are already filled in. usedComponents
// is sized before the run because findSignalBlock writes to it by component index.
std::unique_ptr<Structure> buildStructure(const Schematic& schematic, const Setup& setup)
{
    auto structure = std::make_unique<Structure>();
    structure->usedComponents.assign(schematic.components.size(), false);
    Builder builder(schematic, setup, *structure);
    if (!builder.run())
        structure->ok = false;
    return structure;
}

}  // namespace qrn
