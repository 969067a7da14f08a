// The dossier's switch tables: which part each used position connects, pole by pole, found along
// closed wires only; row numbers that stay consecutive over unused positions; controls that are
// never used or used in one position only; and the frequency each position shows.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dossier/switch_tables.h"
#include "sim/model_test_circuits.h"

namespace {

using qrn::SwitchTable;
using qrn::testing::CircuitBuilder;

std::string readableTable(std::string text)
{
    const std::pair<std::string, std::string> marks[] = {{"\u00A0", " "}, {"\u03A9", "Ohm"}};
    for (const auto& [from, to] : marks)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

std::string show(const SwitchTable& t)
{
    std::string text = "slot " + std::to_string(t.slot) + " " + t.label + " / " + t.section + " [" + t.refs + "]" +
                       (t.singlePosition ? " single" : "") + "\n";
    for (const qrn::SwitchRow& r : t.rows)
        text += "  " + std::to_string(r.row) + ": pos " + std::to_string(r.position) + " " + readableTable(r.parts) +
                "\n";
    return text;
}

// A two-pole, four-position switch between the output and ground. Pole a: position 1 reaches C3
// through a wire, 2 is an open contact, 3 selects R5, 4 is never wired. Pole b: 1 selects R7, 2
// selects R11 which leads on to C8, 3 is wired to nothing, 4 selects R12.
CircuitBuilder twoPole()
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10000.0);
    b.switchComponent("S1a", "out", {"a1", "", "a3", "a4"}, 0);
    b.switchComponent("S1b", "out", {"b1", "b2", "b3", "b4"}, 0);
    b.wire("a1", "a1w");
    b.capacitor("C8", "b2x", "gnd", 2.2e-9);  // before R11: a search through R11 would find it first
    b.capacitor("C3", "a1w", "gnd", 4.7e-8);
    b.resistor("R5", "a3", "gnd", 22000.0);
    b.resistor("R7", "b1", "gnd", 10000.0);
    b.resistor("R11", "b2", "b2x", 1000.0);
    b.resistor("R12", "b4", "gnd", 4700.0);
    b.s.controls[0].label = "Grave";
    b.s.controls[0].section = "Basses";
    return b;
}

TEST(SwitchTables, PolesNamePartsAlongWiresOnly)
{
    CircuitBuilder b = twoPole();
    const std::vector<SwitchTable> tables = qrn::switchTables(b.s, b.setup(), ',');
    ASSERT_EQ(tables.size(), 1u);
    // Position 2 has no row: pole a's contact is open there. Position 4 of pole a leads nowhere.
    EXPECT_EQ(show(tables[0]),
              "slot 0 Grave / Basses [S1a, S1b]\n"
              "  1: pos 1 C3 47 nF, R7 10 kOhm\n"
              "  2: pos 3 R5 22 kOhm\n");
}

TEST(SwitchTables, OpenWireCutsThePathToThePart)
{
    CircuitBuilder b = twoPole();
    b.s.wires[0].openable = true;
    qrn::Setup setup = b.setup();
    ASSERT_TRUE(qrn::toggleWire(b.s, setup, 0));  // a1 - a1w opened: C3 is out of reach
    const std::vector<SwitchTable> tables = qrn::switchTables(b.s, setup, ',');
    ASSERT_EQ(tables.size(), 1u);
    for (const qrn::SwitchRow& row : tables[0].rows)
        EXPECT_EQ(row.parts.find("C3"), std::string::npos) << show(tables[0]);
}

TEST(SwitchTables, DesignatorsAndDecimalMarkFollowTheSetup)
{
    CircuitBuilder b = twoPole();
    qrn::Setup setup = b.setup();
    setup.refs[4] = "C30";  // C3
    setup.values[4] = 3.3e-8;
    setup.refs[1] = "K1";  // a switch keeps the description's designator
    const std::vector<SwitchTable> tables = qrn::switchTables(b.s, setup, '.');
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].refs, "S1a, S1b");
    ASSERT_FALSE(tables[0].rows.empty());
    EXPECT_EQ(readableTable(tables[0].rows[0].parts), "C30 33 nF, R7 10 kOhm");
}

TEST(SwitchTables, UnusedAndSinglePositionControls)
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10000.0);
    // Slot 0: only position 2 reaches anything that carries signal.
    b.switchComponent("S1", "out", {"", "x", ""}, 0);
    b.capacitor("C1", "x", "gnd", 1e-8);
    // Slot 1: its contacts lead nowhere at all.
    b.switchComponent("S2", "nowhere", {"n1", "n2"}, 1);
    b.s.controls[0].label = "Filtre";
    b.s.controls[1].label = "Mort";
    const std::vector<SwitchTable> tables = qrn::switchTables(b.s, b.setup(), ',');
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(show(tables[0]),
              "slot 0 Filtre /  [S1] single\n"
              "  1: pos 2 C1 10 nF\n");
}

TEST(SwitchTables, PositionWithoutFrequencyDefinitionShowsZero)
{
    CircuitBuilder b = twoPole();
    const std::vector<SwitchTable> tables = qrn::switchTables(b.s, b.setup(), ',');
    ASSERT_EQ(tables.size(), 1u);
    for (const qrn::SwitchRow& row : tables[0].rows) EXPECT_EQ(row.frequency, 0.0);
}

// A bell whose switch picks the capacitor of a series resonant branch: each row's frequency is
// that position's centre, 1 / (2π √(LC)), whichever position the setup stands at.
TEST(SwitchTables, EachRowShowsItsOwnPositionsFrequency)
{
    const double capacitance[] = {1e-7, 4.7e-8, 2.2e-8};
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000.0);
    const int pot = b.pot("P1", "out", "a", "a", 10000.0, qrn::Taper::lin, 0, 0.0);
    b.inductor("L1", "a", "b", 1.0);
    b.switchComponent("S1", "b", {"c1", "c2", "c3"}, 0);
    b.capacitor("C1", "c1", "gnd", capacitance[0]);
    b.capacitor("C2", "c2", "gnd", capacitance[1]);
    b.capacitor("C3", "c3", "gnd", capacitance[2]);
    qrn::FrequencyDef& peak = b.s.controls[static_cast<std::size_t>(b.s.switchControl(0))].frequency;
    peak.method = 1;  // the peak of the difference that turning the pot makes
    peak.potSettings = {{pot, 1.0}};
    qrn::Setup setup = b.setup();
    setup.switches[0] = 2;
    const std::vector<SwitchTable> tables = qrn::switchTables(b.s, setup, ',');
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const double centre = 1.0 / (2.0 * M_PI * std::sqrt(capacitance[i]));
        EXPECT_NEAR(tables[0].rows[i].frequency / centre, 1.0, 0.01) << "position " << i + 1;
    }
}

TEST(SwitchTables, DescriptionWithoutSwitchesGivesNoTable)
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10000.0);
    b.capacitor("C1", "out", "gnd", 1e-8);
    EXPECT_TRUE(qrn::switchTables(b.s, b.setup(), ',').empty());
}

}  // namespace
