#pragma once

// What the user keeps besides the descriptions: named snapshots, the two memories of each circuit,
// its schematic view and title block, and the session gathering them for every visited circuit.
// Plain values without a lock: whoever owns an instance guards it.

#include <array>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"

namespace qrn {

struct StoredSetting {
    std::string name;
    std::array<double, kKnobSlots> knobs{};
    std::array<int, kSwitchSlots> switches{1, 1, 1, 1, 1};
    double gain = 0.0;

    bool operator==(const StoredSetting&) const = default;
};

struct Montage {
    Setup setup = [] {
        Setup s;
        s.load = std::numeric_limits<double>::infinity();
        return s;
    }();
    double gain = 0.0;
    std::vector<StoredSetting> storedSettings;

    bool operator==(const Montage&) const = default;
};

struct SchematicView {
    double zoom = 0.0;  // 0: nothing stored, the drawing is fitted to the view
    double x = 0.0;
    double y = 0.0;

    bool operator==(const SchematicView&) const = default;
};

struct TitleBlock {
    std::string title;
    std::string description;
    std::string author;
    std::string company;
    std::string site;
    std::string revision = "A";
    std::string created;
    std::string revised;
    bool prefilled = false;  // the user's details were offered once from the settings

    bool operator==(const TitleBlock& other) const;
};

struct SchematicMemories {
    std::array<Montage, 2> memories;  // 0 is A, 1 is B
    int active = 0;
    SchematicView view;
    TitleBlock titleBlock;

    SchematicMemories() = default;
    SchematicMemories(const SchematicMemories& other);
    SchematicMemories& operator=(const SchematicMemories& other);
};

struct Session {
    std::string current;
    std::map<std::string, SchematicMemories> schematics;  // byte-wise order of the ids
};

// A memory slot read defensively: 1 is B, anything else A.
inline int clampedMemory(int slot) { return slot == 1 ? 1 : 0; }

StoredSetting captureSetting(const Montage& montage, const std::string& name);

// Positions and gain of a snapshot onto a memory, clamped to what each control of the
// description can take; slots no control uses keep their values and the circuit is untouched.
void recallSetting(const Schematic& schematic, Montage& montage, const StoredSetting& setting);

}  // namespace qrn
