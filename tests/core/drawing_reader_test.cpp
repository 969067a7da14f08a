// Reading the "drawing" member: every refusal with its exact message, and what
// an accepted drawing stores.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/core/drawing_fixtures.h"

namespace {

using namespace drawing_fixtures;

// These prefixes end with their own " : ", while kGrid starts with one. A grid message is
// therefore joined to "Dessin, symbole de « R1 »" and not to kR1, which would double the colon.
const std::string kR1 = "Dessin, symbole de « R1 » : ";
const std::string kK1 = "Dessin, symbole de « K1 » : ";
// The minus before 10000 is the typographic sign U+2212, not a hyphen, and the comparison is
// exact, so an ASCII "-" in the message would fail the rows that use kGrid.
const std::string kGrid = " : une coordonnée est un nombre entier de pas de la grille, de \u221210000 à 10000.";

// One faulty document: patch edits the JSON of the base fixture before it is loaded, and expected
// is the whole error text. That field is a std::string because many rows join it from the
// constants above.
struct Refused {
    const char* label;
    const char* base;
    Patch patch;
    std::string expected;
};

// Built at start-up from kR1, kK1 and kGrid, which have to stay above it: globals of one source
// file are initialized from top to bottom. A row should break one rule only, since a load reports
// a single error and a second fault could take the place of the expected one.
const Refused kRefusals[] = {
    // The member itself.
    {"drawing is a number", kParts, [](json& d) { d["drawing"] = 5; }, "Dessin : « drawing » doit être un objet."},
    {"drawing is null", kParts, [](json& d) { d["drawing"] = nullptr; }, "Dessin : « drawing » doit être un objet."},
    {"textScale a text", kParts, [](json& d) { d["drawing"]["textScale"] = "big"; },
     "Dessin : « textScale » doit être un nombre."},
    {"textScale 0.79", kParts, [](json& d) { d["drawing"]["textScale"] = 0.79; },
     "Dessin, taille des textes : la valeur 0.79 sort de la plage permise, de 0.8 à 2."},
    {"textScale 2.01", kParts, [](json& d) { d["drawing"]["textScale"] = 2.01; },
     "Dessin, taille des textes : la valeur 2.01 sort de la plage permise, de 0.8 à 2."},
    {"no symbols", kParts, [](json& d) { d["drawing"].erase("symbols"); }, "Dessin : la clé « symbols » manque."},
    {"symbols an object", kParts, [](json& d) { d["drawing"]["symbols"] = json::object(); },
     "Dessin : « symbols » doit être une liste."},

    // A symbol before its component is known.
    {"symbol not an object", kParts,
     [](json& d) { d["drawing"]["symbols"].insert(d["drawing"]["symbols"].begin(), 3); },
     "Dessin, un symbole : la clé « component » manque."},
    {"component a number", kParts, [](json& d) { symbol(d, "R1")["component"] = 7; },
     "Dessin, un symbole : « component » doit être un texte."},
    {"unknown component", kParts, [](json& d) { symbol(d, "R1")["component"] = "Z9"; },
     "Dessin, symbole de « Z9 » : ce composant n'existe pas."},
    {"component drawn twice", kParts,
     [](json& d) {
         d["drawing"]["symbols"].push_back({{"component", "R1"}, {"x", 30}, {"y", 30}});
     },
     kR1 + "ce composant est déjà dessiné."},

    // Coordinates.
    {"no x", kParts, [](json& d) { symbol(d, "R1").erase("x"); }, kR1 + "la clé « x » manque."},
    {"no y", kParts, [](json& d) { symbol(d, "R1").erase("y"); }, kR1 + "la clé « y » manque."},
    {"x a text", kParts, [](json& d) { symbol(d, "R1")["x"] = "0"; }, kR1 + "une coordonnée doit être un nombre."},
    {"x 3.5", kParts, [](json& d) { symbol(d, "R1")["x"] = 3.5; }, "Dessin, symbole de « R1 »" + kGrid},
    {"y 10001", kParts, [](json& d) { symbol(d, "R1")["y"] = 10001; }, "Dessin, symbole de « R1 »" + kGrid},

    // A resistor, capacitor, inductor or pot.
    {"rotation 45", kParts, [](json& d) { symbol(d, "R1")["rotation"] = 45; },
     kR1 + "« rotation » vaut 0, 90, 180 ou 270."},
    {"rotation a text", kParts, [](json& d) { symbol(d, "R1")["rotation"] = "90"; },
     kR1 + "« rotation » doit être un nombre."},
    {"mirror a number", kParts, [](json& d) { symbol(d, "R1")["mirror"] = 1; },
     kR1 + "« mirror » doit valoir true ou false."},
    {"labels top", kParts, [](json& d) { symbol(d, "R1")["labels"] = "top"; },
     kR1 + "« labels » vaut split, above, below, left, right."},
    {"labels a number", kParts, [](json& d) { symbol(d, "R1")["labels"] = 3; }, kR1 + "« labels » doit être un texte."},
    {"pitch on a resistor", kParts, [](json& d) { symbol(d, "R1")["pitch"] = 6; },
     kR1 + "« orientation », « common », « pitch » et « refAt » ne concernent qu'un commutateur."},
    {"refAt null on a resistor", kParts, [](json& d) { symbol(d, "R1")["refAt"] = nullptr; },
     kR1 + "« orientation », « common », « pitch » et « refAt » ne concernent qu'un commutateur."},
    {"orientation on a resistor", kParts, [](json& d) { symbol(d, "R1")["orientation"] = "horizontal"; },
     kR1 + "« orientation », « common », « pitch » et « refAt » ne concernent qu'un commutateur."},

    // A switch.
    {"rotation 0 on a switch", kSwitches, [](json& d) { symbol(d, "K1")["rotation"] = 0; },
     kK1 + "un commutateur se place par « orientation » et « common », pas par « rotation »."},
    {"mirror false on a switch", kSwitches, [](json& d) { symbol(d, "K1")["mirror"] = false; },
     kK1 + "un commutateur se place par « orientation » et « common », pas par « rotation »."},
    {"orientation diagonal", kSwitches, [](json& d) { symbol(d, "K1")["orientation"] = "diagonal"; },
     kK1 + "« orientation » vaut horizontal, vertical."},
    {"vertical, common above", kSwitches,
     [](json& d) {
         // The sides allowed for « common » depend on the orientation. Both keys are set here so
         // that "above", fine for a horizontal switch, is judged against a vertical one; the next
         // row does the reverse, with "left" on K1 as the fixture has it, horizontal.
         symbol(d, "K1")["orientation"] = "vertical";
         symbol(d, "K1")["common"] = "above";
     },
     kK1 + "« common » vaut left, right."},
    {"horizontal, common left", kSwitches, [](json& d) { symbol(d, "K1")["common"] = "left"; },
     kK1 + "« common » vaut above, below."},
    {"pitch 1", kSwitches, [](json& d) { symbol(d, "K1")["pitch"] = 1; },
     kK1 + "« pitch », l'écart entre deux contacts, est un entier de 2 à 40."},
    {"pitch 41", kSwitches, [](json& d) { symbol(d, "K1")["pitch"] = 41; },
     kK1 + "« pitch », l'écart entre deux contacts, est un entier de 2 à 40."},
    {"pitch 6.5", kSwitches, [](json& d) { symbol(d, "K1")["pitch"] = 6.5; },
     kK1 + "« pitch », l'écart entre deux contacts, est un entier de 2 à 40."},
    {"pitch a text", kSwitches, [](json& d) { symbol(d, "K1")["pitch"] = "6"; },
     kK1 + "« pitch » doit être un nombre."},
    {"labels split on a switch", kSwitches, [](json& d) { symbol(d, "K1")["labels"] = "split"; },
     kK1 + "« labels » vaut left, right, above, below."},
    {"refAt of one value", kSwitches, [](json& d) { symbol(d, "K1")["refAt"] = {1}; },
     kK1 + "« refAt » s'écrit [x, y]."},
    {"refAt off the grid", kSwitches,
     [](json& d) {
         // Two values pass the [x, y] shape that the row before fails, so the refusal comes from
         // 2.5 lying between two grid steps.
         symbol(d, "K1")["refAt"] = {1, 2.5};
     },
     "Dessin, symbole de « K1 »" + kGrid},

    // Every component drawn.
    {"undrawn component", kSwitches, [](json& d) { d["drawing"]["symbols"].erase(1); },
     "Dessin : le composant « K2 » n'est pas dessiné."},

    // Dashed link lines.
    {"links an object", kSwitches, [](json& d) { d["drawing"]["links"] = json::object(); },
     "Dessin : « links » doit être une liste."},
    {"link not an object", kSwitches, [](json& d) { d["drawing"]["links"][0] = 1; },
     "Dessin, un tireté : la clé « switches » manque."},
    {"link names one switch", kSwitches, [](json& d) { d["drawing"]["links"][0]["switches"] = {"K1"}; },
     "Dessin, un tireté : « switches » nomme deux commutateurs."},
    {"link names a number", kSwitches,
     [](json& d) {
         d["drawing"]["links"][0]["switches"] = {"K1", 2};
     },
     "Dessin, un tireté : « switches » nomme deux commutateurs."},
    {"link names an unknown id", kSwitches,
     [](json& d) {
         // Two texts have the right shape, so this one fails on the lookup: the message is the
         // same sentence with « du schéma » added.
         d["drawing"]["links"][0]["switches"] = {"K1", "p1"};
     },
     "Dessin, un tireté : « switches » nomme deux commutateurs du schéma."},
    {"switches of two unlinked controls", kSwitches,
     [](json& d) {
         d["drawing"]["links"][0]["switches"] = {"K1", "K3"};
     },
     "Dessin, un tireté : les deux commutateurs doivent appartenir à deux sélecteurs liables."},
    {"the same switch twice", kSwitches,
     [](json& d) {
         // Naming a switch twice has no message of its own: one control does not count as two
         // linkable selectors, so the rule on controls covers it.
         d["drawing"]["links"][0]["switches"] = {"K2", "K2"};
     },
     "Dessin, un tireté : les deux commutateurs doivent appartenir à deux sélecteurs liables."},
    {"two ganged switches of one control", kSwitches,
     [](json& d) {
         // K4 has to be a complete part of the schematic for its link to be the only fault: it
         // gets its two points, a place in the elements of switch1 and a symbol, since an undrawn
         // component is refused by itself. Its second position is null and needs no point.
         d["points"].push_back({{"id", "c4"}});
         d["points"].push_back({{"id", "s1"}});
         d["components"].push_back(
             {{"id", "K4"}, {"type", "switch"}, {"common", "c4"}, {"positions", {"s1", nullptr}}});
         entry(d["controls"], "parameter", "switch1")["elements"].push_back("K4");
         d["drawing"]["symbols"].push_back({{"component", "K4"}, {"x", 60}, {"y", 10}});
         d["drawing"]["links"][0]["switches"] = {"K1", "K4"};
     },
     "Dessin, un tireté : les deux commutateurs doivent appartenir à deux sélecteurs liables."},
    {"link without path", kSwitches, [](json& d) { d["drawing"]["links"][0].erase("path"); },
     "Dessin, un tireté : la clé « path » manque."},
    {"path a number", kSwitches, [](json& d) { d["drawing"]["links"][0]["path"] = 5; },
     "Dessin, un tireté : « path » doit être une liste de points [x, y]."},
    {"bend of one value", kSwitches, [](json& d) { d["drawing"]["links"][0]["path"] = json::array({{3}}); },
     "Dessin, un tireté : chaque coude du tracé s'écrit [x, y]."},
    {"bend off the grid", kSwitches,
     [](json& d) {
         // json::array keeps the outer list around the single bend, giving [[3, 0.5]]. The bend
         // has its two values, and 0.5 is what falls off the grid.
         d["drawing"]["links"][0]["path"] = json::array({{3, 0.5}});
     },
     "Dessin, un tireté" + kGrid},
};

TEST(DrawingReader, EachFaultOfTheDrawingMemberIsRefusedWithItsMessage)
{
    for (const Refused& c : kRefusals) {
        SCOPED_TRACE(c.label);
        const qrn::LoadResult r = load(c.base, c.patch);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.expected);
        // Nothing of a refused drawing survives.
        EXPECT_FALSE(r.schematic.drawing.present);
        // The points come from outside the "drawing" member, so this shows that a fault in the
        // drawing discards more than the drawing itself.
        EXPECT_TRUE(r.schematic.points.empty());
    }
}

// The table above relies on this: a row proves something only if its fixture loads when left
// alone. A null patch leaves it as it is.
TEST(DrawingReader, BothFixturesAreAccepted)
{
    for (const char* base : {kParts, kSwitches}) {
        const qrn::LoadResult r = load(base, nullptr);
        EXPECT_TRUE(r.ok) << r.error;
    }
}

TEST(DrawingReader, WithoutDrawingNothingIsDrawnOrChecked)
{
    // "a" and "gnd" have no position; only the drawing check would complain.
    const qrn::LoadResult r = load(kParts, [](json& d) { d.erase("drawing"); });
    ASSERT_TRUE(r.ok) << r.error;
    const qrn::Drawing& drawing = r.schematic.drawing;
    EXPECT_FALSE(drawing.present);
    EXPECT_TRUE(drawing.symbols.empty());
    // The index by component is empty too, not filled with a marker for each component, so code
    // has to look at present before it indexes this list.
    EXPECT_TRUE(drawing.symbolOfComponent.empty());
    EXPECT_TRUE(drawing.links.empty());
    EXPECT_EQ(drawing.textScale, 1.0);
    // Point 1 is "a", which gets its position from a pin of R1. With no symbols there is nothing
    // to derive it from.
    EXPECT_FALSE(r.schematic.points[1].placed);
}

// Both ends of the range belong to it; 0.79 and 2.01, just outside, are refused in the table. The
// exact comparison also demands that the number is stored as given.
TEST(DrawingReader, TextScaleAcceptsItsBounds)
{
    for (double scale : {0.8, 2.0}) {
        const qrn::LoadResult r = load(kParts, [&](json& d) { d["drawing"]["textScale"] = scale; });
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.schematic.drawing.textScale, scale);
    }
    const qrn::LoadResult r = load(kParts, nullptr);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.schematic.drawing.textScale, 1.0);
}

TEST(DrawingReader, SymbolsMayStandOnTheGridEdge)
{
    const qrn::LoadResult r = load(kParts, [](json& d) {
        // "in" has a position of its own and the first pin of R1 lands on it, so the point and the
        // symbol move together.
        point(d, "in")["x"] = -10000;
        symbol(d, "R1")["x"] = -10000;
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.schematic.drawing.symbols[0].x, -10000.0);
    // Point 1 is "a", on the other pin of R1, 4 steps to the right: -10000 + 4 = -9996.
    EXPECT_EQ(r.schematic.points[1].x, -9996.0);
}

TEST(DrawingReader, PartSymbolsStoreTheirPlacementAndDefaults)
{
    // Listed in the other order than the components, to tell the two indices apart.
    const qrn::LoadResult r = load(kParts, [](json& d) {
        // From here on symbol 0 draws component 1 and symbol 1 draws R1, while the components keep
        // their order. The helper symbol() looks a symbol up by component name, so the swap does
        // not disturb the patches below.
        std::swap(d["drawing"]["symbols"][0], d["drawing"]["symbols"][1]);
        symbol(d, "R1")["mirror"] = true;
        // Mirrored, R1 runs leftward from its anchor: its first pin places "a" at (4, 0)
        // and its second lands on "in" at (0, 0).
        symbol(d, "R1")["x"] = 4;
        entry(d["components"], "id", "R1")["pins"] = {"a", "in"};
        symbol(d, "R1")["labels"] = "above";
        // An unreached corner of the grid holds a lone, labelled point.
        d["points"].push_back({{"id", "far"}, {"x", -10000}, {"y", 10000}});
    });
    ASSERT_TRUE(r.ok) << r.error;
    const qrn::Drawing& drawing = r.schematic.drawing;
    EXPECT_TRUE(drawing.present);
    ASSERT_EQ(drawing.symbols.size(), 2u);
    // Indexed by component, holding symbol numbers: component 0 is drawn by symbol 1 and component
    // 1 by symbol 0. The component field of a symbol, checked below, is the way back.
    EXPECT_EQ(drawing.symbolOfComponent, (std::vector<int>{1, 0}));

    const qrn::Symbol& c1 = drawing.symbols[0];
    EXPECT_EQ(c1.component, 1);
    EXPECT_EQ(c1.rotation, 90);  // read from 90.0
    EXPECT_EQ(c1.labels, "right");
    EXPECT_FALSE(c1.mirror);
    EXPECT_EQ(c1.x, 10.0);
    EXPECT_EQ(c1.y, 0.0);

    const qrn::Symbol& r1 = drawing.symbols[1];
    EXPECT_EQ(r1.component, 0);
    EXPECT_EQ(r1.rotation, 0);
    EXPECT_TRUE(r1.mirror);
    EXPECT_EQ(r1.labels, "above");
    EXPECT_EQ(r1.x, 4.0);
    // The keys behind this and the next three fields are refused on a resistor, so what is stored
    // here are the defaults: horizontal, common side 1, pitch 6 and no reference position.
    EXPECT_FALSE(r1.vertical);
    EXPECT_EQ(r1.commonSide, 1);
    EXPECT_EQ(r1.pitch, 6);
    EXPECT_FALSE(r1.hasRefAt);
    const qrn::Point& a = r.schematic.points[1];
    EXPECT_TRUE(a.placed);
    EXPECT_EQ(a.x, 4.0);
    EXPECT_EQ(a.y, 0.0);

    const qrn::LoadResult plain = load(kParts, nullptr);
    ASSERT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.schematic.drawing.symbols[0].labels, "split");
}

TEST(DrawingReader, SwitchSymbolsStoreOrientationCommonPitchAndReference)
{
    const qrn::LoadResult r = load(kSwitches, [](json& d) {
        // K3 is the rightmost, so its longer or shorter row meets nothing.
        symbol(d, "K2")["refAt"] = {21, -4};
        symbol(d, "K2")["labels"] = "above";
        // 40 is the widest pitch allowed; 2, the narrowest, is loaded further down. The table
        // refuses 1 and 41.
        symbol(d, "K3")["pitch"] = 40;
    });
    ASSERT_TRUE(r.ok) << r.error;
    const auto& symbols = r.schematic.drawing.symbols;
    EXPECT_FALSE(symbols[0].vertical);
    EXPECT_EQ(symbols[0].commonSide, 1);
    EXPECT_EQ(symbols[0].pitch, 6);
    EXPECT_EQ(symbols[0].labels, "right");
    EXPECT_FALSE(symbols[0].hasRefAt);
    EXPECT_TRUE(symbols[1].hasRefAt);
    EXPECT_EQ(symbols[1].refAtX, 21.0);
    EXPECT_EQ(symbols[1].refAtY, -4.0);
    EXPECT_EQ(symbols[1].labels, "above");
    EXPECT_EQ(symbols[2].pitch, 40);
    // The common sits half a row of 40 beyond the anchor.
    const int c3 = r.schematic.findPoint("c3");
    // From an anchor at x = 40: 40 + 40 / 2 = 60.
    EXPECT_EQ(r.schematic.points[c3].x, 60.0);

    const qrn::LoadResult narrow = load(kSwitches, [](json& d) { symbol(d, "K3")["pitch"] = 2; });
    ASSERT_TRUE(narrow.ok) << narrow.error;
    EXPECT_EQ(narrow.schematic.drawing.symbols[2].pitch, 2);

    // A vertical switch with its common on the left; its labels default to "below".
    const qrn::LoadResult vertical = load(kSwitches, [](json& d) {
        symbol(d, "K3")["orientation"] = "vertical";
        symbol(d, "K3")["common"] = "left";
    });
    ASSERT_TRUE(vertical.ok) << vertical.error;
    const qrn::Symbol& k3 = vertical.schematic.drawing.symbols[2];
    EXPECT_TRUE(k3.vertical);
    // The side is kept as a sign: -1 stands for left here, against 1 for K1 above.
    EXPECT_EQ(k3.commonSide, -1);
    EXPECT_EQ(k3.labels, "below");
    const qrn::Point& c3v = vertical.schematic.points[vertical.schematic.findPoint("c3")];
    EXPECT_EQ(c3v.x, 37.0);
    EXPECT_EQ(c3v.y, 13.0);
}

TEST(DrawingReader, LinkLinesKeepTheNamedOrderAndTheirBends)
{
    const qrn::LoadResult r = load(kSwitches, [](json& d) {
        // K2 comes first here, so a reader that sorted the pair by index would fail below.
        d["drawing"]["links"][0]["switches"] = {"K2", "K1"};
        d["drawing"]["links"][0]["path"] = {{23, 16}, {3, 16}};
    });
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.schematic.drawing.links.size(), 1u);
    const qrn::LinkDrawing& link = r.schematic.drawing.links[0];
    // K2 is number 1 and K1 number 0: the names have become indices, still in the order given.
    EXPECT_EQ(link.first, 1);
    EXPECT_EQ(link.second, 0);
    EXPECT_EQ(link.path, (std::vector<qrn::Pt>{{23, 16}, {3, 16}}));

    // No bends: the dashed line runs straight from common to common.
    const qrn::LoadResult straight = load(kSwitches, [](json& d) { d["drawing"]["links"][0]["path"] = json::array(); });
    ASSERT_TRUE(straight.ok) << straight.error;
    EXPECT_TRUE(straight.schematic.drawing.links[0].path.empty());
}

// Messages carry numbers; a host that runs with a comma decimal mark must not change them.
TEST(DrawingReader, MessagesIgnoreTheProcessLocale)
{
    const char* const names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"};
    const char* found = nullptr;
    // setlocale returns null and changes nothing when a locale is not installed, so the loop ends
    // with the first one that works in force for the load below.
    for (const char* n : names)
        if (std::setlocale(LC_ALL, n)) {
            found = n;
            break;
        }
    // With no such locale the message would hold a decimal point in either case and the test would
    // prove nothing, so it is skipped rather than passed.
    if (!found)
        GTEST_SKIP() << "no locale with a comma decimal mark installed";
    const qrn::LoadResult r = load(kParts, [](json& d) { d["drawing"]["textScale"] = 0.79; });
    // The locale belongs to the whole process. It goes back to "C", in which a program starts,
    // before the check, so later tests in the same program do not run under it.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(r.error, "Dessin, taille des textes : la valeur 0.79 sort de la plage permise, de 0.8 à 2.");
}

}  // namespace
