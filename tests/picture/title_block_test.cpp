// The title block: where it goes, its rules and cells, and how texts are fitted and wrapped. A
// block placed over the drawing hides parts; a text cut without keeping the whole would lose what
// the user typed once the field editor opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/title_block.h"
#include "tests/picture/picture_fixtures.h"

namespace {

using namespace picture_fixtures;
using qrn::Box;
using qrn::Prim;

// Builds n copies of s, so n counts characters even when s is several bytes long; n of 0 gives an
// empty string.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Shows the block and leaves every other option at its default; tests then overwrite the texts
// they need, so fields they don't touch keep the default label or value.
qrn::PictureOptions withTitle()
{
    qrn::PictureOptions o;
    o.titleBlock.show = true;
    return o;
}

// The title-block values of a picture, by role, in emission order.
std::vector<const Prim*> titleTexts(const qrn::Picture& pic, int role) { return withRole(pic, role); }

TEST(TitleBlockText, CharactersAndFitting)
{
    // The four characters take 1, 2, 3 and 4 bytes in UTF-8, so each sequence length is split once
    // and must come out whole.
    EXPECT_EQ(qrn::characters("a\u00E9\u2126\U0001F600"),
              (std::vector<std::string>{"a", "\u00E9", "\u2126", "\U0001F600"}));
    // The byte E2 announces a three-byte sequence but only two bytes are there; they must come out
    // together as one last element, not be dropped or read past the end.
    EXPECT_EQ(qrn::characters(std::string("ab\xE2\x84")), (std::vector<std::string>{"a", "b", "\xE2\x84"}))
        << "a sequence cut by the end keeps what is left";

    struct Case {
        std::string text;
        double size, width;
        std::string want;
        bool cut;
    };
    // The budget is the width divided by 0.6 times the text size, rounded down: 2.99 / 0.6 gives
    // 4. The ellipsis uses up one place of it, so "Titre" keeps three letters, and the 40 x's with
    // a budget of 30 keep 29.
    const std::vector<Case> cases = {
        {"Titre", 1.0, 3.0, "Titre", false},                  // budget exactly 5
        {"Titre", 1.0, 2.99, "Tit\u2026", true},              // budget 4
        {"\u00E9t\u00E9", 1.0, 1.8, "\u00E9t\u00E9", false},  // three code points, six bytes
        {"abc", 1.0, 0.5, "", true},                          // budget 0
        {"", 1.0, 0.0, "", false},
        {repeat("x", 40), 1.0, 18.0, repeat("x", 29) + "\u2026", true},
    };
    for (const Case& c : cases) {
        // Starts at the opposite of the expected flag, so a call that leaves the flag unwritten
        // fails, including for texts that fit.
        bool cut = !c.cut;
        EXPECT_EQ(qrn::fitted(c.text, c.size, c.width, cut), c.want) << c.text << " in " << c.width;
        EXPECT_EQ(cut, c.cut) << c.text;
    }
}

TEST(TitleBlockPlacement, BelowASmallDrawingWithWorkedValues)
{
    // The lever fixture's content is {-4.04, -4.1, 18.04, 5.5}: too small for the corner.
    qrn::PictureOptions o = withTitle();
    o.titleBlock.title = "Mon titre";  // 9 code points
    const qrn::Picture pic = picture(load(kLever), o);
    // The block is 56 wide and 16 high, 3 below the content and aligned on its right edge: 18.04 -
    // 56 = -37.96, 5.5 + 3 = 8.5, 8.5 + 16 = 24.5. Bounds add 1 around content and block together,
    // so here the block sets the left edge.
    expectBox(pic.content, {-4.04, -4.1, 18.04, 5.5}, "content");
    EXPECT_FALSE(pic.titleInCorner);
    expectBox(pic.titleBox, {-37.96, 8.5, 18.04, 24.5}, "title box");
    expectBox(pic.bounds, {-38.96, -5.1, 19.04, 25.5}, "bounds");

    const auto labels = titleTexts(pic, Prim::TitleFieldLabel);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]->text, "Titre");
    // Inset 0.5 from the cell's left. Five characters at size 0.65 are 5 x 0.39 = 1.95 wide, and
    // the box is centred on y = 10, the middle of the 3-high title row.
    expectBox(labels[0]->box, {-37.46, 9.675, -35.51, 10.325}, "title label");
    const auto values = titleTexts(pic, Prim::TitleFieldValue);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0]->text, "Mon titre");
    // Starts 0.7 after the label's end: -35.51 + 0.7 = -34.81. The height is the text size, 1.4,
    // around the same y = 10.
    expectBox(values[0]->box, {-34.81, 9.3, -34.81 + 0.6 * 1.4 * 9, 10.7}, "title value");

    // Two components, the lever, then the eight fields after every other hit.
    ASSERT_EQ(pic.hits.size(), 11u);
    // A hit that is no title field carries -1, and the fields number from 0 at index 3. Inserting
    // another kind of hit after the fields would break this mapping.
    for (std::size_t i = 0; i < pic.hits.size(); ++i)
        EXPECT_EQ(pic.hits[i].field, i < 3 ? -1 : static_cast<int>(i) - 3);
}

TEST(TitleBlockPlacement, RulesCellsAndFieldHits)
{
    const qrn::Picture pic = picture(load(kLever), withTitle());
    const double L = -37.96, T = 8.5, R = 18.04;
    const auto rules = withRole(pic, Prim::TitleRule);
    // The checks below rely on the emission order: the frame, six horizontal rules from top to
    // bottom, then three vertical ones.
    ASSERT_EQ(rules.size(), 10u);
    EXPECT_EQ(rules[0]->points.size(), 5u) << "the frame is closed";
    // Offsets from the block's top. They make rows 3, 3.4, 2, 2, 2 and 2 high and leave 1.6 at the
    // bottom, up to the height of 16.
    const double ys[] = {3, 6.4, 8.4, 10.4, 12.4, 14.4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(rules[1 + i]->points[0].y, T + ys[i], 1e-9);
        EXPECT_NEAR(rules[1 + i]->points[0].x, L, 1e-9);
        EXPECT_NEAR(rules[1 + i]->points[1].x, R, 1e-9);
    }
    EXPECT_NEAR(rules[7]->points[0].x, L + 28, 1e-9);
    EXPECT_NEAR(rules[8]->points[0].x, R - 16, 1e-9);
    // The last vertical rule stops at the sixth horizontal one, so the bottom strip that holds the
    // product text is not divided.
    EXPECT_NEAR(rules[9]->points[1].y, T + 14.4, 1e-9);

    std::vector<const qrn::Picture::Hit*> fields;
    // Keeps pointers into the picture's own hits, valid as long as pic lives unchanged.
    for (const auto& h : pic.hits)
        if (h.field >= 0)
            fields.push_back(&h);
    ASSERT_EQ(fields.size(), 8u);
    // Cells in field order. Field 5 has only the right 16 units of its row; the rest of that row
    // takes no field hit.
    const Box cells[8] = {
        {L, T, R, T + 3},
        {L, T + 3, R, T + 6.4},
        {L, T + 6.4, L + 28, T + 8.4},
        {L + 28, T + 6.4, R, T + 8.4},
        {L, T + 8.4, R, T + 10.4},
        {R - 16, T + 10.4, R, T + 12.4},
        {L, T + 12.4, L + 28, T + 14.4},
        {L + 28, T + 12.4, R, T + 14.4},
    };
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(fields[f]->field, f);
        // Each hit box is its cell shrunk by 0.1 on all sides, which leaves a gap of 0.2 between
        // neighbouring fields, so a point on a rule belongs to neither.
        expectBox(fields[f]->box, {cells[f].x0 + 0.1, cells[f].y0 + 0.1, cells[f].x1 - 0.1, cells[f].y1 - 0.1},
                  "field " + std::to_string(f));
    }
    // Literal numbers beside the computed ones, so that a mistake in L, T or R above cannot go
    // unnoticed.
    expectBox(fields[0]->box, {-37.86, 8.6, 17.94, 11.4}, "worked value of field 0");

    const auto product = titleTexts(pic, Prim::TitleProduct);
    ASSERT_EQ(product.size(), 1u);
    EXPECT_EQ(product[0]->text, "Quarnel");
    // Seven characters at size 0.7 are 7 x 0.42 = 2.94 wide and end 0.5 before the right edge. The
    // box is centred at T + 15.2, the middle of the bottom strip.
    expectBox(product[0]->box, {R - 0.5 - 0.42 * 7, T + 14.85, R - 0.5, T + 15.55}, "product");
    EXPECT_EQ(product[0]->align, 1);
}

TEST(TitleBlockPlacement, CornerOrBelowTable)
{
    // Input at (0, 0) through R1 to a long wire ending on the output at (60, 0); a ground mark at
    // (0, 20) makes the content tall enough. Content {-4.04, -1.835, 64.04, 21.5}; the corner area
    // with its margin runs from x 5.04 and y 2.5.
    const char* wide = R"({"format": 1,
      "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "out", "x": 60, "y": 0, "terminal": "e"},
                 {"id": "gnd", "x": 0, "y": 20, "ground": true}],
      "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
      "wires": [{"id": "w1", "from": "a", "to": "out"}],
      "components": [{"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 1000}],
      "controls": [],
      "drawing": {"symbols": [{"component": "R1", "x": 0, "y": 0}]}})";
    // Returns a patch adding a horizontal wire along y = 20 from the ground mark to the given x,
    // so x alone decides whether the drawing reaches the corner area.
    auto spur = [](int x) {
        return [x](json& d) {
            d["points"].push_back({{"id", "z"}, {"x", x}, {"y", 20}});
            d["wires"].push_back({{"id", "w2"}, {"from", "gnd"}, {"to", "z"}});
        };
    };
    struct Case {
        const char* name;
        Patch patch;
        bool inCorner;
    };
    // The area is the block plus a margin of 3. A wire segment is grown by 0.1 first: ending at 5
    // it reaches 5.1, past 5.04. With the output at 50 the area would start at x = -4.96 and cover
    // the ground mark; with the ground at 16 it would start at y = -1.5 and cover the long wire.
    const std::vector<Case> cases = {
        {"corner free", {}, true},
        {"a wire ending 1.04 short of the area", spur(4), true},
        {"a wire whose grown segment enters the area by 0.06", spur(5), false},
        {"58.08 wide", [](json& d) { point(d, "out")["x"] = 50; }, false},
        {"too low", [](json& d) { point(d, "gnd")["y"] = 16; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The description is loaded anew for each case, so patches do not add up.
        const qrn::Picture pic = picture(load(wide, c.patch), withTitle());
        // Expected boxes are derived from the content, which the patches that move the output or
        // the ground also move.
        const Box& k = pic.content;
        EXPECT_EQ(pic.titleInCorner, c.inCorner);
        if (c.inCorner) {
            expectBox(pic.titleBox, {k.x1 - 56, k.y1 - 16, k.x1, k.y1}, "inside the corner");
            expectBox(pic.bounds, {k.x0 - 1, k.y0 - 1, k.x1 + 1, k.y1 + 1}, "bounds are the content's");
        } else {
            expectBox(pic.titleBox, {k.x1 - 56, k.y1 + 3, k.x1, k.y1 + 19}, "3 below, right-aligned");
            // The left bound takes whichever starts further left, content or block. The bottom is
            // the 3 gap, the 16 of the block and the margin of 1.
            expectBox(pic.bounds, {std::min(k.x0, k.x1 - 56) - 1, k.y0 - 1, k.x1 + 1, k.y1 + 20}, "bounds grow");
        }
    }
}

TEST(TitleBlockFields, CutTextsKeepTheirWholeText)
{
    qrn::PictureOptions o = withTitle();
    o.titleBlock.title = repeat("T", 70);  // 52.35 wide at 1.4: 62 code points fit
    o.titleBlock.author = "Anne";
    o.titleBlock.authorLabel = repeat("a", 40);  // 27 x 0.45 wide at 0.65: 31 fit
    o.titleBlock.companyLabel.clear();
    o.titleBlock.company = "Orvell";
    o.titleBlock.schematic = repeat("S", 100);
    const qrn::Picture pic = picture(load(kLever), o);
    ASSERT_EQ(pic.titleTexts.size(), 8u);
    ASSERT_EQ(pic.titleCut.size(), 8u);
    // The list is indexed by field and holds the text as typed, while the drawn text is the
    // shortened one.
    EXPECT_EQ(pic.titleTexts[0], repeat("T", 70));
    EXPECT_TRUE(pic.titleCut[0]);
    EXPECT_EQ(pic.titleTexts[2], "Anne");
    EXPECT_FALSE(pic.titleCut[2]) << "a cut label does not mark its field";
    for (int f = 3; f < 8; ++f) EXPECT_FALSE(pic.titleCut[static_cast<std::size_t>(f)]) << f;
    for (const std::string& t : pic.titleTexts) EXPECT_NE(t, repeat("S", 100)) << "the circuit name is no field";

    const double L = -37.96;
    // Drawn values are not indexed by field: the empty description draws none, so the author,
    // field 2, is value 1 and the company is value 2.
    const auto values = withRole(pic, Prim::TitleFieldValue);
    std::vector<std::string> shown;
    for (const Prim* p : values) shown.push_back(p->text);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], repeat("T", 61) + "\u2026");
    EXPECT_EQ(shown[1], "Anne");
    EXPECT_EQ(shown[2], "Orvell");
    EXPECT_NEAR(values[2]->box.x0, L + 28 + 0.5, 1e-9) << "an empty label leaves the value at the cell's left";
    const auto labels = withRole(pic, Prim::TitleFieldLabel);
    bool sawCutLabel = false;
    for (const Prim* p : labels) {
        if (p->text == repeat("a", 30) + "\u2026")
            sawCutLabel = true;
        EXPECT_NE(p->text, "") << "empty labels are left out";
    }
    EXPECT_TRUE(sawCutLabel);
    // The value follows the shortened label: 31 characters of 0.39 make 12.09, which puts it at
    // -37.46 + 12.09 + 0.7 = -24.67.
    EXPECT_NEAR(values[1]->box.x0, L + 0.5 + 0.39 * 31 + 0.7, 1e-9);

    std::size_t fieldHits = 0;
    for (const auto& h : pic.hits) fieldHits += h.field >= 0;
    // Fields with an empty label or value still get their hit, so they can be clicked to be filled
    // in.
    EXPECT_EQ(fieldHits, 8u);
}

struct DescriptionCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    bool cut;
};

TEST(TitleBlockFields, DescriptionWrapsIntoTwoLines)
{
    // The label "Description" (11 code points) puts the lines at left + 5.49, 83 code points each.
    std::vector<std::string> words;
    // Five-letter words whose first letter runs through the alphabet, so a line broken at the
    // wrong word shows in the comparison.
    for (int i = 0; i < 40; ++i) words.push_back(std::string(1, static_cast<char>('a' + i % 26)) + "bcde");
    // Joins the words from index from up to but not including to, with single spaces.
    auto join = [&](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i) out += (i > from ? " " : "") + words[static_cast<std::size_t>(i)];
        return out;
    };
    // Fourteen words and thirteen spaces make 70 + 13 = 83, exactly one line. A shortened second
    // line is 82 characters and the ellipsis. Trailing spaces alone do not count as overflow, and
    // leading ones are skipped on the drawn line.
    const std::vector<DescriptionCase> cases = {
        {"40 words: 14 per line, the second shortened",
         join(0, 40),
         {join(0, 14), join(14, 28).substr(0, 82) + "\u2026"},
         true},
        {"28 words and trailing spaces", join(0, 28) + "    ", {join(0, 14), join(14, 28)}, false},
        {"short", "  Deux mots  ", {"Deux mots  "}, false},
        {"one long word breaks at the budget", repeat("x", 90), {repeat("x", 83), repeat("x", 7)}, false},
        {"empty", "", {}, false},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        qrn::PictureOptions o = withTitle();
        o.titleBlock.description = c.text;
        const qrn::Picture pic = picture(load(kLever), o);
        const double L = -37.96, T = 8.5;
        std::vector<const Prim*> lines;
        // All fields share one role, so the description's lines are picked by lying inside its
        // row, between 3 and 6.4 below the top.
        for (const Prim* p : withRole(pic, Prim::TitleFieldValue))
            if (p->box.y0 > T + 3 && p->box.y1 < T + 6.4)
                lines.push_back(p);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i]->text, c.lines[i]) << "line " << i;
            EXPECT_NEAR(lines[i]->box.x0, L + 5.49, 1e-9);
            // The first line is centred at the label's height and the second 1.292 lower.
            EXPECT_NEAR((lines[i]->box.y0 + lines[i]->box.y1) / 2, i == 0 ? T + 4.088 : T + 5.38, 1e-9);
        }
        EXPECT_EQ(pic.titleCut[1], c.cut);
        // The stored text keeps the outer spaces that the drawn lines drop.
        EXPECT_EQ(pic.titleTexts[1], c.text);
        const auto labels = withRole(pic, Prim::TitleFieldLabel);
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ(labels[1]->text, "Description");
        EXPECT_NEAR((labels[1]->box.y0 + labels[1]->box.y1) / 2, T + 4.088, 1e-9);
    }
}

TEST(TitleBlockFields, WidthTestShowsTheWidestTemplates)
{
    qrn::PictureOptions o = withTitle();
    o.widthTest = true;
    o.titleBlock.title = "court";
    const qrn::Picture pic = picture(load(kLever), o);
    // The width test replaces the given title "court" with its template in the stored texts too,
    // not just in what is drawn.
    EXPECT_EQ(pic.titleTexts[0], repeat("W", 200));
    EXPECT_TRUE(pic.titleCut[0]);
    EXPECT_EQ(pic.titleTexts[6], "28/12/2026");
    EXPECT_EQ(pic.titleTexts[7], "28/12/2026");
    EXPECT_FALSE(pic.titleCut[6]);
    // Two such words with a space need 121 characters, so each takes a line of its own and the
    // third has no room.
    EXPECT_TRUE(pic.titleCut[1]) << "three 60-letter words do not fit two 83-letter lines";
    std::vector<std::string> shown;
    for (const Prim* p : withRole(pic, Prim::TitleFieldValue)) shown.push_back(p->text);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], repeat("W", 61) + "\u2026");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "28/12/2026"), shown.end());
    EXPECT_EQ(withRole(pic, Prim::TitleProduct)[0]->text, "Quarnel") << "the product text is not replaced";
}

}  // namespace
