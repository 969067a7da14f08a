// The dossier's parts list: grouping by printed value, natural designator order, the series
// column and its off-series mark, taper words and winding resistances in the value, and the parts
// that no setup variant uses left out.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dossier/parts_list.h"
#include "sim/model_test_circuits.h"

namespace {

using qrn::Kind;
using qrn::PartRow;
using qrn::Series;
using qrn::Taper;
using qrn::testing::CircuitBuilder;

const std::map<std::string, std::string> kNoTexts;

// The plain blank stands for U+00A0, "Ohm" for U+03A9, so the expectations read easily.
std::string readablePart(std::string text)
{
    const std::pair<std::string, std::string> marks[] = {{"\u00A0", " "}, {"\u03A9", "Ohm"}};
    for (const auto& [from, to] : marks)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

std::string show(const std::vector<PartRow>& rows)
{
    std::string text;
    for (const PartRow& r : rows)
        text += std::to_string(r.kind) + " [" + r.refs + "] x" + std::to_string(r.members.size()) + " " +
                readablePart(r.value) + " | " + r.series + (r.offSeries ? " !" : "") + "\n";
    return text;
}

struct RefCase {
    const char* a;
    const char* b;
    bool less;
};

TEST(PartsList, NaturalDesignatorOrder)
{
    const RefCase cases[] = {
        {"R2", "R10", true}, {"R10", "R2", false}, {"C3", "R1", true},   {"R9", "RV1", true},
        {"RA", "RA1", true}, {"RA1", "RA", false}, {"R1", "R1", false},  {"R", "R1", true},
        {"R01", "R2", true}, {"L1", "L1a", true},  {"S1a", "S1b", true}, {"R99999999999999999999999", "R1", false},
        {"", "R1", true},
    };
    for (const RefCase& c : cases) EXPECT_EQ(qrn::refLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// in -R10- a -R2- out, with a third 4.7k-reading resistor and a capacitor to ground.
CircuitBuilder ladder()
{
    CircuitBuilder b;
    b.resistor("R10", "in", "a", 4704.9);  // prints 4,7 kΩ, just over 0.1 % off E24
    b.resistor("R2", "a", "out", 4700.0);
    b.resistor("R3", "out", "gnd", 100000.0);
    b.capacitor("C1", "a", "gnd", 1e-7);
    return b;
}

TEST(PartsList, SamePrintedValueSharesARowInNaturalOrder)
{
    CircuitBuilder b = ladder();
    const qrn::Setup setup = b.setup();
    const std::vector<PartRow> rows = qrn::partsList(b.s, setup, {}, kNoTexts, ',');
    // The row takes the series column of its smaller value, which sorts first: in E24, not
    // marked although R10's own value is off the series.
    EXPECT_EQ(show(rows),
              "0 [R2, R10] x2 4,7 kOhm | E24\n"
              "0 [R3] x1 100 kOhm | E24\n"
              "1 [C1] x1 100 nF | E12\n");
}

TEST(PartsList, SetupValuesAndDesignatorsArePrinted)
{
    CircuitBuilder b = ladder();
    qrn::Setup setup = b.setup();
    setup.values[2] = 33000.0;  // R3
    setup.values[3] = 5e-8;     // C1, off E12
    setup.refs[2] = "R1";
    const std::vector<PartRow> rows = qrn::partsList(b.s, setup, {}, kNoTexts, '.');
    EXPECT_EQ(show(rows),
              "0 [R2, R10] x2 4.7 kOhm | E24\n"
              "0 [R1] x1 33 kOhm | E24\n"
              "1 [C1] x1 50 nF | hors série (E12) !\n");
}

TEST(PartsList, PotsSplitByTaperAndInductorsByWindingResistance)
{
    CircuitBuilder b;
    b.pot("RV1", "in", "a", "gnd", 10000.0, Taper::lin, 0);
    b.pot("RV2", "a", "b", "gnd", 10000.0, Taper::log10A, 1);
    b.pot("RV3", "b", "c", "gnd", 10000.0, Taper::lin, 2);
    b.pot("RV4", "c", "d", "gnd", 33000.0, Taper::lin, 3);
    b.inductor("L1", "d", "e", 0.01, 1.2);
    b.inductor("L2", "e", "f", 0.01, 0.0);
    b.resistor("R1", "f", "out", 1000.0);
    b.resistor("R2", "out", "gnd", 100000.0);
    const qrn::Setup setup = b.setup();

    const std::map<std::string, std::string> english = {{"dossier.parts.outOfSeries", "off-series"},
                                                        {"dossier.parts.usual", "usual"},
                                                        {"dossier.parts.free", "free"},
                                                        {"dossier.dcr", "winding %1"}};
    const std::vector<PartRow> rows = qrn::partsList(b.s, setup, {}, english, ',');
    // The third lin pot joins the first row although the log pot sorts between them; a 33 kΩ pot
    // is not a usual value. Inductor series libre never marks a part.
    EXPECT_EQ(show(rows),
              "0 [R1] x1 1 kOhm | E24\n"
              "0 [R2] x1 100 kOhm | E24\n"
              "3 [RV1, RV3] x2 10 kOhm lin | usual\n"
              "3 [RV2] x1 10 kOhm log | usual\n"
              "3 [RV4] x1 33 kOhm lin | off-series (usual) !\n"
              "2 [L1] x1 10 mH, winding 1,2 Ohm | free\n"
              "2 [L2] x1 10 mH | free\n");

    // The setup's taper and winding resistance win over the description's.
    qrn::Setup changed = setup;
    changed.tapers[1] = Taper::lin;
    changed.dcr[4] = 0.0;
    const std::vector<PartRow> merged = qrn::partsList(b.s, changed, {}, english, ',');
    EXPECT_EQ(show(merged),
              "0 [R1] x1 1 kOhm | E24\n"
              "0 [R2] x1 100 kOhm | E24\n"
              "3 [RV1, RV2, RV3] x3 10 kOhm lin | usual\n"
              "3 [RV4] x1 33 kOhm lin | off-series (usual) !\n"
              "2 [L1, L2] x2 10 mH | free\n");
}

TEST(PartsList, ShortSetupListsFallBackToTheDescription)
{
    CircuitBuilder b;
    b.pot("RV1", "in", "out", "gnd", 47000.0, Taper::log10A, 0);
    b.inductor("L1", "out", "gnd", 0.1, 3.3);
    qrn::Setup setup = b.setup();
    setup.values.clear();
    setup.tapers.clear();
    setup.dcr.clear();
    const std::vector<PartRow> rows = qrn::partsList(b.s, setup, {}, kNoTexts, ',');
    EXPECT_EQ(show(rows),
              "3 [RV1] x1 47 kOhm log | usuelle\n"
              "2 [L1] x1 100 mH, résistance interne 3,3 Ohm | libre\n");
}

TEST(PartsList, SeriesChoicePerKind)
{
    CircuitBuilder b = ladder();
    qrn::DossierSeries series;
    series.resistors = Series::E6;  // 4.7k and 100k are E6 values
    series.capacitors = Series::libre;
    const std::vector<PartRow> rows = qrn::partsList(b.s, b.setup(), series, kNoTexts, ',');
    EXPECT_EQ(show(rows),
              "0 [R2, R10] x2 4,7 kOhm | E6\n"
              "0 [R3] x1 100 kOhm | E6\n"
              "1 [C1] x1 100 nF | libre\n");
}

TEST(PartsList, ValuesWithinOnePartInATrillionKeepDescriptionOrder)
{
    CircuitBuilder b;
    b.resistor("R5", "in", "a", 1000.0 * (1.0 + 1e-13));
    b.resistor("R1", "a", "b", 1000.0);
    b.resistor("R3", "b", "out", 999.0);
    b.resistor("R4", "out", "gnd", 100000.0);
    const std::vector<PartRow> rows = qrn::partsList(b.s, b.setup(), {}, kNoTexts, ',');
    ASSERT_EQ(rows.size(), 3u);
    // R3 prints "999 Ω" and sorts first; R5 and R1 read "1 kΩ" and share the next row.
    EXPECT_EQ(rows[0].refs, "R3");
    EXPECT_EQ(rows[1].refs, "R1, R5");
    EXPECT_EQ(rows[1].members, (std::vector<int>{1, 0}));
}

TEST(PartsList, UnusedPartsAndSwitchesAreLeftOut)
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 10000.0);
    b.switchComponent("S1", "out", {"a", "b"}, 0);
    b.capacitor("C1", "a", "gnd", 1e-8);
    b.capacitor("C2", "b", "gnd", 2.2e-8);
    // R9 hangs from a point that nothing else reaches: no setup makes it carry signal.
    b.resistor("R9", "out", "dead", 1000.0);
    const std::vector<PartRow> rows = qrn::partsList(b.s, b.setup(), {}, kNoTexts, ',');
    EXPECT_EQ(show(rows),
              "0 [R1] x1 10 kOhm | E24\n"
              "1 [C1] x1 10 nF | E12\n"
              "1 [C2] x1 22 nF | E12\n");
}

}  // namespace
