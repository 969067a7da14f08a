#pragma once

// What the user keeps besides the descriptions: named snapshots, the two memories of each circuit,
// its schematic view and title block, and the session gathering them for every visited circuit.
// Plain values without a lock: whoever owns an instance guards it.

#include <array>
#include <cstdint>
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
    // Which members the text a snapshot was read from carried (bits below); a snapshot the user
    // makes carries them all. A member a text left out is written back left out as long as it
    // holds what the reader gives a missing member, so that a snapshot is saved as small as it
    // came: a list of empty objects from outside is never written back as whole snapshots.
    std::uint16_t held = kHeldAll;

    static constexpr std::uint16_t heldKnob(int slot) { return std::uint16_t(1u << slot); }
    static constexpr std::uint16_t heldSwitch(int slot) { return std::uint16_t(1u << (kKnobSlots + slot)); }
    static constexpr std::uint16_t kHeldGain = std::uint16_t(1u << (kKnobSlots + kSwitchSlots));
    static constexpr std::uint16_t kHeldName = std::uint16_t(kHeldGain << 1);
    static constexpr std::uint16_t kHeldAll = std::uint16_t((kHeldName << 1) - 1);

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
