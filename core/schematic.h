#pragma once

// A circuit description: everything known about one passive circuit before the user touches it.
// The reader builds it once; from then on it is immutable and shared between the message thread,
// the worker thread and (through network structures) the audio thread without a lock.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/drawing.h"

namespace qrn {

enum class Kind : int { Resistor = 0, Capacitor = 1, Inductor = 2, Pot = 3, Switch = 4 };

// A pot's law, named by its format word.
enum class Taper : int { lin = 0, log10A = 1, revlog10A = 2 };

struct Point {
    std::string id;
    double x = 0.0;
    double y = 0.0;
    bool placed = false;
    std::string node;
    std::string nodeSide = "ne";
    bool ground = false;
    std::string terminal = "w";

    bool operator==(const Point&) const = default;
};

struct Wire {
    std::string id;
    std::string label;
    int from = -1;
    int to = -1;
    bool openable = false;
    bool initiallyOpen = false;
    std::vector<std::pair<double, double>> path;
    bool hasLabelAt = false;
    double labelX = 0.0;
    double labelY = 0.0;
    std::string labelAlign;

    bool operator==(const Wire&) const = default;
};

struct Component {
    std::string id;
    std::string ref;
    std::string series;
    std::string coil;
    std::string description;
    Kind kind = Kind::Resistor;
    std::vector<int> pins;
    double value = 0.0;
    double dcr = 0.0;
    bool editable = true;
    Taper taper = Taper::lin;
    int common = -1;
    std::vector<int> positions;

    bool operator==(const Component&) const = default;
};

// What a switch's frequency definition measures, by the format's numbers: `FrequencyDef::method`
// holds one of these.
struct FrequencyMethod {
    enum : int { none = 0, peak = 1, dip = 2, minus3dB = 3, halfEffect = 4, geometricMean = 5 };
};

// What a knob does, by the format's numbers: `Control::role` holds one of these.
struct KnobRole {
    enum : int { level = 0, width = 1, frequency = 2 };
};

struct FrequencyDef {
    int method = FrequencyMethod::none;
    std::vector<std::pair<int, double>> potSettings;  // (pot component index, rotation)
    double reference = 0.0;                           // Hz; 0 means none
    std::vector<FrequencyDef> children;               // geometric mean only, one level deep

    bool operator==(const FrequencyDef&) const = default;
};

struct Control {
    std::string parameter;
    std::string label;
    std::string section;
    int role = KnobRole::level;  // knobs only
    std::string hostName;
    bool isSwitch = false;
    int slot = -1;
    std::vector<int> elements;
    double defaultValue = 0.0;
    double neutral = 0.0;
    std::vector<std::string> scale;
    int order = 0;
    int positionCount = 0;
    FrequencyDef frequency;

    bool operator==(const Control&) const = default;
};

struct Schematic {
    struct Link {
        int slotA = -1;
        int slotB = -1;
        bool linked = true;

        bool operator==(const Link&) const = default;
    };

    struct DossierSeries {
        std::string label;
        std::vector<std::pair<int, double>> fixed;  // (control index, rotation or position)
        int sweep = -1;
        std::vector<double> steps;  // empty when the swept control is a switch

        bool operator==(const DossierSeries&) const = default;
    };

    struct DossierGraph {
        std::string title;
        std::vector<DossierSeries> series;

        bool operator==(const DossierGraph&) const = default;
    };

    int format = 1;
    std::string id;
    std::string name;
    std::string version;
    std::string description;
    std::vector<std::string> notes;
    std::vector<DossierGraph> dossier;
    // key path -> (language code -> text)
    std::map<std::string, std::map<std::string, std::string>> translations;
    bool hasGain = false;
    double gain = 0.0;
    int input = -1;
    int output = -1;
    int ground = -1;
    std::vector<Point> points;
    std::vector<Wire> wires;
    std::vector<Component> components;
    std::vector<Control> controls;
    std::vector<int> controlOfComponent;
    std::vector<std::string> sections;
    std::vector<Link> links;
    Drawing drawing;

    // Lookups: byte-for-byte comparison, first match in list order, -1 when nothing matches.
    int findComponent(const std::string& id) const;
    int findWire(const std::string& id) const;
    int findPoint(const std::string& id) const;
    int knobControl(int slot) const;
    int switchControl(int slot) const;
    int linkOfSwitch(int slot) const;

    // Control indices grouped by front-panel section (one list per section, at least one list),
    // each list stably sorted by the controls' order.
    std::vector<std::vector<int>> controlsBySection() const;

    bool operator==(const Schematic&) const = default;
};

struct LoadResult {
    bool ok = false;
    std::string error;
    Schematic schematic;
};

// Fraction of a pot's track resistance at a rotation, 0 at rotation 0 and 1 at rotation 1.
// Runs on the audio thread: constant arithmetic, no allocation.
double taperValue(Taper taper, double rotation) noexcept;

// The descriptions an instance offers, in the circuit menu's order. Shared and immutable: a copy of
// the list is a copy of pointers.
using DescriptionList = std::vector<std::shared_ptr<const Schematic>>;

}  // namespace qrn
