#pragma once

// Two small drawn descriptions that pass the drawing check, shared by the
// drawing tests. Each test patches one fault (or one feature) into a copy.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/description_reader.h"

namespace drawing_fixtures {

using nlohmann::json;

// A resistor and a capacitor joined by one wire. "a" and "gnd" have no
// position: R1's second pin places a at (4, 0), C1's second pin gnd at (10, 4).
inline const char* const kParts = R"({
  "format": 1,
  "points": [{"id": "in", "x": 0, "y": 0}, {"id": "a"}, {"id": "out", "x": 10, "y": 0}, {"id": "gnd"}],
  "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "a", "to": "out"}],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "a"], "value": 1000},
    {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-6}
  ],
  "controls": [],
  "drawing": {
    "symbols": [
      {"component": "R1", "x": 0, "y": 0},
      {"component": "C1", "x": 10, "y": 0, "rotation": 90.0}
    ]
  }
})";

// Three two-position switches, each with its second position open, on three
// switch controls; switch1 and switch2 are linked and their symbols joined by a
// dashed line. Every point but "in" and "gnd" is placed by a switch pin:
// K1 at (0, 10): p1 (0, 10), c1 (3, 13), open contact (6, 10);
// K2 at (20, 10): q1 (20, 10), c2 (23, 13), open contact (26, 10);
// K3 at (40, 10): r1 (40, 10), c3 (43, 13), open contact (46, 10).
inline const char* const kSwitches = R"({
  "format": 1,
  "points": [{"id": "in", "x": 0, "y": 0}, {"id": "gnd", "x": 40, "y": 40},
             {"id": "c1"}, {"id": "p1"}, {"id": "c2"}, {"id": "q1"}, {"id": "c3"}, {"id": "r1"}],
  "schematic": {"id": "t", "input": "in", "output": "c2", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "in", "to": "p1"}],
  "components": [
    {"id": "K1", "type": "switch", "common": "c1", "positions": ["p1", null]},
    {"id": "K2", "type": "switch", "common": "c2", "positions": ["q1", null]},
    {"id": "K3", "type": "switch", "common": "c3", "positions": ["r1", null]}
  ],
  "controls": [
    {"parameter": "switch1", "elements": ["K1"]},
    {"parameter": "switch2", "elements": ["K2"]},
    {"parameter": "switch3", "elements": ["K3"]}
  ],
  "links": [{"switches": ["switch1", "switch2"]}],
  "drawing": {
    "symbols": [
      {"component": "K1", "x": 0, "y": 10},
      {"component": "K2", "x": 20, "y": 10},
      {"component": "K3", "x": 40, "y": 10}
    ],
    "links": [{"switches": ["K1", "K2"], "path": [[3, 16], [23, 16]]}]
  }
})";

using Patch = std::function<void(json&)>;

inline qrn::LoadResult load(const char* base, const Patch& patch)
{
    json doc = json::parse(base);
    if (patch)
        patch(doc);
    return qrn::loadSchematic(doc.dump());
}

// Index of the entry of a list of objects whose "key" equals value.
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

inline json& point(json& doc, const std::string& id) { return entry(doc["points"], "id", id); }

}  // namespace drawing_fixtures
