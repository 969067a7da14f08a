// A rich description that uses every member of the format reads completely, keeps every value, its
// defaults and translations, and answers every lookup.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "core/description_reader.h"

namespace {

using qrn::Kind;
using qrn::Taper;

// Its lists are the index tables of the tests below, because the reader turns ids into positions.
// Points count in 0, out 1, gnd 2, n1 3, n2 4, n3 5; components run from R1 at 0 to K5 at 10;
// controls run from knob03 at 0 to knob2 at 6. Inserting or moving an entry shifts the numbers
// expected in nearly all of these tests, so new material goes at the end of a list.
const char* const kRich = R"({
  "format": 1.0,
  "comment": "members the format does not name are ignored",
  "points": [
    {"id": "in", "x": 0, "y": 0},
    {"id": "out", "x": 10000, "y": -10000, "node": "S", "nodeSide": "sw", "terminal": "e", "extra": 1},
    {"id": "gnd", "ground": true},
    {"id": "n1", "node": "A"},
    {"id": "n2"},
    {"id": "n3", "ground": false, "terminal": "n"}
  ],
  "schematic": {
    "id": "tonal", "version": "1.0", "version": "2.1",
    "name": {"en": "Tone", "de": "Klang"},
    "description": {"fr": "Égaliseur", "en": "Equaliser"},
    "gain": -6.5,
    "notes": ["Note un", {"en": "Two", "fr": "Deux"}],
    "input": "in", "output": "out", "ground": "gnd"
  },
  "wires": [
    {"id": "w1", "from": "in", "to": "n1"},
    {"id": "w2", "from": "n1", "to": "n2", "openable": true, "initial": "open",
     "label": {"fr": "Pont", "en": "Bridge"}, "path": [[2, 3], [4, -5]], "labelAt": [1, 2], "labelAlign": "right"},
    {"id": "w3", "from": "n2", "to": "out", "openable": true, "initial": "closed", "labelAt": [0, -7]}
  ],
  "components": [
    {"id": "R1", "ref": "R101", "type": "resistor", "pins": ["n1", "n1"], "value": 10000000, "series": "E24", "editable": false},
    {"id": "C1", "type": "capacitor", "pins": ["n1", "gnd"], "value": 1e-12, "description": {"en": "Cap", "fr": "Condo"}},
    {"id": "L1", "type": "inductor", "pins": ["n2", "gnd"], "value": 0.5, "dcr": 120, "coil": "UTC"},
    {"id": "P1", "type": "pot", "pins": ["n1", "n2", "gnd"], "value": 50, "taper": "log10A"},
    {"id": "P2", "type": "pot", "pins": ["n2", "n3", "gnd"], "value": 250000, "taper": "revlog10A"},
    {"id": "P3", "type": "pot", "pins": ["n3", "out", "gnd"], "value": 1000},
    {"id": "K1", "type": "switch", "common": "n3",
     "positions": ["n1", null, "n2", "out", "gnd", "in", "n1", "n1", "n1", "n1", "n1", "n2"]},
    {"id": "K2", "type": "switch", "common": "out",
     "positions": ["n1", "n1", "n1", "n1", "n1", "n1", "n1", "n1", "n1", "n1", "n1", "n1"]},
    {"id": "K3", "type": "switch", "common": "out", "positions": ["n1", "n2", "n3"]},
    {"id": "K4", "type": "switch", "common": "n1", "positions": ["n2", null, "out"]},
    {"id": "K5", "type": "switch", "common": "n2", "positions": ["n1"]}
  ],
  "controls": [
    {"parameter": "knob03", "label": {"fr": "Aigus", "en": "Treble"}, "section": "EQ", "role": "frequency",
     "hostName": "Treble", "elements": ["P1"], "default": 0.5, "neutral": 0.25, "order": 2.9,
     "scale": ["0", {"en": "ten", "fr": "dix"}]},
    {"parameter": "switch1", "label": "Fréquence", "section": "EQ", "elements": ["K1", "K2"], "default": 3, "order": 1,
     "frequency": {"method": "geometric-mean", "reference": 5, "settings": {"P1": 1},
                   "of": [{"method": "peak", "settings": {"P3": 0.5, "P1": 0}},
                          {"method": "half-effect", "reference": 0},
                          {"method": "minus-3dB", "reference": 1000}]}},
    {"parameter": "knob1", "section": "EQ", "role": "width", "elements": ["P2"], "order": 1},
    {"parameter": "switch4", "section": "Sortie", "elements": ["K4"], "order": 3},
    {"parameter": "switch3", "section": "Sortie", "elements": ["K5"], "order": 1},
    {"parameter": "switch2", "section": "Sortie", "elements": ["K3"], "order": 2, "frequency": {"method": "dip"}},
    {"parameter": "knob2", "elements": ["P3"], "role": "level"}
  ],
  "dossier": [
    {"title": {"en": "Response", "fr": "Réponse"}, "series": [
      {"label": "Aigus", "set": {"switch1": 12, "knob1": 0.5, "knob03": 0}, "sweep": "knob2"},
      {"label": {"fr": "Sélecteur", "en": "Selector"}, "sweep": "switch1", "set": {"knob2": 1}},
      {"label": "Pas", "sweep": "knob1", "steps": [0, 0.3, 1]}
    ]},
    {"title": "Second", "series": [{"label": "x", "sweep": "switch3"}]}
  ],
  "links": [{"switches": ["switch4", "switch2"], "initial": "unlinked"}]
})";

// Uses EXPECT and not ASSERT because the fatal macros return without a value and do not compile in
// a function that returns something. After a failed reading the caller therefore goes on with
// whatever schematic came back, which is why the tests check a size before they index.
qrn::Schematic readRich()
{
    qrn::LoadResult r = qrn::loadSchematic(kRich);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.error, "");
    // A member of a local struct is not moved by a plain return, so without std::move the whole
    // schematic would be copied.
    return std::move(r.schematic);
}

TEST(ReaderRichDescription, HeaderAndTranslations)
{
    const qrn::Schematic s = readRich();
    // The text says 1.0: a number with a fraction part of zero counts as whole.
    EXPECT_EQ(s.format, 1);
    EXPECT_EQ(s.id, "tonal");
    EXPECT_EQ(s.name, "Klang") << "without French the first code in byte order (de) is the base text";
    EXPECT_EQ(s.version, "2.1") << "a key given twice keeps its last value";
    EXPECT_EQ(s.description, "Égaliseur");
    // Plain texts and translated ones may be mixed in one list, and their order is kept.
    EXPECT_EQ(s.notes, (std::vector<std::string>{"Note un", "Deux"}));
    EXPECT_TRUE(s.hasGain);
    EXPECT_EQ(s.gain, -6.5);
    // Ids are resolved to positions in the points list, so in, out and gnd become 0, 1 and 2.
    EXPECT_EQ(s.input, 0);
    EXPECT_EQ(s.output, 1);
    EXPECT_EQ(s.ground, 2);

    using Langs = std::map<std::string, std::string>;
    // A key is the path to the text, joined by bars, with list positions in place of ids: w2 is
    // wire|1. Just the texts written as language objects are recorded. The first note, the label
    // of switch1 and the title of the second graph are plain strings and so have no entry, though
    // they still take up an index.
    const std::map<std::string, Langs> expected = {
        {"name", {{"de", "Klang"}, {"en", "Tone"}}},
        {"description", {{"en", "Equaliser"}, {"fr", "Égaliseur"}}},
        {"notes|1", {{"en", "Two"}, {"fr", "Deux"}}},
        {"wire|1|label", {{"en", "Bridge"}, {"fr", "Pont"}}},
        {"component|1|description", {{"en", "Cap"}, {"fr", "Condo"}}},
        {"control|0|label", {{"en", "Treble"}, {"fr", "Aigus"}}},
        {"control|0|scale|1", {{"en", "ten"}, {"fr", "dix"}}},
        {"dossier|0|title", {{"en", "Response"}, {"fr", "Réponse"}}},
        {"dossier|0|series|1|label", {{"en", "Selector"}, {"fr", "Sélecteur"}}},
    };
    // Comparing whole maps also catches an entry too many, which lookups by key would miss.
    EXPECT_EQ(s.translations, expected);
}

TEST(ReaderRichDescription, PointsAndWires)
{
    const qrn::Schematic s = readRich();
    ASSERT_EQ(s.points.size(), 6u);
    // This point lies at 0, 0, the same numbers an unplaced point holds, so placed is what tells
    // them apart.
    EXPECT_TRUE(s.points[0].placed);
    EXPECT_EQ(s.points[1].x, 10000);
    EXPECT_EQ(s.points[1].y, -10000);
    EXPECT_EQ(s.points[1].node, "S");
    EXPECT_EQ(s.points[1].nodeSide, "sw");
    EXPECT_EQ(s.points[1].terminal, "e");
    EXPECT_FALSE(s.points[2].placed);
    EXPECT_EQ(s.points[2].x, 0);
    EXPECT_TRUE(s.points[2].ground);
    // n1 gives neither nodeSide nor terminal, so these are the defaults ne and w.
    EXPECT_EQ(s.points[3].nodeSide, "ne");
    EXPECT_EQ(s.points[3].terminal, "w");
    EXPECT_EQ(s.points[5].terminal, "n");

    ASSERT_EQ(s.wires.size(), 3u);
    const qrn::Wire& w1 = s.wires[0];
    EXPECT_EQ(w1.label, "w1") << "a wire without label is labelled by its id";
    EXPECT_FALSE(w1.openable);
    EXPECT_FALSE(w1.hasLabelAt);
    EXPECT_EQ(w1.labelAlign, "");
    const qrn::Wire& w2 = s.wires[1];
    EXPECT_EQ(w2.from, 3);
    EXPECT_EQ(w2.to, 4);
    EXPECT_TRUE(w2.openable);
    EXPECT_TRUE(w2.initiallyOpen);
    EXPECT_EQ(w2.label, "Pont");
    EXPECT_EQ(w2.path, (std::vector<std::pair<double, double>>{{2, 3}, {4, -5}}));
    EXPECT_TRUE(w2.hasLabelAt);
    EXPECT_EQ(w2.labelX, 1);
    EXPECT_EQ(w2.labelY, 2);
    EXPECT_EQ(w2.labelAlign, "right");
    EXPECT_FALSE(s.wires[2].initiallyOpen);
    EXPECT_EQ(s.wires[2].labelY, -7);
    // w3 has a labelAt but no labelAlign and falls back to left. w1 has no label position, and
    // there the default is not filled in.
    EXPECT_EQ(s.wires[2].labelAlign, "left");
}

TEST(ReaderRichDescription, Components)
{
    const qrn::Schematic s = readRich();
    ASSERT_EQ(s.components.size(), 11u);
    const qrn::Component& r1 = s.components[0];
    EXPECT_EQ(r1.ref, "R101");
    EXPECT_EQ(r1.series, "E24");
    EXPECT_FALSE(r1.editable);
    EXPECT_EQ(r1.kind, Kind::Resistor);
    EXPECT_EQ(r1.pins, (std::vector<int>{3, 3})) << "two pins may name the same point";
    // The highest resistance accepted; the capacitor below sits on the lowest capacitance, so both
    // range ends are inclusive.
    EXPECT_EQ(r1.value, 1e7);
    // Index 0 is a real point, so a part without a common contact needs -1.
    EXPECT_EQ(r1.common, -1);

    const qrn::Component& c1 = s.components[1];
    EXPECT_EQ(c1.ref, "C1");
    EXPECT_EQ(c1.description, "Condo");
    EXPECT_EQ(c1.kind, Kind::Capacitor);
    EXPECT_EQ(c1.value, 1e-12);
    EXPECT_TRUE(c1.editable);

    const qrn::Component& l1 = s.components[2];
    EXPECT_EQ(l1.kind, Kind::Inductor);
    EXPECT_EQ(l1.dcr, 120);
    EXPECT_EQ(l1.coil, "UTC");

    EXPECT_EQ(s.components[3].taper, Taper::log10A);
    EXPECT_EQ(s.components[3].value, 50) << "the editing minimum of a pot does not apply to reading";
    EXPECT_EQ(s.components[3].pins, (std::vector<int>{3, 4, 2}));
    EXPECT_EQ(s.components[4].taper, Taper::revlog10A);
    EXPECT_EQ(s.components[5].taper, Taper::lin);

    const qrn::Component& k1 = s.components[6];
    EXPECT_EQ(k1.kind, Kind::Switch);
    EXPECT_EQ(k1.common, 5);
    // A null in the list is a position with no contact and becomes -1; it still takes its place,
    // so position 3 stays at index 2. The same point may serve several positions, and 12 is the
    // largest count allowed.
    EXPECT_EQ(k1.positions, (std::vector<int>{3, -1, 4, 1, 2, 0, 3, 3, 3, 3, 3, 4}));
    EXPECT_TRUE(k1.pins.empty());
    EXPECT_EQ(k1.value, 0);
    EXPECT_EQ(k1.taper, Taper::lin);

    // The reverse of the elements lists, indexed by component. R1, C1 and L1 have no control and
    // hold -1. K1 and K2, at 6 and 7, both point to control 1 because switch1 turns them together.
    // K3, K4 and K5 give 5, 3 and 4, since their controls are listed in another order than they
    // are.
    EXPECT_EQ(s.controlOfComponent, (std::vector<int>{-1, -1, -1, 0, 2, 6, 1, 1, 5, 3, 4}));
}

TEST(ReaderRichDescription, ControlsAndFrequencyDefinitions)
{
    const qrn::Schematic s = readRich();
    ASSERT_EQ(s.controls.size(), 7u);
    // Sections appear in the order in which the controls first name them, and knob2, which names
    // none, adds the unnamed one.
    EXPECT_EQ(s.sections, (std::vector<std::string>{"EQ", "Sortie", ""}));

    const qrn::Control& treble = s.controls[0];
    EXPECT_EQ(treble.parameter, "knob03");
    EXPECT_FALSE(treble.isSwitch);
    EXPECT_EQ(treble.slot, 2) << "knob03 is knob 3";
    EXPECT_EQ(treble.label, "Aigus");
    EXPECT_EQ(treble.section, "EQ");
    // The role becomes a number: frequency is 2 and width is 1. Level is 0, which is also what a
    // control without a role gets, so those two cannot be told apart after reading.
    EXPECT_EQ(treble.role, 2);
    EXPECT_EQ(treble.hostName, "Treble");
    EXPECT_EQ(treble.elements, (std::vector<int>{3}));
    EXPECT_EQ(treble.defaultValue, 0.5);
    EXPECT_EQ(treble.neutral, 0.25);
    EXPECT_EQ(treble.scale, (std::vector<std::string>{"0", "dix"}));
    EXPECT_EQ(treble.order, 2) << "order truncates toward zero";
    EXPECT_EQ(treble.positionCount, 0);
    EXPECT_EQ(treble.frequency.method, 0);

    const qrn::Control& freq = s.controls[1];
    EXPECT_TRUE(freq.isSwitch);
    EXPECT_EQ(freq.slot, 0);
    EXPECT_EQ(freq.role, 0);
    EXPECT_EQ(freq.elements, (std::vector<int>{6, 7})) << "ganged switches";
    EXPECT_EQ(freq.positionCount, 12);
    EXPECT_EQ(freq.defaultValue, 3);
    EXPECT_EQ(freq.neutral, 0);

    // A geometric mean ignores its own reference and settings; its measures keep theirs, with the
    // settings in byte order of the pot ids.
    qrn::FrequencyDef mean;
    // Methods are numbered too: 0 none, 1 peak, 2 dip, 3 minus-3dB, 4 half-effect, 5
    // geometric-mean. The reference of 5 and the setting for P1 written beside the mean are absent
    // from the expected value, so the comparison fails if the reader keeps them.
    mean.method = 5;
    mean.children.resize(3);
    mean.children[0].method = 1;
    // Pairs of component index and rotation. The text lists P3 before P1, but sorting by id puts
    // P1, index 3, ahead of P3, index 5.
    mean.children[0].potSettings = {{3, 0.0}, {5, 0.5}};
    mean.children[1].method = 4;
    // The text gives this measure a reference of 0, which reads the same as giving none. Hence
    // nothing is set here.
    mean.children[2].method = 3;
    mean.children[2].reference = 1000;
    EXPECT_EQ(freq.frequency, mean);

    EXPECT_EQ(s.controls[2].role, 1);
    EXPECT_EQ(s.controls[5].frequency.method, 2);
    EXPECT_EQ(s.controls[5].defaultValue, 1) << "a switch defaults to position 1";
    EXPECT_EQ(s.controls[5].positionCount, 3);
    EXPECT_EQ(s.controls[6].section, "");
    EXPECT_EQ(s.controls[6].role, 0);
    // A knob without a default starts at rotation 0, where a switch starts at position 1.
    EXPECT_EQ(s.controls[6].defaultValue, 0);
}

TEST(ReaderRichDescription, DossierGraphs)
{
    const qrn::Schematic s = readRich();
    ASSERT_EQ(s.dossier.size(), 2u);
    const auto& graph = s.dossier[0];
    EXPECT_EQ(graph.title, "Réponse");
    ASSERT_EQ(graph.series.size(), 3u);
    EXPECT_EQ(graph.series[0].label, "Aigus");
    // Pairs of control index and value, not slots. Sorted as bytes, knob03 comes before knob1
    // because 0 is below 1, and switch1 comes last, which gives the indices 0, 2, 1.
    EXPECT_EQ(graph.series[0].fixed, (std::vector<std::pair<int, double>>{{0, 0.0}, {2, 0.5}, {1, 12.0}}))
        << "fixed controls follow the byte order of their parameters";
    EXPECT_EQ(graph.series[0].sweep, 6);
    // A swept knob without steps of its own gets five, a quarter turn apart.
    EXPECT_EQ(graph.series[0].steps, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(graph.series[1].label, "Sélecteur");
    EXPECT_EQ(graph.series[1].sweep, 1);
    EXPECT_TRUE(graph.series[1].steps.empty()) << "a swept switch runs over its positions";
    EXPECT_EQ(graph.series[2].steps, (std::vector<double>{0, 0.3, 1}));
    EXPECT_EQ(s.dossier[1].title, "Second");
    EXPECT_EQ(s.dossier[1].series[0].sweep, 4);
}

TEST(ReaderRichDescription, LinksAndLookups)
{
    const qrn::Schematic s = readRich();
    // switch4 and switch2 are listed apart but their orders put them next to each other.
    ASSERT_EQ(s.links.size(), 1u);
    // Slots count from 0 within the switches, so switch4 is 3 and switch2 is 1. They are not
    // control indices: switch4 happens to be control 3 as well, but switch2 is control 5. The
    // order written in the link is kept, so slotA is not the smaller one.
    EXPECT_EQ(s.links[0].slotA, 3);
    EXPECT_EQ(s.links[0].slotB, 1);
    EXPECT_FALSE(s.links[0].linked);

    EXPECT_EQ(s.findPoint("n2"), 4);
    EXPECT_EQ(s.findPoint("N2"), -1);
    EXPECT_EQ(s.findWire("w3"), 2);
    // R1 exists, but as a component, so each lookup searches its own list.
    EXPECT_EQ(s.findWire("R1"), -1);
    EXPECT_EQ(s.findComponent("K5"), 10);
    EXPECT_EQ(s.findComponent("k5"), -1) << "lookups compare byte for byte";
    // Takes a slot and returns a control index: knob1 is slot 0 and stands third in the list. An
    // unused slot gives -1.
    EXPECT_EQ(s.knobControl(0), 2);
    EXPECT_EQ(s.knobControl(1), 6);
    EXPECT_EQ(s.knobControl(2), 0);
    EXPECT_EQ(s.knobControl(3), -1);
    EXPECT_EQ(s.switchControl(0), 1);
    EXPECT_EQ(s.switchControl(1), 5);
    EXPECT_EQ(s.switchControl(2), 4);
    EXPECT_EQ(s.switchControl(3), 3);
    EXPECT_EQ(s.switchControl(4), -1);
    EXPECT_EQ(s.linkOfSwitch(3), 0);
    EXPECT_EQ(s.linkOfSwitch(1), 0);
    EXPECT_EQ(s.linkOfSwitch(0), -1);
    // Within a section the controls are sorted by order, and equal orders keep their listed
    // sequence. In EQ, controls 1 and 2 both have order 1 and come before control 0 with 2. In
    // Sortie the orders 3, 1, 2 of controls 3, 4, 5 give 4, 5, 3, which makes the linked switches
    // neighbours.
    EXPECT_EQ(s.controlsBySection(), (std::vector<std::vector<int>>{{1, 2, 0}, {4, 5, 3}, {6}}));
    EXPECT_FALSE(s.drawing.present);
    EXPECT_EQ(s.drawing.textScale, 1.0);
}

TEST(ReaderRichDescription, ACopyComparesEqualMemberByMember)
{
    const qrn::Schematic s = readRich();
    qrn::Schematic copy = s;
    EXPECT_EQ(copy, s);
    // The entry for P3, four levels down, goes from 0.5 to 0.75. The copy must also own its lists,
    // or s would change with it and still compare equal.
    copy.controls[1].frequency.children[0].potSettings[1].second = 0.75;
    EXPECT_NE(copy, s) << "the nested frequency definitions take part in the comparison";
}

TEST(ReaderFile, ReadsTheSameDescriptionFromAFile)
{
    const auto path = std::filesystem::temp_directory_path() / "quarnel_reader_rich.json";
    {
        // The inner block closes the stream, and so flushes it, before the reader opens the file.
        // Binary mode keeps line ends as they are in the literal.
        std::ofstream out(path, std::ios::binary);
        out << kRich;
    }
    const qrn::LoadResult fromFile = qrn::loadSchematicFile(path.string());
    // Removed before the assertion, which would leave the test on failure and the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(fromFile.ok) << fromFile.error;
    EXPECT_EQ(fromFile.schematic, qrn::loadSchematic(kRich).schematic);
}

TEST(ReaderFile, AMissingFileOrADirectoryIsRefusedWithItsPath)
{
    // The second path does exist. Some platforms let a stream open a directory and fail at the
    // first read, so testing the open alone would not give this message there.
    for (const std::string& path :
         {std::string("/nonexistent/quarnel/none.json"), std::filesystem::temp_directory_path().string()}) {
        const qrn::LoadResult r = qrn::loadSchematicFile(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Impossible d'ouvrir le fichier " + path + ".");
        EXPECT_EQ(r.schematic, qrn::Schematic{});
    }
}

// Small descriptions on the border of what the format accepts.
const char* const kAcceptedTexts[] = {
    // The output may be the ground point; a resistor needs no control; 12 positions are allowed.
    R"({"format": 1, "points": [{"id": "i"}, {"id": "g"}],
        "schematic": {"id": "", "input": "i", "output": "g", "ground": "g"},
        "components": [{"id": "R", "type": "resistor", "pins": ["i", "g"], "value": 1},
                       {"id": "K", "type": "switch", "common": "g",
                        "positions": ["i", "i", "i", "i", "i", "i", "i", "i", "i", "i", "i", null]}],
        "controls": [{"parameter": "switch5", "elements": ["K"], "default": 12,
                      "frequency": {"method": "half-effect", "reference": 0}}]})",
    // The grid's extreme coordinates; the range limits themselves; a single note as an object.
    R"({"format": 1, "points": [{"id": "i", "x": -10000, "y": 10000}, {"id": "g"}],
        "schematic": {"id": "x", "gain": 48, "notes": {"de": "eins"}, "input": "i", "output": "i", "ground": "g"},
        "components": [{"id": "C", "type": "capacitor", "pins": ["i", "g"], "value": 0.001},
                       {"id": "L", "type": "inductor", "pins": ["i", "g"], "value": 1e-6, "dcr": 100000}],
        "controls": []})",
};

TEST(ReaderAccepted, DescriptionsOnTheBorderOfTheFormatRead)
{
    for (const char* text : kAcceptedTexts) {
        const qrn::LoadResult r = qrn::loadSchematic(text);
        EXPECT_TRUE(r.ok) << r.error << "\n" << text;
    }
    const qrn::Schematic s = qrn::loadSchematic(kAcceptedTexts[1]).schematic;
    EXPECT_EQ(s.name, "x") << "the name defaults to the id";
    EXPECT_EQ(s.notes, (std::vector<std::string>{"eins"}));
    EXPECT_EQ(s.translations.at("notes|0").at("de"), "eins");
    EXPECT_EQ(s.sections, std::vector<std::string>{});
}

// The drawing member is read last, after every cross-check, and its refusal is the reader's.
TEST(ReaderDrawingMember, IsReadAfterTheCrossChecksAndRefusesThroughTheReader)
{
    // The faulty drawing is written ahead of the components, so a reader that followed the order
    // of the text would meet it first in both documents below.
    const std::string body = R"("format": 1, "points": [{"id": "i"}, {"id": "g"}],
        "schematic": {"id": "x", "input": "i", "output": "i", "ground": "g"},
        "controls": [], "drawing": 5, )";
    const qrn::LoadResult bad = qrn::loadSchematic(
        "{" + body + R"("components": [{"id": "R", "type": "resistor", "pins": ["i", "g"], "value": 1}]})");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, "Dessin : « drawing » doit être un objet.");

    // Two faults at once: the control list is empty, so nothing turns the pot, and drawing is
    // still a number. The pot is reported, which proves that the drawing comes after the
    // cross-checks.
    const qrn::LoadResult unturned = qrn::loadSchematic(
        "{" + body + R"("components": [{"id": "P", "type": "pot", "pins": ["i", "g", "g"], "value": 1}]})");
    EXPECT_EQ(unturned.error, "Composant « P » : aucune commande ne le tourne.");
}

}  // namespace
