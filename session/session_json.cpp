#include "session/session_json.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <new>

#include "core/json_reading.h"
#include "session/default_montage.h"
#include "session/json_objects.h"
#include "sim/curve.h"

namespace qrn {
namespace json_objects {
namespace {

const char* const kMontageUnreadable = "montage illisible";
const char* const kSessionUnreadable = "session illisible";

constexpr double kMinGainDb = -24.0;
constexpr double kMaxGainDb = 48.0;
constexpr double kMaxViewZoom = 10.0;
constexpr double kMaxViewCentre = 100000.0;
constexpr double kGainStepDb = 0.01;  // the host gain parameter's step

using json_reading::find;

const Json* objectMember(const Json& object, const char* key)
{
    const Json* m = find(object, key);
    return m && m->is_object() ? m : nullptr;
}

bool knobSlot(const Control& control) { return !control.isSwitch && control.slot >= 0 && control.slot < kKnobSlots; }
bool switchSlot(const Control& control) { return control.isSwitch && control.slot >= 0 && control.slot < kSwitchSlots; }

std::string knobsText(const Schematic& schematic, const std::array<double, kKnobSlots>& knobs)
{
    ObjectText object;
    for (const Control& control : schematic.controls)
        if (knobSlot(control))
            object.setScalar(control.parameter, knobs[control.slot]);
    return object.text();
}

std::string switchesText(const Schematic& schematic, const std::array<int, kSwitchSlots>& switches)
{
    ObjectText object;
    for (const Control& control : schematic.controls)
        if (switchSlot(control))
            object.setScalar(control.parameter, switches[control.slot]);
    return object.text();
}

// A stored position as a whole number from 1 to the switch's count. The number is clamped while
// still a double: a huge or non-finite one has no int to truncate to.
int switchPosition(double stored, int count)
{
    const double whole = std::trunc(stored);
    const int last = std::max(1, count);
    if (!(whole >= 1.0))
        return 1;
    if (whole >= static_cast<double>(last))
        return last;
    return static_cast<int>(whole);
}

// The knob, switch and gain members of a memory or snapshot object onto targets that already hold
// their defaults; whatever is missing or of another type keeps them.
void readPositions(const Schematic& schematic, const Json& value, std::array<double, kKnobSlots>& knobs,
                   std::array<int, kSwitchSlots>& switches, double& gain)
{
    if (!value.is_object())
        return;
    const Json* knobList = objectMember(value, "knobs");
    const Json* switchList = objectMember(value, "switches");
    for (const Control& control : schematic.controls) {
        const Json* list = control.isSwitch ? switchList : knobList;
        if (!list)
            continue;
        const Json* stored = find(*list, control.parameter.c_str());
        if (!stored || !stored->is_number())
            continue;
        const double v = stored->get<double>();
        if (switchSlot(control))
            switches[control.slot] = switchPosition(v, control.positionCount);
        else if (knobSlot(control) && std::isfinite(v))
            knobs[control.slot] = std::clamp(v, 0.0, 1.0);
    }
    if (const Json* g = find(value, "gain"); g && g->is_number()) {
        const double v = g->get<double>();
        if (std::isfinite(v))
            gain = std::clamp(v, kMinGainDb, kMaxGainDb);
    }
}

// One memory of a session circuit: read when it can be, else the circuit's defaults, silently.
Montage memoryOrDefault(const Schematic& schematic, const Json& circuit, const char* key)
{
    if (const Json* stored = find(circuit, key)) {
        Montage read;
        std::string ignored;
        try {
            if (readMontage(schematic, *stored, read, ignored))
                return read;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    return defaultMontage(schematic);
}

// A snapshot's text: each member the snapshot held when it was read, and any other whose value is
// no longer what the reader gives a missing member (the circuit's default position, the memory's
// gain, an empty name), so that the snapshot reads back as it is (its gain within the host's step).
// A snapshot the user made holds every member and is written whole.
std::string snapshotText(const Schematic& schematic, const StoredSetting& s, const Setup* defaults, double memoryGain)
{
    ObjectText snapshot;
    if (s.held == StoredSetting::kHeldAll || !defaults) {
        snapshot.setScalar("gain", s.gain);
        snapshot.set("knobs", knobsText(schematic, s.knobs));
        snapshot.setScalar("name", s.name);
        snapshot.set("switches", switchesText(schematic, s.switches));
        return snapshot.text();
    }
    ObjectText knobs;
    ObjectText switches;
    for (const Control& control : schematic.controls) {
        if (knobSlot(control)) {
            const auto at = std::size_t(control.slot);
            if ((s.held & StoredSetting::heldKnob(control.slot)) || s.knobs[at] != defaults->knobs[at])
                knobs.setScalar(control.parameter, s.knobs[at]);
        } else if (switchSlot(control)) {
            const auto at = std::size_t(control.slot);
            if ((s.held & StoredSetting::heldSwitch(control.slot)) || s.switches[at] != defaults->switches[at])
                switches.setScalar(control.parameter, s.switches[at]);
        }
    }
    // Compared as the host's gain parameter holds it: a memory's live gain comes back from the host
    // on the parameter's grid of hundredths of a dB, and a snapshot's gain is only ever recalled
    // through it. Within half a step the two are the same gain.
    if ((s.held & StoredSetting::kHeldGain) || !(std::fabs(s.gain - memoryGain) < kGainStepDb / 2))
        snapshot.setScalar("gain", s.gain);
    if (!knobs.empty())
        snapshot.set("knobs", knobs.text());
    if ((s.held & StoredSetting::kHeldName) || !s.name.empty())
        snapshot.setScalar("name", s.name);
    if (!switches.empty())
        snapshot.set("switches", switches.text());
    return snapshot.text();
}

// The members a snapshot object carries for the description, as StoredSetting::held bits: all of
// them when it carries every one the description has (as every snapshot this system writes whole
// does), so that such a snapshot reads back equal to the one the user made.
std::uint16_t heldMembers(const Schematic& schematic, const Json& element)
{
    const Json* knobList = objectMember(element, "knobs");
    const Json* switchList = objectMember(element, "switches");
    std::uint16_t held = 0;
    bool all = true;
    for (const Control& control : schematic.controls) {
        const bool knob = knobSlot(control);
        if (!knob && !switchSlot(control))
            continue;
        const Json* list = knob ? knobList : switchList;
        const Json* stored = list ? find(*list, control.parameter.c_str()) : nullptr;
        const bool usable = stored && stored->is_number() && (!knob || std::isfinite(stored->get<double>()));
        if (usable)
            held |= knob ? StoredSetting::heldKnob(control.slot) : StoredSetting::heldSwitch(control.slot);
        all = all && usable;
    }
    if (const Json* g = find(element, "gain"); g && g->is_number() && std::isfinite(g->get<double>()))
        held |= StoredSetting::kHeldGain;
    else
        all = false;
    if (const Json* name = find(element, "name"); name && name->is_string())
        held |= StoredSetting::kHeldName;
    else
        all = false;
    return all ? StoredSetting::kHeldAll : held;
}

}  // namespace

std::string boundedText(const std::string& text)
{
    if (text.size() <= kMaxStoredTextBytes)
        return text;
    // Back to the start of the character that crosses the bound: the text stays UTF-8.
    std::size_t cut = kMaxStoredTextBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string montageText(const Schematic& schematic, const Montage& montage)
{
    // The circuit's defaults cost a setup: only a memory holding a snapshot read partly needs them.
    const bool partial = std::any_of(montage.storedSettings.begin(), montage.storedSettings.end(),
                                     [](const StoredSetting& s) { return s.held != StoredSetting::kHeldAll; });
    const Setup defaults = partial ? defaultSetup(schematic) : Setup{};
    std::vector<std::string> snapshots;
    snapshots.reserve(montage.storedSettings.size());
    for (const StoredSetting& s : montage.storedSettings)
        snapshots.push_back(snapshotText(schematic, s, partial ? &defaults : nullptr, montage.gain));
    // The memory's members are the setup's, and these.
    ObjectText object = setupMembers(schematic, montage.setup);
    object.setScalar("gain", montage.gain);
    object.set("knobs", knobsText(schematic, montage.setup.knobs));
    object.set("storedSettings", arrayText(snapshots));
    object.set("switches", switchesText(schematic, montage.setup.switches));
    return object.text();
}

bool readMontage(const Schematic& schematic, const Json& value, Montage& montage, std::string& error,
                 bool schematicOptional)
{
    if (!value.is_object()) {
        error = kMontageUnreadable;
        return false;
    }
    Setup setup;
    if (!readSetup(schematic, value, setup, error, schematicOptional))
        return false;

    const Setup defaults = defaultSetup(schematic);
    // The default gain costs a response computation: only a memory without a usable gain needs it.
    const Json* storedGain = find(value, "gain");
    const bool hasGain = storedGain && storedGain->is_number() && std::isfinite(storedGain->get<double>());
    double gain = hasGain ? 0.0 : compensationGainDb(schematic, defaults);
    readPositions(schematic, value, setup.knobs, setup.switches, gain);

    std::vector<StoredSetting> snapshots;
    if (const Json* list = find(value, "storedSettings"); list && list->is_array()) {
        for (const Json& element : *list) {
            if (!element.is_object())
                continue;
            StoredSetting s;
            if (const Json* name = find(element, "name"); name && name->is_string())
                s.name = boundedText(name->get_ref<const std::string&>());
            s.held = heldMembers(schematic, element);
            s.knobs = defaults.knobs;
            s.switches = defaults.switches;
            s.gain = gain;
            readPositions(schematic, element, s.knobs, s.switches, s.gain);
            snapshots.push_back(std::move(s));
        }
    }

    montage.setup = std::move(setup);
    montage.gain = gain;
    montage.storedSettings = std::move(snapshots);
    return true;
}

}  // namespace json_objects

using json_objects::Json;

std::string montageToJson(const Schematic& schematic, const Montage& montage)
{
    return json_objects::montageText(schematic, montage);
}

bool montageFromJson(const Schematic& schematic, const std::string& text, Montage& montage, std::string& error)
{
    try {
        json_objects::ParsedJson document;
        document.parse(text);
        if (document->is_discarded()) {
            error = json_objects::kMontageUnreadable;
            return false;
        }
        return json_objects::readMontage(schematic, *document, montage, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::string sessionToJson(const Session& session, const SchematicResolver& resolve)
{
    using json_objects::ObjectText;
    ObjectText schematics;
    for (const auto& [id, memories] : session.schematics) {
        const Schematic* schematic = resolve ? resolve(id) : nullptr;
        if (!schematic)
            continue;
        ObjectText circuit;
        circuit.set("A", json_objects::montageText(*schematic, memories.memories[0]));
        circuit.set("B", json_objects::montageText(*schematic, memories.memories[1]));
        circuit.setScalar("active", memories.active == 1 ? "B" : "A");
        if (!(memories.titleBlock == TitleBlock{}))
            circuit.set("titleBlock", json_objects::titleBlockText(memories.titleBlock));
        // A coordinate that is not finite would be written as null, which the reader takes for a
        // type error of the whole session: such a view is dropped here, as the reader would drop it.
        const SchematicView& view = memories.view;
        if (view.zoom > 0.0 && std::isfinite(view.zoom) && std::isfinite(view.x) && std::isfinite(view.y)) {
            ObjectText shown;
            shown.setScalar("x", view.x);
            shown.setScalar("y", view.y);
            shown.setScalar("zoom", view.zoom);
            circuit.set("view", shown.text());
        }
        schematics.set(id, circuit.text());
    }
    ObjectText root;
    root.setScalar("current", session.current);
    root.setScalar("format", 2);
    root.set("schematics", schematics.text());
    return root.text();
}

bool sessionFromJson(const std::string& text, const SchematicResolver& resolve, Session& session, std::string& error)
{
    try {
        json_objects::ParsedJson document;
        document.parse(text);
        const Json& parsed = *document;
        const Json* schematics = !parsed.is_discarded() && parsed.is_object()
                                     ? json_objects::objectMember(parsed, "schematics")
                                     : nullptr;
        if (!schematics) {
            error = json_objects::kSessionUnreadable;
            return false;
        }
        std::string current = parsed.value("current", std::string());

        std::map<std::string, SchematicMemories> read;
        for (const auto& [id, circuit] : schematics->items()) {
            const Schematic* schematic = resolve ? resolve(id) : nullptr;
            if (!schematic || !circuit.is_object())
                continue;
            SchematicMemories memories;
            memories.memories[0] = json_objects::memoryOrDefault(*schematic, circuit, "A");
            memories.memories[1] = json_objects::memoryOrDefault(*schematic, circuit, "B");
            memories.active = circuit.value("active", std::string("A")) == "B" ? 1 : 0;
            if (const Json* titleBlock = json_objects::find(circuit, "titleBlock"))
                json_objects::readTitleBlock(*titleBlock, memories.titleBlock);
            if (const Json* view = json_objects::objectMember(circuit, "view")) {
                const double zoom = view->value("zoom", 0.0);
                const double x = view->value("x", 0.0);
                const double y = view->value("y", 0.0);
                if (std::isfinite(zoom) && std::isfinite(x) && std::isfinite(y) &&
                    std::fabs(x) < json_objects::kMaxViewCentre && std::fabs(y) < json_objects::kMaxViewCentre &&
                    zoom > 0.0 && zoom <= json_objects::kMaxViewZoom)
                    memories.view = {zoom, x, y};
            }
            read.emplace(id, std::move(memories));
        }

        session.current = std::move(current);
        session.schematics = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace qrn
