/*
 * Turns a built picture into one SVG string. toSvg opens the document from the picture's bounds,
 * walks the primitives in stored order, so that a later one paints over an earlier one, and lays
 * the hit boxes on top when asked. Each primitive takes its colour from colourOf and its element
 * from its kind, with coordinates going through num and text content through escaped. No state is
 * kept between calls, and everything inside the drawing stays in grid units.
 */
#pragma once

// A picture written as SVG text, for looking at what the picture builder draws while developing it.
// Test-only: the plug-in paints pictures through its own views. Roles and flags get a plain look
// (dimmed grey, changed orange, dashed open wires); hit regions can be overlaid in red.

#include <charconv>
#include <cstdio>
#include <string>

#include "picture/picture.h"

namespace picture_svg {

// std::to_chars ignores the locale, so the decimal mark is a point even where the host uses a
// comma, which would break the coordinate lists. Three decimals are kept: 0.2126 becomes 0.213.
inline std::string num(double v)
{
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr;
    return std::string(buf, end);
}

// One pass over the input, so the ampersands written here are not escaped again. Quotes stay as
// they are: the result is meant for text between tags, not for an attribute value.
inline std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// The order of the checks is the precedence: an inactive primitive is grey even if it is also
// changed, and both flags hide the role's colour, including the red of a locked position box.
inline std::string colourOf(const qrn::Prim& p)
{
    using qrn::Prim;
    if (p.inactive)
        return "#a8a8a8";
    if (p.changed)
        return "#d06000";
    switch (p.role) {
    case Prim::Lever: return "#1060c0";
    case Prim::LinkDash: return "#7a40b0";
    case Prim::PositionBox: return p.locked ? "#c02020" : "#208040";
    case Prim::TitleRule:
    case Prim::TitleFieldLabel: return "#606060";
    case Prim::AltValueText: return "#707070";
    default: return "#202020";
    }
}

inline std::string toSvg(const qrn::Picture& pic, bool showHits, double pixelsPerUnit = 14.0)
{
    using qrn::Prim;
    const qrn::Box b = pic.bounds;
    const double w = b.x1 - b.x0;
    const double h = b.y1 - b.y0;
    // The viewBox takes the bounds in grid units and only width and height are in pixels, so the
    // viewer does the scaling: 10 units become 140 pixels at the default 14.
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w * pixelsPerUnit) + "\" height=\"" +
                      num(h * pixelsPerUnit) + "\" viewBox=\"" + num(b.x0) + " " + num(b.y0) + " " + num(w) + " " +
                      num(h) + "\">\n<rect x=\"" + num(b.x0) + "\" y=\"" + num(b.y0) + "\" width=\"" + num(w) +
                      "\" height=\"" + num(h) + "\" fill=\"white\"/>\n";
    for (const Prim& p : pic.prims) {
        const std::string colour = colourOf(p);
        const std::string dash = p.dashed ? " stroke-dasharray=\"0.4 0.3\"" : "";
        const double width = p.role == Prim::TitleRule ? 0.06 : p.role == Prim::Blade ? 0.16 : 0.11;
        switch (p.kind) {
        case Prim::Polyline:
        case Prim::Polygon: {
            std::string pts;
            for (const qrn::Pt& q : p.points) pts += num(q.x) + "," + num(q.y) + " ";
            const char* tag = p.kind == Prim::Polygon ? "polygon" : "polyline";
            // SVG fills a polyline black unless told otherwise, so open lines must say none.
            const std::string fill = p.kind == Prim::Polygon && p.filled ? colour : "none";
            out += std::string("<") + tag + " points=\"" + pts + "\" fill=\"" + fill + "\" stroke=\"" + colour +
                   "\" stroke-width=\"" + num(width) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"" + dash +
                   "/>\n";
            break;
        }
        case Prim::Circle: {
            // An unfilled circle is painted white, not left hollow, so it covers lines drawn
            // before it.
            const std::string fill = p.filled ? colour : "white";
            out += "<circle cx=\"" + num(p.centre.x) + "\" cy=\"" + num(p.centre.y) + "\" r=\"" + num(p.radius) +
                   "\" fill=\"" + fill + "\" stroke=\"" + colour + "\" stroke-width=\"0.09\"/>\n";
            break;
        }
        case Prim::Rect: {
            const std::string fill = p.role == Prim::PositionBox && p.enabled ? "#c8ecd0" : "none";
            out += "<rect x=\"" + num(p.box.x0) + "\" y=\"" + num(p.box.y0) + "\" width=\"" + num(p.box.x1 - p.box.x0) +
                   "\" height=\"" + num(p.box.y1 - p.box.y0) + "\" fill=\"" + fill + "\" stroke=\"" + colour +
                   "\" stroke-width=\"0.07\"/>\n";
            break;
        }
        case Prim::Text: {
            // Label lines store align -1 with a box already placed: draw every text from its box.
            const double y = (p.box.y0 + p.box.y1) / 2.0;
            const char* weight = p.bold ? "bold" : "normal";
            // textLength fits the glyphs to the box width, so the laid-out width shows even when
            // the viewer lacks the font.
            out += "<text x=\"" + num(p.box.x0) + "\" y=\"" + num(y) +
                   "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"" + num(p.size) + "\" textLength=\"" +
                   num(p.box.x1 - p.box.x0) + "\" lengthAdjust=\"spacingAndGlyphs\"" +
                   " dominant-baseline=\"central\" font-weight=\"" + weight + "\" fill=\"" + colour + "\">" +
                   escaped(p.text) + "</text>\n";
            break;
        }
        default: break;
        }
    }
    // Only the boxes are drawn; the segments that a wire hit also carries do not show.
    if (showHits)
        for (const auto& hit : pic.hits)
            out += "<rect x=\"" + num(hit.box.x0) + "\" y=\"" + num(hit.box.y0) + "\" width=\"" +
                   num(hit.box.x1 - hit.box.x0) + "\" height=\"" + num(hit.box.y1 - hit.box.y0) +
                   "\" fill=\"rgba(255,0,0,0.08)\" stroke=\"red\" stroke-width=\"0.04\"/>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace picture_svg
