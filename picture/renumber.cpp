/*
 * Works out new designators from the drawing and stores them only when at least one changes.
 * renumberedRefs starts from the current designators, sorts the parts it can number into two
 * groups by prefix, in use and not, and hands each to number, which orders the parts into rows and
 * overwrites their entries by component index. The group in use has to go first to get the low
 * numbers. Without a drawing the current designators come back as they are.
 */
#include "picture/renumber.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/drawing.h"
#include "picture/export_selection.h"

namespace qrn {

namespace {

struct Item {
    int component = -1;
    Pt centre;
};

using Groups = std::map<std::string, std::vector<Item>>;  // byte order of the prefixes

// A plain range test, since std::isdigit is undefined for the negative char values that UTF-8
// bytes can have.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

void number(const Groups& groups, std::map<std::string, int>& counters, std::vector<std::string>& refs)
{
    for (const auto& [prefix, unsorted] : groups) {
        std::vector<Item> items = unsorted;
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.centre.y < b.centre.y - 1e-9; });
        // A row is measured from its first item, so a slanting run of parts does not chain into one row.
        std::size_t start = 0;
        while (start < items.size()) {
            const double y0 = items[start].centre.y;
            // With parts at y 0, 2 and 4, the first row takes 0 and 2; 4 is past 0 + 3 and starts
            // the next row, though it lies only 2 below its neighbour.
            std::size_t end = start + 1;
            while (end < items.size() && items[end].centre.y <= y0 + 3.0 + 1e-9) ++end;
            // Parts at the same x keep the top-to-bottom order of the first sort.
            std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(start),
                             items.begin() + static_cast<std::ptrdiff_t>(end),
                             [](const Item& a, const Item& b) { return a.centre.x < b.centre.x - 1e-9; });
            for (std::size_t i = start; i < end; ++i) {
                const int n = ++counters[prefix];
                char buf[16];
                const auto last = std::to_chars(buf, buf + sizeof buf, n).ptr;
                refs[static_cast<std::size_t>(items[i].component)] = prefix + std::string(buf, last);
            }
            start = end;
        }
    }
}

}  // namespace

std::vector<std::string> renumberedRefs(const Schematic& s, const Setup& setup)
{
    std::vector<std::string> refs;
    refs.reserve(s.components.size());
    for (std::size_t c = 0; c < s.components.size(); ++c) refs.push_back(refOf(s, setup, static_cast<int>(c)));
    if (!s.drawing.present)
        return refs;

    const ExportSelection selection = exportSelection(s, setup);
    Groups inUse;
    Groups others;
    for (std::size_t c = 0; c < s.components.size(); ++c) {
        const Component& comp = s.components[c];
        if (comp.kind == Kind::Switch)
            continue;
        const int symbol = c < s.drawing.symbolOfComponent.size() ? s.drawing.symbolOfComponent[c] : -1;
        if (symbol < 0 || static_cast<std::size_t>(symbol) >= s.drawing.symbols.size())
            continue;
        // The prefix comes from the description's designator, so a user-set one is renumbered too.
        const std::string& ref = comp.ref;
        // Walks back over the trailing digits: "R12" ends with digits at 1 and the prefix "R". A
        // designator without trailing digits, or made of digits alone, is left as it is.
        std::size_t digits = ref.size();
        while (digits > 0 && isDigit(ref[digits - 1])) --digits;
        if (digits == ref.size() || digits == 0)
            continue;
        // The default scale, not the one chosen for display, so that the numbering does not depend
        // on how large the symbols are drawn.
        const Box box = symbolGeometry(s, symbol, kDefaultSymbolScale).box;
        const Item item{static_cast<int>(c), {(box.x0 + box.x1) / 2.0, (box.y0 + box.y1) / 2.0}};
        const bool used = c < selection.components.size() && selection.components[c];
        (used ? inUse : others)[ref.substr(0, digits)].push_back(item);
    }
    // One counter per prefix across both groups: the parts not in use continue the numbering.
    std::map<std::string, int> counters;
    number(inUse, counters, refs);
    number(others, counters, refs);
    return refs;
}

bool renumber(const Schematic& s, Setup& setup)
{
    std::vector<std::string> refs = renumberedRefs(s, setup);
    bool differs = false;
    for (std::size_t c = 0; c < refs.size(); ++c)
        if (refs[c] != refOf(s, setup, static_cast<int>(c)))
            differs = true;
    if (!differs)
        return false;
    setup.refs = std::move(refs);
    return true;
}

}  // namespace qrn
