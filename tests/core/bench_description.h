#pragma once

// A small circuit for the setup, memory, session and project texts: one part of every kind, two
// linked three-position switches and a two-position one, an openable wire that starts open and one
// that starts closed, and a resistor whose designator is longer than a user may type. The unit
// tests and the fuzz targets of those texts read it alike.

namespace qrn::fixtures {

inline const char* const kBenchDescription = R"({
  "format": 1,
  "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "a"}, {"id": "b"}, {"id": "c"}],
  "schematic": {"id": "bench", "name": "Banc", "version": "2.3", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [
    {"id": "w1", "from": "in", "to": "a"},
    {"id": "w2", "from": "a", "to": "b", "openable": true, "initial": "open"},
    {"id": "w3", "from": "b", "to": "c", "openable": true}
  ],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["a", "out"], "value": 4700},
    {"id": "C1", "type": "capacitor", "pins": ["out", "gnd"], "value": 1e-8},
    {"id": "L1", "type": "inductor", "pins": ["b", "gnd"], "value": 0.1, "dcr": 50},
    {"id": "P1", "type": "pot", "pins": ["in", "a", "gnd"], "value": 10000, "taper": "log10A"},
    {"id": "P2", "type": "pot", "pins": ["b", "c", "gnd"], "value": 100000},
    {"id": "R2", "ref": "R2-LONG-DESIGNATOR", "type": "resistor", "pins": ["c", "gnd"], "value": 22000},
    {"id": "S1", "type": "switch", "common": "c", "positions": ["out", "gnd", null]},
    {"id": "S2", "type": "switch", "common": "b", "positions": ["a", "gnd", null]},
    {"id": "S3", "type": "switch", "common": "a", "positions": ["out", null]}
  ],
  "controls": [
    {"parameter": "knob1", "elements": ["P1"], "default": 0.5},
    {"parameter": "knob3", "elements": ["P2"], "default": 0.25},
    {"parameter": "switch1", "elements": ["S1"], "default": 2, "order": 1},
    {"parameter": "switch2", "elements": ["S2"], "order": 2},
    {"parameter": "switch4", "elements": ["S3"], "default": 2, "order": 3}
  ],
  "links": [{"switches": ["switch1", "switch2"]}]
})";

}  // namespace qrn::fixtures
