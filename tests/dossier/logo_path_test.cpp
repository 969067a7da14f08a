// The logo reader: the SVG subset that the cover can draw, the offsets that place it, and every way
// a text outside that subset must fail instead of giving a wrong drawing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dossier/logo_path.h"

namespace {

using qrn::SvgCommand;
using qrn::SvgPath;

std::string svg(const std::string& d, const std::string& extra = "")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\">" + extra + "<path d=\"" + d +
           "\"/></svg>";
}

SvgCommand move(double x, double y) { return {'M', {x, y}, {}, {}}; }
SvgCommand line(double x, double y) { return {'L', {x, y}, {}, {}}; }
SvgCommand curve(double x1, double y1, double x2, double y2, double x, double y)
{
    return {'C', {x1, y1}, {x2, y2}, {x, y}};
}
SvgCommand close() { return {'Z', {}, {}, {}}; }

std::string show(const std::vector<SvgCommand>& commands)
{
    std::string text;
    for (const SvgCommand& c : commands) {
        text += c.op;
        text += "(" + std::to_string(c.p1.x) + "," + std::to_string(c.p1.y);
        if (c.op == 'C')
            text += " " + std::to_string(c.p2.x) + "," + std::to_string(c.p2.y) + " " + std::to_string(c.p3.x) + "," +
                    std::to_string(c.p3.y);
        text += ") ";
    }
    return text;
}

TEST(LogoPath, ViewBoxAndGroupTranslateGiveTheOffsets)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 858.19 920.94\">\n"
        "  <g transform=\"translate(-149.6,-56.3)\">\n    <path fill=\"#000\" d=\"M 200 100 L 300 100 Z\"/>\n"
        "  </g>\n</svg>\n";
    SvgPath path;
    ASSERT_TRUE(qrn::parseLogo(text, path));
    EXPECT_DOUBLE_EQ(path.width, 858.19);
    EXPECT_DOUBLE_EQ(path.height, 920.94);
    EXPECT_DOUBLE_EQ(path.dx, -149.6);
    EXPECT_DOUBLE_EQ(path.dy, -56.3);
    EXPECT_EQ(path.commands.size(), 3u);
}

TEST(LogoPath, ViewBoxOriginMovesThePointsBack)
{
    SvgPath path;
    ASSERT_TRUE(qrn::parseLogo(
        "<svg viewBox=\"-10 20 5 6\" ><g transform=\"translate(3)\"><path d=\"M1 1\"/></g></svg>", path));
    EXPECT_DOUBLE_EQ(path.dx, 10.0 + 3.0);
    EXPECT_DOUBLE_EQ(path.dy, -20.0);  // a translate without y moves nothing vertically
}

struct PathCase {
    const char* d;
    std::vector<SvgCommand> expected;
};

TEST(LogoPath, PathCommandsAbsoluteRelativeAndImplicit)
{
    const PathCase cases[] = {
        // the pair after a relative move is a relative line
        {"m 10,20 30,40", {move(10, 20), line(40, 60)}},
        {"M 10 20 30 40", {move(10, 20), line(30, 40)}},
        {"M 0 0 h 5 v 5 H 0 z", {move(0, 0), line(5, 0), line(5, 5), line(0, 5), close()}},
        // a relative c takes every point from the point before the segment
        {"M 10 10 c 1 2 3 4 5 6", {move(10, 10), curve(11, 12, 13, 14, 15, 16)}},
        {"M0 0C1 2 3 4 5 6 7 8 9 10 11 12", {move(0, 0), curve(1, 2, 3, 4, 5, 6), curve(7, 8, 9, 10, 11, 12)}},
        // after z the current point is the subpath start
        {"M 5 5 l 10 0 z l 1 1", {move(5, 5), line(15, 5), close(), line(6, 6)}},
        {"M 1 1 L 2 2 m 3 3", {move(1, 1), line(2, 2), move(5, 5)}},
        // numbers run together: a sign or a second point starts the next one
        {"M10-5L.5.5", {move(10, -5), line(0.5, 0.5)}},
        {"M 1e1 +2E-1", {move(10, 0.2)}},
        {"M 1 2 V 7 v -2 h -1", {move(1, 2), line(1, 7), line(1, 5), line(0, 5)}},
        {"  ,M 1 , 2 ,  ", {move(1, 2)}},
    };
    for (const PathCase& c : cases) {
        SvgPath path;
        ASSERT_TRUE(qrn::parseLogo(svg(c.d), path)) << c.d;
        EXPECT_EQ(show(path.commands), show(c.expected)) << c.d;
    }
}

TEST(LogoPath, TextsOutsideTheSubsetFail)
{
    const std::string refused[] = {
        "<svg viewBox=\"0,0,100,50\"><path d=\"M 0 0\"/></svg>",  // commas in the viewBox
        "<svg viewBox=\"0 0 100\"><path d=\"M 0 0\"/></svg>",     // three numbers
        "<svg><path d=\"M 0 0\"/></svg>",                         // no viewBox
        "<svg viewBox='0 0 1 1'><path d=\"M 0 0\"/></svg>",       // single quotes are not looked for
        "<svg viewBox = \"0 0 1 1\"><path d=\"M 0 0\"/></svg>",   // nor spacing around '='
        "<svg viewBox=\"0 0 1 1\"><rect x=\"0\"/></svg>",         // no path element
        "<svg viewBox=\"0 0 1 1\"><path fill=\"red\"/></svg>",    // no d
        "<svg viewBox=\"0 0 1 1\"><path d=\"\"/></svg>",          // empty d
        "<svg viewBox=\"0 0 1 1\"><path d=\"M 0 0",               // d never closed
        svg("M 0 0 A 5 5 0 0 1 10 10"),                           // arcs are outside the subset
        svg("M 0 0 Q 1 1 2 2"),
        svg("M 0 0 S 1 1 2 2"),
        svg("10 10"),              // numbers before any command
        svg("M 0"),                // half a pair
        svg("M 0 0 C 1 2 3 4 5"),  // five of six numbers
        svg("M 0 0 L x 1"),
        svg("M 0 0 Z 5 5"),  // numbers after Z: would never end
        svg("   "),          // nothing but blanks: no command
        svg("M 1e999 0"),    // not a finite coordinate
        svg("M +-1 0"),
        svg("M . 0"),
        svg("M 0 0 L 1 1 \xC3\xA9"),  // a non-ASCII byte is no letter
    };
    for (const std::string& text : refused) {
        SvgPath path;
        EXPECT_FALSE(qrn::parseLogo(text, path)) << text;
    }
}

TEST(LogoPath, ASingleQuotedDTakesALaterPathsDoubleQuotedD)
{
    SvgPath path;
    ASSERT_TRUE(qrn::parseLogo("<svg viewBox=\"0 0 9 9\"><path d='M 1 1 L 2 2'/><path d=\"M 7 8\"/></svg>", path));
    EXPECT_EQ(show(path.commands), show({move(7, 8)}));
}

TEST(LogoPath, OnlyALeadingTranslateOnTheFirstTransformCounts)
{
    SvgPath path;
    ASSERT_TRUE(
        qrn::parseLogo("<svg viewBox=\"0 0 9 9\"><g transform=\"scale(2)\"><g transform=\"translate(5,5)\">"
                       "<path d=\"M 1 1\"/></g></g></svg>",
                       path));
    EXPECT_EQ(path.dx, 0.0);
    EXPECT_EQ(path.dy, 0.0);

    ASSERT_TRUE(qrn::parseLogo(
        "<svg viewBox=\"0 0 9 9\"><g transform=\"translate(a, 4)\"><path d=\"M 1 1\"/></g></svg>", path));
    EXPECT_EQ(path.dx, 0.0);  // a number that cannot be read counts as 0
}

TEST(LogoPath, AttributeNeedsABlankBeforeItsName)
{
    // "data-viewBox" must not be taken for the viewBox.
    SvgPath path;
    EXPECT_FALSE(qrn::parseLogo("<svg data-viewBox=\"0 0 1 1\"><path d=\"M 0 0\"/></svg>", path));
    // An attribute on a line of its own is preceded by a line feed.
    EXPECT_TRUE(qrn::parseLogo("<svg\nviewBox=\"0 0 1 1\"><path\n\td=\"M 0 0\"/></svg>", path));
}

TEST(LogoPath, PathIsClearedBeforeReading)
{
    SvgPath path;
    path.commands.push_back(move(1, 1));
    path.width = 7.0;
    path.dx = 3.0;
    EXPECT_FALSE(qrn::parseLogo("not svg", path));
    EXPECT_TRUE(path.commands.empty());
    EXPECT_EQ(path.width, 0.0);
    EXPECT_EQ(path.dx, 0.0);
}

}  // namespace
