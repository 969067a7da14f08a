/*
 * Builds the parts table from the components that the export selection keeps, switches left out.
 * Each one becomes an item with its printed value and series text; the items are sorted by kind
 * and value, then those of one kind that print alike are merged into a row. Values come from the
 * setup where it has an entry for the component, otherwise from the schematic. Because merging
 * compares printed text, 4700 and 4701 ohms share a row. Designators are joined last, once a row's
 * members are complete.
 */
#include "dossier/parts_list.h"

#include <algorithm>
#include <cstdint>

#include "dossier/number_text.h"
#include "dossier/texts.h"
#include "picture/export_selection.h"

namespace qrn {

namespace {

// One component before merging. The sort needs the number and the merge needs the text, so both
// are kept; component is an index into schematic.components.
struct Item {
    int kind = 0;
    double value = 0.0;
    std::string text;
    std::string series;
    bool offSeries = false;
    int component = -1;
};

// Kinds without a rank of their own share 4 and are ordered among themselves by value alone.
int kindRank(Kind kind)
{
    switch (kind) {
    case Kind::Resistor: return 0;
    case Kind::Pot: return 1;
    case Kind::Capacitor: return 2;
    case Kind::Inductor: return 3;
    default: return 4;
    }
}

Series seriesOf(const DossierSeries& series, Kind kind)
{
    switch (kind) {
    case Kind::Resistor: return series.resistors;
    case Kind::Capacitor: return series.capacitors;
    case Kind::Inductor: return series.inductors;
    default: return series.pots;
    }
}

// The trailing decimal digits of a designator as a number (-1 when there are none) and the
// prefix before them. A run of digits too long for a number is capped: it still sorts after
// every shorter one.
std::pair<std::string_view, std::int64_t> splitRef(std::string_view ref)
{
    // The returned prefix is a view into the caller's text, which must outlive it.
    std::size_t start = ref.size();
    while (start > 0 && ref[start - 1] >= '0' && ref[start - 1] <= '9') --start;
    if (start == ref.size())
        return {ref, -1};
    std::int64_t number = 0;
    // Low enough that one more step, kCap * 10 + 9, still fits in 64 bits before min brings it
    // back down.
    constexpr std::int64_t kCap = INT64_MAX / 10 - 10;
    for (std::size_t i = start; i < ref.size(); ++i) number = std::min(kCap, number * 10 + (ref[i] - '0'));
    return {ref.substr(0, start), number};
}

}  // namespace

// Numbers compare as numbers, so R2 comes before R10, and a bare R, with number -1, before both.
// R1 and R01 count as equal, and the stable sort then keeps their order.
bool refLess(const std::string& a, const std::string& b)
{
    const auto [prefixA, numberA] = splitRef(a);
    const auto [prefixB, numberB] = splitRef(b);
    if (prefixA != prefixB)
        return prefixA < prefixB;
    return numberA < numberB;
}

std::vector<PartRow> partsList(const Schematic& schematic, const Setup& setup, const DossierSeries& series,
                               const std::map<std::string, std::string>& texts, char mark)
{
    const Texts text{&texts};
    const ExportSelection sel = exportSelection(schematic, setup);

    std::vector<Item> items;
    for (std::size_t i = 0; i < schematic.components.size(); ++i) {
        const Component& c = schematic.components[i];
        if (c.kind == Kind::Switch || i >= sel.components.size() || !sel.components[i])
            continue;
        Item item;
        item.kind = static_cast<int>(c.kind);
        item.component = static_cast<int>(i);
        item.value = i < setup.values.size() ? setup.values[i] : c.value;
        item.text = engineeringValue(c.kind, item.value, mark);
        // The taper becomes part of the text that rows are merged by, so two pots of equal value
        // but different taper words get separate rows. The inductor's resistance below works the
        // same way.
        if (c.kind == Kind::Pot)
            item.text += std::string(" ") + taperWord(i < setup.tapers.size() ? setup.tapers[i] : c.taper);
        if (c.kind == Kind::Inductor) {
            const double dcr = i < setup.dcr.size() ? setup.dcr[i] : c.dcr;
            if (dcr > 0.0)
                item.text += ", " + text("dossier.dcr", engineeringValue(Kind::Resistor, dcr, mark));
        }
        const Series s = seriesOf(series, c.kind);
        if (s == Series::libre) {
            item.series = text("dossier.parts.free");
        } else {
            const std::string name = s == Series::usuelles ? text("dossier.parts.usual") : std::string(seriesName(s));
            if (inSeries(item.value, s)) {
                item.series = name;
            } else {
                item.series = text("dossier.parts.outOfSeries") + " (" + name + ")";
                item.offSeries = true;
            }
        }
        items.push_back(std::move(item));
    }

    // Values within 1e-12 of each other count as equal, so that a value that went through a text
    // and back keeps its place in description order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        const int ra = kindRank(static_cast<Kind>(a.kind));
        const int rb = kindRank(static_cast<Kind>(b.kind));
        if (ra != rb)
            return ra < rb;
        // The margin is relative to the value, so it serves picofarads and megohms alike.
        return a.value < b.value * 0.999999999999;
    });

    std::vector<PartRow> rows;
    for (const Item& item : items) {
        // Searches every row, since items that print alike need not be neighbours: pots of one
        // value can alternate between tapers. Rows keep the order in which their first item
        // appears.
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const PartRow& r) { return r.kind == item.kind && r.value == item.text; });
        if (row == rows.end()) {
            PartRow fresh;
            fresh.kind = item.kind;
            fresh.value = item.text;
            fresh.series = item.series;
            fresh.offSeries = item.offSeries;
            rows.push_back(std::move(fresh));
            // push_back may move the rows and invalidate the iterator, so it is taken again.
            row = rows.end() - 1;
        }
        row->members.push_back(item.component);
    }

    for (PartRow& row : rows) {
        std::stable_sort(row.members.begin(), row.members.end(),
                         [&](int a, int b) { return refLess(refOf(schematic, setup, a), refOf(schematic, setup, b)); });
        for (std::size_t k = 0; k < row.members.size(); ++k) {
            if (k > 0)
                row.refs += ", ";
            row.refs += refOf(schematic, setup, row.members[k]);
        }
    }
    return rows;
}

}  // namespace qrn
