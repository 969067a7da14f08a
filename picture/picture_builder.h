#pragma once

// The state of one buildPicture call, shared by its stages (wires and points, symbols, title
// block). Internal to picture/: nothing outside this folder includes it.

#include <string>
#include <string_view>
#include <vector>

#include "picture/export_selection.h"
#include "picture/picture.h"

namespace qrn::picture_detail {

// Adjacency of the point graph with the scratch of the carrying test, so that testing every wire
// of a circuit allocates only once.
class PointGraph {
public:
    PointGraph() = default;
    PointGraph(int pointCount, const std::vector<PointEdge>& edges);

    // The carrying test of one edge against the live points.
    bool carries(int edge, const std::vector<bool>& live) const;

    const std::vector<PointEdge>& edges() const { return edges_; }

private:
    // Depth-first fill from start skipping one edge: labels what it reaches, counts live points.
    int fill(int start, int label, int skipEdge, const std::vector<bool>& live) const;
    bool valid(int point) const { return point >= 0 && point < static_cast<int>(adjacency_.size()); }

    std::vector<PointEdge> edges_;
    std::vector<std::vector<int>> adjacency_;  // per point, the indices of the edges touching it
    mutable std::vector<int> label_;
    mutable std::vector<int> stack_;
};

// Code points of a UTF-8 text: bytes that are not continuation bytes.
int codePoints(std::string_view text);

// The box of a text of height `size` in the monospaced estimate (core/value_text.h) anchored at
// `anchor`: starting there (align -1), ending there (1) or centred on it (0), centred on the
// anchor's y.
Box textBox(Pt anchor, double size, std::string_view text, int align);

struct Builder {
    Builder(const Schematic& s, const Setup& st, const std::vector<bool>& u, const PictureOptions& o)
        : schematic(s), setup(st), used(u), options(o), dossier(o.dossier)
    {
    }

    const Schematic& schematic;
    const Setup& setup;
    const std::vector<bool>& used;
    const PictureOptions& options;
    const bool dossier;

    Picture picture;
    ExportSelection selection;         // dossier mode only
    std::vector<int> currentPosition;  // per component: a switch's connected position from 0, else -1
    std::vector<bool> live;            // per point
    PointGraph graph;
    std::vector<int> wireEdge;    // per wire, -1 when open
    std::vector<int> switchEdge;  // per component, -1 when not a connected switch
    std::vector<Picture::Hit> componentHits;
    std::vector<Picture::Hit> wireHits;
    std::vector<Picture::Hit> positionHits;

    // In use for the picture: the selection in dossier mode, else the used flags (none dims nothing).
    bool inUse(int component) const;
    // Dimmed as not in use; never in dossier mode.
    bool dimmed(int component) const;
    bool edgeCarries(int edge) const { return edge >= 0 && graph.carries(edge, live); }
    int slotOf(int component) const;

    Prim& add(int kind, int role);
    Prim& line(int role, std::vector<Pt> points);
    Prim& circle(int role, Pt centre, double radius);
    // A one-line text whose box is computed from its anchor and alignment; `align` is stored.
    Prim& text(int role, std::string text, double size, Pt anchor, int align);
};

void addSymbols(Builder& b);
void addTitleBlock(Builder& b, double left, double top, const TitleBlockText& texts, bool widthTest);

}  // namespace qrn::picture_detail
