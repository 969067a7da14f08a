// The dossier's pages as a whole: their order with and without graphs and snapshots, the
// schematic page's orientation, the graph and curve counts, and the written document read back
// (page count, orientations, embedded fonts).

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dossier/dossier_pages.h"
#include "dossier/dossier_writer.h"
#include "dossier/graph_plan.h"
#include "dossier_fixture.h"
#include "picture/picture.h"
#include "sim/model_test_circuits.h"

namespace {

using qrn::DossierResult;
using Tags = std::vector<std::string>;

// The tags in page order with runs of continuation pages folded: "courbes (suite) x2".
Tags folded(const Tags& tags)
{
    Tags out;
    int run = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i > 0 && tags[i] == tags[i - 1] && tags[i].find("(suite)") != std::string::npos) {
            ++run;
            continue;
        }
        if (run > 0)
            out.back() += " x" + std::to_string(run + 1);
        run = 0;
        out.push_back(tags[i]);
    }
    if (run > 0)
        out.back() += " x" + std::to_string(run + 1);
    return out;
}

qrn::StoredSetting snapshot(const std::string& name, double level, int position)
{
    qrn::StoredSetting s;
    s.name = name;
    s.knobs = {level, 0.5, 0.5, 0.0, 0.0, 0.0};
    s.switches = {position, 0, 0, 0, 0};
    return s;
}

// A resistor feeding a switch between two shunt resistors: switches only, no dossier graph.
std::shared_ptr<const qrn::Schematic> switchesOnly()
{
    qrn::testing::CircuitBuilder b;
    b.resistor("R1", "in", "out", 1000.0);
    b.switchComponent("K1", "out", {"a", "b"}, 0);
    b.resistor("R2", "a", "gnd", 1000.0);
    b.resistor("R3", "b", "gnd", 2200.0);
    b.s.name = "S\u00E9lecteur";
    b.s.controls[0].section = "S";
    b.s.controls[0].label = "K";
    return std::make_shared<const qrn::Schematic>(b.s);
}

TEST(DossierPages, PageOrderWithAndWithoutGraphsAndSnapshots)
{
    struct Case {
        const char* name;
        std::shared_ptr<const qrn::Schematic> schematic;
        std::vector<qrn::StoredSetting> snapshots;
        Tags tags;
    };
    const auto kit = dossier_fixture::builtIn("quarnelkit.json");
    const Case cases[] = {
        {"the kit",
         kit,
         {},
         {"garde", "schema", "composants", "composants (suite)", "courbes", "courbes (suite) x2", "notes"}},
        {"the kit with snapshots",
         kit,
         {snapshot("Doux", 0.2, 1), snapshot("Brillant", 0.9, 4)},
         {"garde", "schema", "composants", "composants (suite)", "courbes", "courbes (suite) x2", "reglages", "notes"}},
        {"switches only: no graph", switchesOnly(), {}, {"garde", "schema", "composants", "notes"}},
        {"switches only, with a snapshot",
         switchesOnly(),
         {snapshot("Un", 0, 2)},
         {"garde", "schema", "composants", "reglages", "notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qrn::DossierInput in = dossier_fixture::input(c.schematic);
        in.storedSettings = c.snapshots;
        const DossierResult r = qrn::writeDossier(in, "", nullptr);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(folded(r.pageTags), c.tags);
        ASSERT_EQ(r.landscape.size(), r.pageTags.size());

        // One box per planned graph and one for the snapshots; one curve per planned setup and
        // per snapshot.
        const std::vector<qrn::GraphPlan> plan = qrn::planGraphs(*c.schematic, in.setup, qrn::Texts{}, ',');
        int curves = 0;
        for (const qrn::GraphPlan& g : plan)
            for (const qrn::SeriesPlan& s : g.series) curves += static_cast<int>(s.setups.size());
        const bool snapshots = !c.snapshots.empty();
        EXPECT_EQ(r.graphCount, static_cast<int>(plan.size()) + (snapshots ? 1 : 0));
        EXPECT_EQ(r.curveCount, curves + static_cast<int>(c.snapshots.size()));
    }
}

// R1 standing from the input at (0, 0), then a wire down to the output at (0, 120) and a
// capacitor across the output: a drawing much taller than wide, title block included.
const char* const kTall = R"({"format": 1,
  "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "out", "x": 0, "y": 120, "terminal": "e"},
             {"id": "gnd", "ground": true}],
  "schematic": {"id": "tall", "name": "Haut", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "a", "to": "out"}],
  "components": [{"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 1000},
                 {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-7}],
  "controls": [],
  "drawing": {"symbols": [{"component": "R1", "x": 0, "y": 0, "rotation": 90},
                          {"component": "C1", "x": 0, "y": 120}]}})";

TEST(DossierPages, SchematicPageIsLandscapeWhenTheDrawingIsAtLeastAsWideAsHigh)
{
    qrn::testing::CircuitBuilder undrawn;
    undrawn.resistor("R1", "in", "out", 1000.0);
    struct Case {
        const char* name;
        std::shared_ptr<const qrn::Schematic> schematic;
        bool landscape;
    };
    const Case cases[] = {
        {"the kit, wide", dossier_fixture::builtIn("quarnelkit.json"), true},
        {"tall", dossier_fixture::fromText(kTall), false},
        {"no drawing: an empty landscape page", std::make_shared<const qrn::Schematic>(undrawn.s), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.schematic->drawing.symbols.empty() == false) {
            qrn::PictureOptions options;
            options.titleBlock.show = true;
            options.dossier = true;
            const qrn::Box b = qrn::buildPicture(*c.schematic, qrn::defaultSetup(*c.schematic), {}, options).bounds;
            ASSERT_EQ(b.x1 - b.x0 >= b.y1 - b.y0, c.landscape)
                << "the fixture is what it claims: " << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
        }
        const DossierResult r = qrn::writeDossier(dossier_fixture::input(c.schematic), "", nullptr);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_GE(r.pageTags.size(), 2u);
        EXPECT_EQ(r.pageTags[1], "schema");
        for (std::size_t i = 0; i < r.landscape.size(); ++i)
            EXPECT_EQ(r.landscape[i], i == 1 && c.landscape) << r.pageTags[i];
    }
}

TEST(DossierPages, WrittenDocumentReadsBack)
{
    qrn::DossierInput in = dossier_fixture::input(dossier_fixture::builtIn("quarnelkit.json"));
    in.storedSettings = {snapshot("Doux", 0.2, 1)};
    std::string bytes;
    const DossierResult r = qrn::writeDossier(in, "", &bytes);
    ASSERT_TRUE(r.ok) << r.error;
    const std::size_t pages = r.pageTags.size();
    EXPECT_EQ(dossier_fixture::occurrences(bytes, "/Type /Page\n"), pages);
    EXPECT_EQ(dossier_fixture::occurrences(bytes, "/Count " + std::to_string(pages) + "\n"), 1u);
    EXPECT_EQ(dossier_fixture::landscapeBoxes(bytes), r.landscape);
    // Six TrueType fonts travel inside the document, each with its glyphs.
    EXPECT_EQ(dossier_fixture::occurrences(bytes, "/FontFile2"), 6u);
    EXPECT_EQ(bytes.compare(bytes.size() - 6, 6, "%%EOF\n") == 0 || bytes.compare(bytes.size() - 5, 5, "%%EOF") == 0,
              true);
}

// The schematic's title block names the document as the cover and the footers do: without a title
// of the user's, its title cell shows the circuit's name instead of staying empty.
TEST(DossierPages, TitleCellShowsWhatTheCoverShows)
{
    const auto kit = dossier_fixture::builtIn("quarnelkit.json");
    const auto schematicTexts = [](const qrn::DossierInput& in) {
        std::vector<qrn::DrawnText> drawn;
        const DossierResult r = qrn::writeDossierDrawn(in, "", nullptr, &drawn);
        EXPECT_TRUE(r.ok) << r.error;
        Tags texts;
        for (const qrn::DrawnText& line : drawn)
            if (line.page == 1)
                texts.push_back(line.text);
        return texts;
    };
    const auto count = [](const Tags& texts, const std::string& text) {
        return std::count(texts.begin(), texts.end(), text);
    };

    qrn::DossierInput untitled = dossier_fixture::input(kit);
    const Tags plain = schematicTexts(untitled);
    EXPECT_EQ(count(plain, kit->name), 2) << "the title cell and the starting schematic's";

    qrn::DossierInput titled = dossier_fixture::input(kit);
    titled.titleBlock.title = "Banc d'essai";
    titled.titleText.title = titled.titleBlock.title;
    const Tags own = schematicTexts(titled);
    EXPECT_EQ(count(own, "Banc d'essai"), 1);
    EXPECT_EQ(count(own, kit->name), 1);
}

}  // namespace
