#pragma once

// Small drawn circuits for the picture tests, each passing the drawing check. Tests patch a copy
// (a value, a wire's state, a symbol's placement) to show one behaviour.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/description_reader.h"
#include "core/schematic.h"
#include "core/setup.h"
#include "picture/picture.h"

namespace picture_fixtures {

using nlohmann::json;

// A resistor, a plain wire bent up to y = -4, an openable wire from (8, 0) to (14, 0) and a
// capacitor down to a ground mark at (14, 4). Its content box is {-4.04, -4.1, 18.04, 5.5}: the
// input label "ENTRÉE" on the left, the output label "SORTIE" on the right, the ground mark below.
inline const char* const kLever = R"({
  "format": 1,
  "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "b", "x": 8, "y": 0, "node": "B1", "nodeSide": "se"},
             {"id": "out", "terminal": "e"}, {"id": "gnd", "ground": true}],
  "schematic": {"id": "lever", "name": "Levier", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "a", "to": "b", "path": [[4, -4], [8, -4]]},
            {"id": "w2", "from": "b", "to": "out", "openable": true, "initial": "closed"}],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 4700},
    {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-7}
  ],
  "controls": [],
  "drawing": {
    "symbols": [
      {"component": "R1", "x": 0, "y": 0},
      {"component": "C1", "x": 14, "y": 0, "rotation": 90}
    ]
  }
})";

// A loop and a dead end: w1 and w2 both join a (4, 0) to b (10, 0), w3 runs from b down to d
// (10, 6), which nothing else reaches. R2 and C1 lead on to the output and ground.
inline const char* const kGraph = R"({
  "format": 1,
  "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "b"}, {"id": "d", "x": 10, "y": 6},
             {"id": "out"}, {"id": "gnd", "ground": true}],
  "schematic": {"id": "graph", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "a", "to": "b"},
            {"id": "w2", "from": "a", "to": "b", "path": [[4, -3], [10, -3]]},
            {"id": "w3", "from": "b", "to": "d"}],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 1000},
    {"id": "R2", "type": "resistor", "pins": ["b", "out"], "value": 1000},
    {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-8}
  ],
  "controls": [],
  "drawing": {
    "symbols": [
      {"component": "R1", "x": 0, "y": 0},
      {"component": "R2", "x": 10, "y": 0},
      {"component": "C1", "x": 14, "y": 0, "rotation": 90}
    ]
  }
})";

// A four-position selector K1 (horizontal at (18, 0), pitch 6, common (27, 3)) fed through R1.
// Position 1 reaches the dead point p1, position 2 the shunt R2 up to the output, position 3 is
// open, position 4 reaches R3, whose far end a wire joins to the output. C1 goes to ground.
inline const char* const kSelector = R"({
  "format": 1,
  "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "c"}, {"id": "p1"}, {"id": "p2"},
             {"id": "p4"}, {"id": "q"}, {"id": "out"}, {"id": "gnd", "ground": true}],
  "schematic": {"id": "selector", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "a", "to": "c", "path": [[4, 3]]},
            {"id": "w2", "from": "q", "to": "out"}],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 1000},
    {"id": "K1", "type": "switch", "common": "c", "positions": ["p1", "p2", null, "p4"]},
    {"id": "R2", "type": "resistor", "pins": ["p2", "out"], "value": 2200},
    {"id": "R3", "type": "resistor", "pins": ["p4", "q"], "value": 4700},
    {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-8}
  ],
  "controls": [{"parameter": "switch1", "elements": ["K1"]}],
  "drawing": {
    "symbols": [
      {"component": "R1", "x": 0, "y": 0},
      {"component": "K1", "x": 18, "y": 0},
      {"component": "R2", "x": 24, "y": 0, "rotation": 270},
      {"component": "R3", "x": 36, "y": 0, "rotation": 270},
      {"component": "C1", "x": 24, "y": -4, "rotation": 270}
    ]
  }
})";

using Patch = std::function<void(json&)>;

inline json& entry(json& list, const char* key, const std::string& value)
{
    for (json& e : list)
        if (e.is_object() && e.value(key, std::string()) == value)
            return e;
    throw std::runtime_error("fixture has no entry " + value);
}

inline json& symbol(json& doc, const std::string& component)
{
    return entry(doc["drawing"]["symbols"], "component", component);
}

inline json& component(json& doc, const std::string& id) { return entry(doc["components"], "id", id); }
inline json& wire(json& doc, const std::string& id) { return entry(doc["wires"], "id", id); }
inline json& point(json& doc, const std::string& id) { return entry(doc["points"], "id", id); }

// Loads a fixture, patched; throws with the reader's message when the patch broke it, so that a
// test never runs on an empty description.
// Positions within 1e-3 grid units (text placement rounds), boxes exactly up to rounding.
inline void expectPt(const qrn::Pt& got, const qrn::Pt& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

inline void expectBox(const qrn::Box& got, const qrn::Box& want, const std::string& what)
{
    EXPECT_NEAR(got.x0, want.x0, 1e-9) << what;
    EXPECT_NEAR(got.y0, want.y0, 1e-9) << what;
    EXPECT_NEAR(got.x1, want.x1, 1e-9) << what;
    EXPECT_NEAR(got.y1, want.y1, 1e-9) << what;
}

inline qrn::Schematic load(const char* base, const Patch& patch = {})
{
    json doc = json::parse(base);
    if (patch)
        patch(doc);
    qrn::LoadResult r = qrn::loadSchematic(doc.dump());
    if (!r.ok)
        throw std::runtime_error("fixture refused: " + r.error);
    return std::move(r.schematic);
}

inline qrn::Picture picture(const qrn::Schematic& s, const qrn::PictureOptions& options = {},
                            const std::vector<bool>& used = {})
{
    return qrn::buildPicture(s, qrn::defaultSetup(s), used, options);
}

inline std::vector<const qrn::Prim*> withRole(const qrn::Picture& p, int role)
{
    std::vector<const qrn::Prim*> out;
    for (const qrn::Prim& prim : p.prims)
        if (prim.role == role)
            out.push_back(&prim);
    return out;
}

inline std::vector<const qrn::Prim*> ofComponent(const qrn::Picture& p, int component, int role)
{
    std::vector<const qrn::Prim*> out;
    for (const qrn::Prim& prim : p.prims)
        if (prim.role == role && prim.component == component)
            out.push_back(&prim);
    return out;
}

}  // namespace picture_fixtures
