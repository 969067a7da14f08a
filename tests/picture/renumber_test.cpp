// Renumbering designators by drawing position. Faults here give a parts list that does not read
// like the drawing, renumber parts the user cannot renumber (switches), or keep offering the menu
// entry after it was applied.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/description_reader.h"
#include "core/setup.h"
#include "picture/renumber.h"

namespace {

using Strings = std::vector<std::string>;

struct Part {
    std::string ref;
    double cx, cy;     // wanted centre of the body box
    bool used = true;  // between input and output, else hanging from a dead point
    const char* type = "resistor";
};

// Resistors in parallel between input and output (in use) or from a dead point to the output (not
// in use), a load to ground, and an unplaced drawing whose symbols put each body centre where
// asked. The drawing is attached to the record directly, since renumbering only reads geometry.
qrn::Schematic circuit(const std::vector<Part>& parts)
{
    nlohmann::json doc = nlohmann::json::parse(R"({"format": 1,
      "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "dead"}, {"id": "k1"}],
      "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
      "wires": [],
      "components": [{"id": "load", "ref": "IN", "type": "resistor", "pins": ["out", "gnd"], "value": 10000},
                     {"id": "sw", "ref": "K7", "type": "switch", "common": "dead", "positions": ["k1", null]}],
      "controls": [{"parameter": "switch1", "elements": ["sw"]}]})");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& p = parts[i];
        doc["components"].push_back({{"id", "c" + std::to_string(i)},
                                     {"ref", p.ref},
                                     {"type", p.type},
                                     {"pins", {p.used ? "in" : "dead", "out"}},
                                     {"value", std::string(p.type) == "capacitor" ? 1e-7 : 1000.0}});
    }
    qrn::LoadResult r = qrn::loadSchematic(doc.dump());
    if (!r.ok)
        throw std::runtime_error(r.error);
    qrn::Schematic s = std::move(r.schematic);
    s.drawing.present = true;
    for (std::size_t c = 0; c < s.components.size(); ++c) {
        qrn::Symbol sym;
        sym.component = static_cast<int>(c);
        // A rotation-0 resistor or capacitor body is centred 2 units right of its anchor.
        sym.x = c < 2 ? 100.0 * static_cast<double>(c + 1) : parts[c - 2].cx - 2.0;
        sym.y = c < 2 ? 100.0 : parts[c - 2].cy;
        s.drawing.symbols.push_back(sym);
        s.drawing.symbolOfComponent.push_back(static_cast<int>(c));
    }
    return s;
}

// The renumbered designators of the parts, without the load and the switch.
Strings partRefs(const qrn::Schematic& s, const qrn::Setup& setup)
{
    const Strings all = qrn::renumberedRefs(s, setup);
    return Strings(all.begin() + 2, all.end());
}

struct Case {
    const char* name;
    std::vector<Part> parts;
    Strings want;
};

TEST(Renumber, ReadingOrderTable)
{
    const std::vector<Case> cases = {
        {"worked example: one row read by x, the unused part after",
         {{"R1", 30, 10.5}, {"R2", 10, 12}, {"R5", 20, 10}, {"R4", 0, 0, false}},
         {"R3", "R1", "R2", "R4"}},
        {"a row is measured from its first item", {{"R1", 30, 0}, {"R2", 10, 2.5}, {"R3", 20, 5}}, {"R2", "R1", "R3"}},
        {"y 3 apart: one row", {{"R1", 20, 0}, {"R2", 10, 3}}, {"R2", "R1"}},
        {"y 3.01 apart: two rows", {{"R1", 20, 0}, {"R2", 10, 3.01}}, {"R1", "R2"}},
        {"equal x keeps the y order", {{"R1", 10, 2}, {"R2", 10, 1}}, {"R2", "R1"}},
        {"equal y keeps component order", {{"R9", 10, 1}, {"R8", 10, 1}}, {"R1", "R2"}},
        {"in-use parts first within a prefix", {{"R1", 0, 0, false}, {"R2", 50, 50}}, {"R2", "R1"}},
        {"prefixes are byte strings, each counted on its own",
         {{"PR3", 30, 0}, {"P7", 20, 0}, {"C4", 10, 0, true, "capacitor"}, {"PR1", 0, 0}},
         {"PR2", "P1", "C1", "PR1"}},
        {"designators without a number, or all digits, stay",
         {{"X", 0, 0}, {"12", 10, 0}, {"R5", 20, 0}},
         {"X", "12", "R1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qrn::Schematic s = circuit(c.parts);
        const qrn::Setup setup = qrn::defaultSetup(s);
        EXPECT_EQ(partRefs(s, setup), c.want);
        const Strings all = qrn::renumberedRefs(s, setup);
        EXPECT_EQ(all[0], "IN");
        EXPECT_EQ(all[1], "K7") << "switches keep their designators";
    }
}

TEST(Renumber, UserDesignatorsAndApplying)
{
    qrn::Schematic s = circuit({{"R2", 20, 0}, {"R1", 10, 0}});
    qrn::Setup setup = qrn::defaultSetup(s);
    setup.refs[2] = "Rx";    // a user-set designator: renumbered under the description's prefix
    setup.refs[0] = "LOAD";  // no number in the description's "IN": the user's text stays
    EXPECT_EQ(qrn::renumberedRefs(s, setup), (Strings{"LOAD", "K7", "R2", "R1"}));

    EXPECT_TRUE(qrn::renumber(s, setup));
    EXPECT_EQ(setup.refs, (Strings{"LOAD", "K7", "R2", "R1"}));
    EXPECT_FALSE(qrn::renumber(s, setup)) << "a second call changes nothing";
    EXPECT_EQ(setup.refs, (Strings{"LOAD", "K7", "R2", "R1"}));

    // Already in order: nothing to store.
    qrn::Schematic ordered = circuit({{"R1", 10, 0}, {"R2", 20, 0}});
    qrn::Setup untouched = qrn::defaultSetup(ordered);
    const qrn::Setup before = untouched;
    EXPECT_FALSE(qrn::renumber(ordered, untouched));
    EXPECT_EQ(untouched, before);
}

TEST(Renumber, DescriptionWithoutDrawingKeepsCurrentDesignators)
{
    qrn::Schematic s = circuit({{"R2", 20, 0}, {"R1", 10, 0}});
    s.drawing = {};
    qrn::Setup setup = qrn::defaultSetup(s);
    setup.refs[3] = "R9";
    EXPECT_EQ(qrn::renumberedRefs(s, setup), (Strings{"IN", "K7", "R2", "R9"}));
    const qrn::Setup before = setup;
    EXPECT_FALSE(qrn::renumber(s, setup));
    EXPECT_EQ(setup, before);
}

}  // namespace
