// What the dossier's response pages plot: per front-panel section, the level knobs swept at five
// rotations (at both ends of each width or frequency knob when the section has one), the switch
// line under each graph, and the description's own graphs with their fixed settings, linked
// switches and switch sweeps ordered by frequency.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/description_reader.h"
#include "dossier/graph_plan.h"
#include "dossier/number_text.h"
#include "sim/model_test_circuits.h"
#include "sim/switch_frequency.h"

namespace {

using qrn::GraphPlan;
using qrn::SeriesPlan;
using qrn::testing::CircuitBuilder;
using Strings = std::vector<std::string>;

const qrn::Texts kFrench{};  // no map: every text is the built-in French one

qrn::Schematic builtIn(const std::string& file)
{
    const qrn::LoadResult r = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/" + file);
    EXPECT_TRUE(r.ok) << r.error;
    return r.schematic;
}

std::string readable(std::string text)
{
    const std::pair<std::string, std::string> marks[] = {{"\u00A0", " "}, {"\u2014", "--"}};
    for (const auto& [from, to] : marks)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

Strings titles(const std::vector<GraphPlan>& graphs)
{
    Strings out;
    for (const GraphPlan& g : graphs) out.push_back(readable(g.title));
    return out;
}

// "LEVEL (0 % à 100 %) x5" per family.
Strings families(const GraphPlan& graph)
{
    Strings out;
    for (const SeriesPlan& s : graph.series)
        out.push_back(readable(s.label + " (" + s.range + ") x" + std::to_string(s.setups.size())));
    return out;
}

std::vector<double> knobOf(const SeriesPlan& family, int slot)
{
    std::vector<double> out;
    for (const qrn::Setup& s : family.setups) out.push_back(s.knobs[static_cast<std::size_t>(slot)]);
    return out;
}

std::vector<int> switchOf(const SeriesPlan& family, int slot)
{
    std::vector<int> out;
    for (const qrn::Setup& s : family.setups) out.push_back(s.switches[static_cast<std::size_t>(slot)]);
    return out;
}

const std::vector<double> kFiveSteps = {0.0, 0.25, 0.5, 0.75, 1.0};

// Three pot dividers in a chain, each on its own knob; the knobs' sections and roles are set by
// each test.
CircuitBuilder threeKnobs()
{
    CircuitBuilder b;
    b.pot("P1", "in", "a", "gnd", 10000.0, qrn::Taper::lin, 0);
    b.resistor("R1", "a", "b", 1000.0);
    b.pot("P2", "b", "c", "gnd", 10000.0, qrn::Taper::lin, 1);
    b.resistor("R2", "c", "d", 1000.0);
    b.pot("P3", "d", "out", "gnd", 10000.0, qrn::Taper::lin, 2);
    return b;
}

qrn::Control& knob(CircuitBuilder& b, int slot, const char* label, const char* section, int role, double neutral)
{
    qrn::Control& c = b.s.controls[static_cast<std::size_t>(b.s.knobControl(slot))];
    c.label = label;
    c.section = section;
    c.role = role;
    c.neutral = neutral;
    return c;
}

TEST(GraphPlan, KitGraphsPerSectionThenFromTheDescription)
{
    const qrn::Schematic kit = builtIn("quarnelkit.json");
    const std::vector<GraphPlan> graphs = qrn::planGraphs(kit, qrn::defaultSetup(kit), kFrench, ',');
    ASSERT_EQ(titles(graphs), (Strings{
                                  "Aigu -- WIDTH au minimum",
                                  "Aigu -- WIDTH au maximum",
                                  "M\u00E9dium",
                                  "Grave",
                                  "Aigu : les quatre fr\u00E9quences, LEVEL au maximum",
                                  "Aigu : WIDTH, LEVEL au maximum",
                                  "M\u00E9dium : les quatre fr\u00E9quences, LEVEL au maximum",
                                  "Grave : BOOST et CUT au maximum",
                              }));
    struct Case {
        std::size_t graph;
        Strings families;
    };
    const Case cases[] = {
        {0, {"LEVEL (0 % \u00E0 100 %) x5"}}, {1, {"LEVEL (0 % \u00E0 100 %) x5"}},
        {2, {"LEVEL (0 % \u00E0 100 %) x5"}}, {3, {"BOOST (0 % \u00E0 100 %) x5", "CUT (0 % \u00E0 100 %) x5"}},
        {5, {"WIDTH (0 % \u00E0 100 %) x5"}},  // the label names the knob: not twice
    };
    for (const Case& c : cases) EXPECT_EQ(families(graphs[c.graph]), c.families) << graphs[c.graph].title;

    // WIDTH (knob slot 1) at its two ends; LEVEL (slot 0) swept; the other knobs at neutral.
    EXPECT_EQ(knobOf(graphs[0].series[0], 1), std::vector<double>(5, 0.0));
    EXPECT_EQ(knobOf(graphs[1].series[0], 1), std::vector<double>(5, 1.0));
    EXPECT_EQ(knobOf(graphs[0].series[0], 0), kFiveSteps);
    EXPECT_EQ(knobOf(graphs[0].series[0], 2), std::vector<double>(5, 0.5)) << "mid LEVEL at its neutral";

    // Every section graph says where its switches stand.
    for (std::size_t g = 0; g < 4; ++g)
        EXPECT_EQ(graphs[g].subtitle.rfind("S\u00E9lecteurs : ", 0), 0u) << graphs[g].title;
    EXPECT_NE(graphs[3].subtitle.find("FREQ BOOST en position 3 ("), std::string::npos) << graphs[3].subtitle;
    EXPECT_NE(graphs[3].subtitle.find(" ; FREQ CUT en position 3 ("), std::string::npos) << graphs[3].subtitle;
    EXPECT_EQ(graphs[3].subtitle.find("%3"), std::string::npos);
    for (std::size_t g = 4; g < graphs.size(); ++g) EXPECT_TRUE(graphs[g].subtitle.empty()) << graphs[g].title;
}

TEST(GraphPlan, FixedSettingsAndSweptSwitchesTakeTheLinkedPartnerAlong)
{
    const qrn::Schematic kit = builtIn("quarnelkit.json");
    qrn::Setup setup = qrn::defaultSetup(kit);
    std::vector<GraphPlan> graphs = qrn::planGraphs(kit, setup, kFrench, ',');
    const GraphPlan& low = graphs.back();
    ASSERT_EQ(low.series.size(), 2u);
    // BOOST sweeps switch3 (slot 2), CUT sweeps switch4 (slot 3); the link holds them together.
    for (const SeriesPlan& family : low.series) {
        EXPECT_EQ(switchOf(family, 2), switchOf(family, 3)) << family.label;
        EXPECT_EQ(family.setups.size(), 4u) << family.label;
    }
    EXPECT_EQ(knobOf(low.series[0], 3), std::vector<double>(4, 1.0)) << "BOOST fixed at its maximum";
    EXPECT_EQ(knobOf(low.series[1], 4), std::vector<double>(4, 1.0)) << "CUT fixed at its maximum";

    // "Aigu : WIDTH" fixes switch1 (slot 0) at 2 and LEVEL at 1 while WIDTH goes round.
    const SeriesPlan& width = graphs[5].series[0];
    EXPECT_EQ(switchOf(width, 0), std::vector<int>(5, 2));
    EXPECT_EQ(knobOf(width, 0), std::vector<double>(5, 1.0));
    EXPECT_EQ(knobOf(width, 1), kFiveSteps);

    // Unlinked, the partner stays where the setup has it.
    qrn::setLink(kit, setup, 0, false);
    graphs = qrn::planGraphs(kit, setup, kFrench, ',');
    EXPECT_EQ(switchOf(graphs.back().series[0], 3), std::vector<int>(4, setup.switches[3]));
}

TEST(GraphPlan, SectionsWithAndWithoutLevelKnobs)
{
    struct Case {
        const char* name;
        std::vector<int> roles;  // of the knobs in slots 0, 1, 2, all in section "S"
        Strings titles;
        std::vector<Strings> families;
    };
    const Case cases[] = {
        {"level knobs only: one graph, one family per knob",
         {0, 0, 0},
         {"S"},
         {{"K0 (0 % \u00E0 100 %) x5", "K1 (0 % \u00E0 100 %) x5", "K2 (0 % \u00E0 100 %) x5"}}},
        {"two levels and a frequency knob: the frequency knob at each end, never between",
         {0, 2, 0},
         {"S -- K1 au minimum", "S -- K1 au maximum"},
         {{"K0 (0 % \u00E0 100 %) x5", "K2 (0 % \u00E0 100 %) x5"},
          {"K0 (0 % \u00E0 100 %) x5", "K2 (0 % \u00E0 100 %) x5"}}},
        {"no level knob: the others are swept",
         {1, 2, 1},
         {"S"},
         {{"K0 (0 % \u00E0 100 %) x5", "K1 (0 % \u00E0 100 %) x5", "K2 (0 % \u00E0 100 %) x5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CircuitBuilder b = threeKnobs();
        for (int slot = 0; slot < 3; ++slot)
            knob(b, slot, ("K" + std::to_string(slot)).c_str(), "S", c.roles[static_cast<std::size_t>(slot)], 0.3);
        const std::vector<GraphPlan> graphs = qrn::planGraphs(b.s, b.setup(), kFrench, ',');
        ASSERT_EQ(titles(graphs), c.titles);
        for (std::size_t g = 0; g < graphs.size(); ++g) {
            EXPECT_EQ(families(graphs[g]), c.families[g]);
            EXPECT_TRUE(graphs[g].subtitle.empty()) << "no switch in the section";
        }
    }
}

TEST(GraphPlan, FrequencyKnobEndsAndNeutralsOfTheOthers)
{
    CircuitBuilder b = threeKnobs();
    knob(b, 0, "LEVEL", "S", 0, 0.5);
    knob(b, 1, "FREQ", "S", 2, 0.2);
    knob(b, 2, "OUT", "T", 0, 0.8);
    const std::vector<GraphPlan> graphs = qrn::planGraphs(b.s, b.setup(), kFrench, '.');
    ASSERT_EQ(titles(graphs), (Strings{"S -- FREQ au minimum", "S -- FREQ au maximum", "T"}));
    const SeriesPlan& atMax = graphs[1].series[0];
    EXPECT_EQ(knobOf(atMax, 0), kFiveSteps);
    EXPECT_EQ(knobOf(atMax, 1), std::vector<double>(5, 1.0));
    EXPECT_EQ(knobOf(atMax, 2), std::vector<double>(5, 0.8)) << "a knob of another section at its neutral";
    const SeriesPlan& out = graphs[2].series[0];
    EXPECT_EQ(knobOf(out, 0), std::vector<double>(5, 0.5));
    EXPECT_EQ(knobOf(out, 1), std::vector<double>(5, 0.2));
}

TEST(GraphPlan, SwitchesAloneGiveNoGraph)
{
    CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000.0);
    b.switchComponent("K1", "out", {"a", "b"}, 0);
    b.resistor("R2", "a", "gnd", 1000.0);
    b.resistor("R3", "b", "gnd", 2200.0);
    b.s.controls[0].section = "S";
    EXPECT_TRUE(qrn::planGraphs(b.s, b.setup(), kFrench, ',').empty());

    // A description graph sweeping a switch that no position of the circuit uses has no table,
    // so its only family is empty and the graph is dropped.
    CircuitBuilder unused;
    unused.resistor("R1", "in", "out", 1000.0);
    unused.switchComponent("K1", "x", {"y", "z"}, 0);
    qrn::Schematic::DossierGraph graph;
    graph.title = "Nothing";
    graph.series.push_back({"K1", {}, 0, {}});
    unused.s.dossier.push_back(graph);
    EXPECT_TRUE(qrn::planGraphs(unused.s, unused.setup(), kFrench, ',').empty());
}

// The low-pass block with its five inductors and five capacitors reversed: position 1 now shows
// the highest frequency.
qrn::Setup reversedLowPass(const qrn::Schematic& s)
{
    qrn::Setup setup = qrn::defaultSetup(s);
    const auto swap = [&](const std::string& a, const std::string& z) {
        const auto i = static_cast<std::size_t>(s.findComponent(a));
        const auto j = static_cast<std::size_t>(s.findComponent(z));
        std::swap(setup.values[i], setup.values[j]);
        std::swap(setup.dcr[i], setup.dcr[j]);
    };
    for (int k = 1; k <= 2; ++k) {
        swap("L" + std::to_string(k), "L" + std::to_string(6 - k));
        swap("C" + std::to_string(k), "C" + std::to_string(6 - k));
    }
    return setup;
}

TEST(GraphPlan, SweptSwitchRunsFromTheLowestFrequency)
{
    const qrn::Schematic lowPass = builtIn("briquepassebas.json");
    const qrn::Setup setup = reversedLowPass(lowPass);
    const std::vector<GraphPlan> graphs = qrn::planGraphs(lowPass, setup, kFrench, ',');
    ASSERT_EQ(graphs.size(), 3u);  // the section graph, then the description's two
    const SeriesPlan& frequencies = graphs[1].series.at(0);
    EXPECT_EQ(switchOf(frequencies, 0), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(knobOf(frequencies, 0), std::vector<double>(5, 0.5));

    const double lowest = qrn::switchFrequency(lowPass, frequencies.setups.front(), 0, 5);
    const double highest = qrn::switchFrequency(lowPass, frequencies.setups.back(), 0, 1);
    ASSERT_GT(lowest, 0.0);
    ASSERT_LT(lowest, highest);
    EXPECT_EQ(frequencies.range, qrn::frequencyText(lowest, ',', "Hz", "kHz") + " \u00E0 " +
                                     qrn::frequencyText(highest, ',', "Hz", "kHz"));
}

TEST(GraphPlan, SwitchLineShowsTheRowNumberOrAFixedSwitch)
{
    const qrn::Schematic lowPass = builtIn("briquepassebas.json");
    qrn::Setup setup = qrn::defaultSetup(lowPass);  // FREQ at 3 of 5
    const auto subtitle = [&] { return readable(qrn::planGraphs(lowPass, setup, kFrench, ',').at(0).subtitle); };
    const std::string f3 = readable(qrn::frequencyText(qrn::switchFrequency(lowPass, setup, 0, 3), ',', "Hz", "kHz"));

    EXPECT_EQ(subtitle(), "S\u00E9lecteurs : FREQ en position 3 (" + f3 + ")");
    // With positions 1 and 2 disabled, position 3 is the table's first row.
    ASSERT_EQ(qrn::togglePosition(lowPass, setup, 0, 1), qrn::kToggleDone);
    ASSERT_EQ(qrn::togglePosition(lowPass, setup, 0, 2), qrn::kToggleDone);
    EXPECT_EQ(subtitle(), "S\u00E9lecteurs : FREQ en position 1 (" + f3 + ")");
    // Left with one position, the switch is a part fitted for good and has no position number.
    ASSERT_EQ(qrn::togglePosition(lowPass, setup, 0, 4), qrn::kToggleDone);
    ASSERT_EQ(qrn::togglePosition(lowPass, setup, 0, 5), qrn::kToggleDone);
    EXPECT_EQ(subtitle(), "S\u00E9lecteurs : FREQ fixe (" + f3 + ")");
}

TEST(GraphPlan, TextsComeFromTheInputLanguage)
{
    const qrn::Schematic lowPass = builtIn("briquepassebas.json");
    const std::map<std::string, std::string> english = {
        {"dossier.curves.range", "%1 to %2"},
        {"dossier.curves.switchesAt", "Switches: %1"},
        {"dossier.curves.position", "%1 in position %2 (%3)"},
    };
    const std::vector<GraphPlan> graphs = qrn::planGraphs(lowPass, qrn::defaultSetup(lowPass), qrn::Texts{&english},
                                                          '.');
    ASSERT_FALSE(graphs.empty());
    EXPECT_EQ(readable(graphs[0].series[0].range), "0 % to 100 %");
    EXPECT_EQ(graphs[0].subtitle.rfind("Switches: FREQ in position 3 (", 0), 0u) << graphs[0].subtitle;
    EXPECT_EQ(graphs[0].subtitle.find(','), std::string::npos) << "the decimal mark is the input's";
}

// A built-in description's own graph that repeats a section graph prints the same curves twice,
// and a legend that names its knob in the label and again in the range reads "WIDTH (WIDTH 0 % à
// 100 %)".
TEST(GraphPlan, BuiltInGraphsAreDistinctAndNameTheirKnobOnce)
{
    const char* files[] = {"quarnelkit.json",        "briquecloche.json",    "briquecreux.json",
                           "briquepassebas.json",    "briquepassehaut.json", "briqueplateauaigu.json",
                           "briqueplateaugrave.json"};
    for (const char* file : files) {
        const qrn::Schematic s = builtIn(file);
        const std::vector<GraphPlan> graphs = qrn::planGraphs(s, qrn::defaultSetup(s), kFrench, ',');
        for (std::size_t a = 0; a < graphs.size(); ++a) {
            for (std::size_t b = a + 1; b < graphs.size(); ++b) {
                bool same = graphs[a].series.size() == graphs[b].series.size();
                for (std::size_t f = 0; same && f < graphs[a].series.size(); ++f)
                    same = graphs[a].series[f].setups == graphs[b].series[f].setups;
                EXPECT_FALSE(same) << file << ": \"" << graphs[a].title << "\" and \"" << graphs[b].title
                                   << "\" plot the same curves";
            }
            for (const SeriesPlan& family : graphs[a].series)
                EXPECT_NE(family.range.rfind(family.label + " ", 0), 0u)
                    << file << ": " << family.label << " (" << family.range << ")";
        }
    }

    // A label of its own keeps the knob's name in the range.
    CircuitBuilder b = threeKnobs();
    knob(b, 0, "WIDTH", "S", 1, 0.5);
    qrn::Schematic::DossierGraph graph;
    graph.title = "Largeur";
    graph.series.push_back({"Largeur seule", {}, b.s.knobControl(0), kFiveSteps});
    b.s.dossier.push_back(graph);
    const std::vector<GraphPlan> graphs = qrn::planGraphs(b.s, b.setup(), kFrench, ',');
    ASSERT_FALSE(graphs.empty());
    EXPECT_EQ(families(graphs.back()), (Strings{"Largeur seule (WIDTH 0 % \u00E0 100 %) x5"}));
}

}  // namespace
