#pragma once

// The maker's logo on the dossier's cover comes as SVG text. This reads just enough of it to fill
// one path: the viewBox, a leading translate on the first transform, and the `d` attribute of the
// first path element with the commands M, L, H, V, C and Z (absolute and relative). It is a text
// scanner, not an XML parser; anything outside that subset fails and the cover goes without logo.
// Pure, any thread, never throws.

#include <string>
#include <vector>

namespace qrn {

struct SvgPoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const SvgPoint&) const = default;
};

struct SvgCommand {
    char op = 'Z';  // 'M', 'L', 'C' or 'Z'
    SvgPoint p1;    // M, L: the point; C: first control point
    SvgPoint p2;    // C: second control point
    SvgPoint p3;    // C: end point

    bool operator==(const SvgCommand&) const = default;
};

struct SvgPath {
    std::vector<SvgCommand> commands;  // absolute user units, before dx and dy
    double width = 0.0;                // viewBox width
    double height = 0.0;               // viewBox height
    double dx = 0.0;                   // to add to every x: -viewBox min-x + translate x
    double dy = 0.0;                   // to add to every y: -viewBox min-y + translate y
};

// True when the whole path data was read and gave at least one command. On false the path may
// hold what was read so far and must not be drawn.
bool parseLogo(const std::string& svg, SvgPath& path);

}  // namespace qrn
