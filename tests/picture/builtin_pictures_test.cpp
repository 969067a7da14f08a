// The pictures of the seven built-in circuits, in every mode the view and the dossier use: the
// bounds must hold everything drawn and every hit region (the view fits the drawing to the bounds,
// the dossier scales it to the page), and every clickable region must be reachable at its centre.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/setup.h"
#include "picture/export_selection.h"
#include "picture/hit_test.h"
#include "picture/picture.h"
#include "picture/renumber.h"
#include "sim/structure.h"

namespace {

using qrn::Box;
using qrn::Prim;

// Each name is the stem of a JSON file under resources/. The tests all loop over this list, so a
// circuit added here is covered by every one of them.
const char* const kBuiltIn[] = {"quarnelkit",   "briquepassebas",    "briquepassehaut",   "briquecreux",
                                "briquecloche", "briqueplateauaigu", "briqueplateaugrave"};

// Loads one circuit by its stem. The check is EXPECT and not ASSERT because a fatal gtest
// assertion can only be used in a function returning void; after a failed load the caller still
// receives whatever schematic the result holds.
qrn::Schematic builtIn(const std::string& name)
{
    qrn::LoadResult r = qrn::loadSchematicFile(std::string(QRN_SOURCE_DIR) + "/resources/" + name + ".json");
    EXPECT_TRUE(r.ok) << name << ": " << r.error;
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return.
    return std::move(r.schematic);
}

// Smallest axis-aligned box around a primitive, taken from the fields its kind uses: centre and
// radius, a ready box, or the list of points. A circle at (10, 5) with radius 2 gives (8, 3) to
// (12, 7).
Box boxOf(const Prim& p)
{
    switch (p.kind) {
    case Prim::Circle:
        return {p.centre.x - p.radius, p.centre.y - p.radius, p.centre.x + p.radius, p.centre.y + p.radius};
    case Prim::Rect:
    case Prim::Text: return p.box;
    // Polylines and polygons land here. The box starts at the first point and grows over the rest,
    // so the list must not be empty; the caller asserts that first.
    default: {
        Box b{p.points[0].x, p.points[0].y, p.points[0].x, p.points[0].y};
        for (const qrn::Pt& q : p.points) {
            b.x0 = std::min(b.x0, q.x);
            b.y0 = std::min(b.y0, q.y);
            b.x1 = std::max(b.x1, q.x);
            b.y1 = std::max(b.y1, q.y);
        }
        return b;
    }
    }
}

// Inclusive on all four sides: a shape that just touches the bounds counts as inside.
bool inside(const Box& b, const Box& bounds)
{
    return b.x0 >= bounds.x0 && b.y0 >= bounds.y0 && b.x1 <= bounds.x1 && b.y1 <= bounds.y1;
}

TEST(BuiltInPictures, BoundsHoldEverythingInEveryMode)
{
    for (const char* name : kBuiltIn) {
        const qrn::Schematic s = builtIn(name);
        ASSERT_TRUE(s.drawing.present) << name;
        const qrn::Setup setup = qrn::defaultSetup(s);
        const std::unique_ptr<qrn::Structure> structure = qrn::buildStructure(s, setup);
        ASSERT_TRUE(structure->ok) << name << ": " << structure->error;

        // Mode 0 draws without the title block, 1 adds it, 2 is the dossier and 3 the width test,
        // both with the title block shown.
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            qrn::PictureOptions o;
            o.titleBlock.show = mode != 0;
            o.dossier = mode == 2;
            o.widthTest = mode == 3;
            o.titleBlock.title = s.name;
            o.titleBlock.description = s.description;
            // The dossier mode passes an empty list where the other modes pass the flags found by
            // the structure.
            const std::vector<bool> used = mode == 2 ? std::vector<bool>{} : structure->usedComponents;
            const qrn::Picture pic = qrn::buildPicture(s, setup, used, o);
            ASSERT_FALSE(pic.prims.empty());
            EXPECT_FALSE(pic.bounds.empty());
            for (const Prim& p : pic.prims) {
                // A kind outside the enum range would fall into the default branch of boxOf and be
                // measured by its points.
                ASSERT_TRUE(p.kind >= Prim::Polyline && p.kind <= Prim::Text);
                if (p.kind == Prim::Polyline || p.kind == Prim::Polygon) {
                    ASSERT_FALSE(p.points.empty()) << p.role;
                }
                EXPECT_TRUE(inside(boxOf(p), pic.bounds)) << "role " << p.role << " text " << p.text;
            }
            for (const auto& h : pic.hits) EXPECT_TRUE(inside(h.box, pic.bounds));
            if (o.titleBlock.show) {
                EXPECT_TRUE(inside(pic.titleBox, pic.bounds));
                EXPECT_EQ(pic.titleTexts.size(), 8u);
            }
            if (o.dossier) {
                for (const auto& h : pic.hits) EXPECT_GE(h.field, 0) << "only title fields in the dossier";
            }
        }
    }
}

TEST(BuiltInPictures, EveryClickableRegionIsReachable)
{
    for (const char* name : kBuiltIn) {
        SCOPED_TRACE(name);
        const qrn::Schematic s = builtIn(name);
        qrn::PictureOptions o;
        o.titleBlock.show = true;
        const qrn::Picture pic = qrn::buildPicture(s, qrn::defaultSetup(s), {}, o);
        int positions = 0;
        for (std::size_t i = 0; i < pic.hits.size(); ++i) {
            const auto& h = pic.hits[i];
            // Positions count from 1 and wires from 0, so this skips regions that are neither,
            // such as title fields.
            if (h.position <= 0 && h.wire < 0)
                continue;
            const qrn::Pt centre{(h.box.x0 + h.box.x1) / 2, (h.box.y0 + h.box.y1) / 2};
            // A position box and a lever each answer at their centre: no other position box or
            // wire region covers them.
            if (h.position > 0) {
                ++positions;
                // hitTest returns an index into pic.hits, so a position box must find itself and
                // not merely a box with the same position number.
                EXPECT_EQ(qrn::hitTest(pic, centre, 0.2), static_cast<int>(i)) << "position " << h.position;
            } else {
                const int found = qrn::hitTest(pic, centre, 0.2);
                // Fatal, because a negative result cast to size_t would index far past the end of
                // the hits.
                ASSERT_GE(found, 0);
                // Compares wires and not indices: another region of the same wire may answer.
                EXPECT_EQ(pic.hits[static_cast<std::size_t>(found)].wire, h.wire);
            }
        }
        // Counted from the schematic, so a position box missing from the picture fails here,
        // though the loop above would never notice it. Switches with 4 and 2 positions expect 6.
        int expected = 0;
        for (const qrn::Component& c : s.components)
            if (c.kind == qrn::Kind::Switch)
                expected += static_cast<int>(c.positions.size());
        EXPECT_EQ(positions, expected) << "one position hit per contact of every switch";
    }
}

TEST(BuiltInPictures, SelectionAndRenumberingAreConsistent)
{
    for (const char* name : kBuiltIn) {
        SCOPED_TRACE(name);
        const qrn::Schematic s = builtIn(name);
        qrn::Setup setup = qrn::defaultSetup(s);
        const qrn::ExportSelection sel = qrn::exportSelection(s, setup);
        ASSERT_EQ(sel.components.size(), s.components.size());
        bool any = false;
        for (bool b : sel.components) any = any || b;
        EXPECT_TRUE(any);
        // Renumbering settles: after applying it, a second pass finds nothing to change.
        qrn::renumber(s, setup);
        // The first call's result is ignored, since a circuit may already be in order; only the
        // second must report no change.
        EXPECT_FALSE(qrn::renumber(s, setup));
        EXPECT_EQ(qrn::renumberedRefs(s, setup).size(), s.components.size());
    }
}

}  // namespace
