/*
 * Turns the circuit part of a setup into compact JSON text and reads it back, always against one
 * circuit description that supplies the component names and the fallback values. Writing gathers
 * pieces of finished JSON text into members and joins them. Reading starts from the description's
 * defaults, lays each member it finds over a local copy, and hands that copy to the caller only
 * once the members that can refuse have passed. Unknown names are skipped, while a bad number,
 * taper or designator refuses the whole text. Writer and readers apply the same rules on component
 * kinds and switch slots, so a change to one side needs the matching change on the other.
 */
#include "session/setup_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "core/json_reading.h"
#include "session/json_objects.h"

namespace qrn {
namespace json_objects {
namespace {

const char* const kUnreadable = "état illisible";
const char* const kOtherSchematic = "l'état ne correspond pas à ce schéma";

// A designator longer than this is refused when read back, unless it is the description's own.
constexpr std::size_t kMaxRefBytes = 16;
// Upper bound for the source value read back: a larger number is brought down to it, not refused.
constexpr double kMaxSource = 10000.0;

// These words are the stored form that taperFromName matches exactly, so changing one makes
// existing texts unreadable. Any taper other than the two logarithmic ones is written as "lin".
const char* taperName(Taper taper)
{
    switch (taper) {
    case Taper::log10A: return "log10A";
    case Taper::revlog10A: return "revlog10A";
    default: return "lin";
    }
}

// The match is exact and case-sensitive. On an unknown word `taper` keeps its value and the caller
// refuses the setup.
bool taperFromName(const std::string& name, Taper& taper)
{
    if (name == "lin")
        taper = Taper::lin;
    else if (name == "log10A")
        taper = Taper::log10A;
    else if (name == "revlog10A")
        taper = Taper::revlog10A;
    else
        return false;
    return true;
}

// "switch1" to "switch5": the key of a link, named after its first switch.
std::string switchKey(int slot)
{
    // Slots count from 0 and keys from 1, so slot 2 gives "switch3". The single added character
    // only works for one-digit numbers; callers check the slot against kSwitchSlots first.
    std::string key = "switch";
    key += static_cast<char>('1' + slot);
    return key;
}

template <typename T>
T entryOr(const std::vector<T>& list, std::size_t index, T fallback)
{
    // Lists in a setup may be shorter than the description's; an index past the end takes the
    // description's own value.
    return index < list.size() ? list[index] : fallback;
}

// Guards each use of the slot as an index into the setup's `disabled` lists, both when writing and
// when reading.
bool validSwitchSlot(const Control& control)
{
    return control.isSwitch && control.slot >= 0 && control.slot < kSwitchSlots;
}

// The text as the readers will find it once written.
std::string asWritten(const std::string& text)
{
    // The dump replaces bytes that are not valid UTF-8 and the parse undoes the escaping, which
    // leaves exactly the string a reader gets. The parse is told not to throw; a failure yields an
    // empty string.
    const Json parsed = Json::parse(compactDump(Json(text)), nullptr, false);
    return parsed.is_string() ? parsed.get<std::string>() : std::string();
}

// The designator written for a component. It must read back, or the whole memory holding it would
// be lost: one that would be refused once its bad bytes are replaced gives way to the
// description's own, which is always read back.
std::string writtenRef(const Schematic& schematic, const Setup& setup, int component)
{
    const std::string& own = schematic.components[component].ref;
    std::string ref = asWritten(refOf(schematic, setup, component));
    // The length is checked after replacement because a replacement character takes three bytes:
    // 15 plain letters and one bad byte make 16 bytes in memory but 18 once written, so the
    // description's own designator is used.
    if (ref == own || (!ref.empty() && ref.size() <= kMaxRefBytes))
        return ref;
    return own;
}

// A JSON integer that names a position from 1 to `count`; 0 for anything else, however large.
int positionOf(const Json& element, int count)
{
    // Unsigned numbers are tested first because the library also reports them as integers, and one
    // above the signed 64-bit range would change value if read as signed. With a count of 5, 3
    // gives 3, while 0, 6, -1 and 2.0 all give 0.
    if (element.is_number_unsigned()) {
        const std::uint64_t p = element.get<std::uint64_t>();
        return p >= 1 && p <= static_cast<std::uint64_t>(count) ? static_cast<int>(p) : 0;
    }
    if (element.is_number_integer()) {
        const std::int64_t p = element.get<std::int64_t>();
        return p >= 1 && p <= count ? static_cast<int>(p) : 0;
    }
    return 0;
}

using json_reading::find;

}  // namespace

// An indent of -1 keeps everything on one line, accented letters are written as they are, and the
// replace handler substitutes invalid UTF-8 where the default handler would throw.
std::string compactDump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Works character by character without parsing, so it expects balanced JSON with no spacing
// outside strings. For example {"a":[1,2]} puts "a": [ at two spaces, 1 and 2 on their own lines
// at four, and each closing bracket on its own line at its opener's indent.
std::string indentedText(std::string_view compact)
{
    std::string out;
    out.reserve(compact.size() + compact.size() / 2);
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    const auto newLine = [&] {
        out += '\n';
        out.append(std::size_t(2 * depth), ' ');
    };
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (inString) {
            out += c;
            // A backslash protects just the character after it, so an escaped quote does not end
            // the string, while the quote after an escaped backslash does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out += c;
            break;
        case '{':
        case '[':
            out += c;
            // An empty object or array stays on its line.
            if (i + 1 < compact.size() && compact[i + 1] == (c == '{' ? '}' : ']')) {
                // The closing bracket is consumed here, so it never reaches the case below and the
                // depth stays balanced.
                out += compact[++i];
                break;
            }
            ++depth;
            newLine();
            break;
        case '}':
        case ']':
            --depth;
            newLine();
            out += c;
            break;
        case ',':
            out += c;
            newLine();
            break;
        case ':': out += ": "; break;
        default: out += c;
        }
    }
    return out;
}

// Values are already JSON text and go in verbatim; only the keys are encoded here. Members come
// out in the order the container holds them, and an empty one gives {}.
std::string ObjectText::text() const
{
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first)
            out += ',';
        first = false;
        out += scalarText(key);
        out += ':';
        out += value;
    }
    out += '}';
    return out;
}

// Elements must already be JSON text: "1" and "3" give [1,3], and an empty list gives [].
std::string arrayText(const std::vector<std::string>& elements)
{
    std::string out = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += ',';
        out += elements[i];
    }
    out += ']';
    return out;
}

// Returns the members rather than finished text, so that a caller can still add its own before
// joining them.
ObjectText setupMembers(const Schematic& schematic, const Setup& setup)
{
    ObjectText values;
    ObjectText dcr;
    ObjectText tapers;
    ObjectText refs;
    for (std::size_t i = 0; i < schematic.components.size(); ++i) {
        const Component& c = schematic.components[i];
        // Winding resistances are written for inductors only, the one kind readWindingResistances
        // keeps.
        if (c.kind == Kind::Inductor)
            dcr.setScalar(c.id, entryOr(setup.dcr, i, c.dcr));
        if (c.kind == Kind::Pot)
            tapers.setScalar(c.id, taperName(entryOr(setup.tapers, i, c.taper)));
        // Switches have neither value nor designator in the text; the readers skip them likewise.
        if (c.kind != Kind::Switch) {
            values.setScalar(c.id, entryOr(setup.values, i, c.value));
            refs.setScalar(c.id, writtenRef(schematic, setup, static_cast<int>(i)));
        }
    }

    ObjectText disabled;
    for (const Control& control : schematic.controls) {
        if (!validSwitchSlot(control))
            continue;
        const std::vector<bool>& bits = setup.disabled[control.slot];
        std::vector<std::string> positions;
        // Position p sits in bit p - 1, and a short list counts as enabled beyond its end. Bits
        // {false, true, false, true} on a four-position switch are written as [2,4].
        for (int p = 1; p <= control.positionCount && static_cast<std::size_t>(p) <= bits.size(); ++p)
            if (bits[p - 1])
                positions.push_back(scalarText(p));
        if (!positions.empty())
            disabled.set(control.parameter, arrayText(positions));
    }

    ObjectText links;
    for (std::size_t i = 0; i < schematic.links.size(); ++i) {
        const Schematic::Link& link = schematic.links[i];
        // A link is keyed by its first switch alone, which is also how readLinks looks it up.
        if (link.slotA >= 0 && link.slotA < kSwitchSlots)
            links.setScalar(switchKey(link.slotA), static_cast<bool>(entryOr(setup.links, i, link.linked)));
    }

    std::vector<std::string> openWires;
    // Lists every wire that is open, including those the description opens at the start, because
    // the reader takes any wire not named as closed.
    for (std::size_t i = 0; i < schematic.wires.size(); ++i)
        if (entryOr(setup.openWires, i, schematic.wires[i].initiallyOpen))
            openWires.push_back(scalarText(schematic.wires[i].id));

    ObjectText object;
    // The members are added in byte order of their keys, the order the format promises; a new one
    // belongs at its sorted place.
    object.set("dcr", dcr.text());
    if (!disabled.empty())
        object.set("disabled", disabled.text());
    object.setScalar("format", 1);
    object.set("links", links.text());
    object.set("openWires", arrayText(openWires));
    object.set("refs", refs.text());
    // JSON has no infinity, so an infinite load is written as null, which readSetup turns back
    // into infinity.
    if (std::isinf(setup.load))
        object.setScalar("rl", nullptr);
    else
        object.setScalar("rl", setup.load);
    object.setScalar("rs", setup.source);
    object.setScalar("schematic", schematic.id);
    object.setScalar("seriesMode", setup.seriesMode);
    object.set("tapers", tapers.text());
    object.set("values", values.text());
    return object;
}

std::string setupText(const Schematic& schematic, const Setup& setup) { return setupMembers(schematic, setup).text(); }

namespace {

// The object is this description's. With `schematicOptional`, one that names no description is
// taken as this one's.
bool namesSchematic(const Schematic& schematic, const Json& object, bool schematicOptional, std::string& error)
{
    if (schematicOptional && !object.contains("schematic"))
        return true;
    // A "schematic" member that is not a string makes the library throw a type error here, which
    // setupFromJson catches.
    if (object.value("schematic", std::string()) != schematic.id) {
        error = kOtherSchematic;
        return false;
    }
    return true;
}

// A member that maps component names to numbers. A number for a known component that is not
// `valid` refuses the setup with `message` and the name; one for a component `kept` does not hold
// is passed over.
bool readComponentNumbers(const Schematic& schematic, const Json& object, const char* member, bool (*valid)(double),
                          const char* message, bool (*kept)(Kind), std::vector<double>& into, std::string& error)
{
    // A missing member, or one that is not an object, leaves the defaults in `into`, which must
    // already hold one entry per component.
    const Json* numbers = find(object, member);
    if (!numbers || !numbers->is_object())
        return true;
    for (const auto& [key, value] : numbers->items()) {
        const int c = schematic.findComponent(key);
        if (c < 0 || !value.is_number())
            continue;
        const double v = value.get<double>();
        // Validity is checked before `kept`, so an invalid number refuses the setup even when it
        // belongs to a component whose number would have been passed over.
        if (!(std::isfinite(v) && valid(v))) {
            error = message + key;
            return false;
        }
        if (kept(schematic.components[c].kind))
            into[c] = v;
    }
    return true;
}

// Zero is refused here, unlike for winding resistances.
bool readValues(const Schematic& schematic, const Json& object, Setup& read, std::string& error)
{
    // A switch keeps the description's value: the writer leaves it out, so a number taken here
    // would be lost at the next save.
    return readComponentNumbers(
        schematic, object, "values", [](double v) { return v > 0.0; }, "valeur invalide pour ",
        [](Kind kind) { return kind != Kind::Switch; }, read.values, error);
}

bool readWindingResistances(const Schematic& schematic, const Json& object, Setup& read, std::string& error)
{
    // Only an inductor has a winding; a number kept for any other part would never be written
    // back, so the memory read would differ from the same memory saved and read.
    return readComponentNumbers(
        schematic, object, "dcr", [](double v) { return v >= 0.0; }, "résistance de fil invalide pour ",
        [](Kind kind) { return kind == Kind::Inductor; }, read.dcr, error);
}

// An entry for something other than a pot, or one that is not text, is passed over; an unknown
// word on a pot refuses the setup.
bool readTapers(const Schematic& schematic, const Json& object, Setup& read, std::string& error)
{
    const Json* tapers = find(object, "tapers");
    if (!tapers || !tapers->is_object())
        return true;
    for (const auto& [key, value] : tapers->items()) {
        const int c = schematic.findComponent(key);
        if (c < 0 || schematic.components[c].kind != Kind::Pot || !value.is_string())
            continue;
        const auto& word = value.get_ref<const std::string&>();
        if (!taperFromName(word, read.tapers[c])) {
            error = "loi inconnue pour " + key + " : " + word;
            return false;
        }
    }
    return true;
}

// The limit counts bytes, not characters: an accented letter usually takes two of the sixteen.
bool readDesignators(const Schematic& schematic, const Json& object, Setup& read, std::string& error)
{
    const Json* refs = find(object, "refs");
    if (!refs || !refs->is_object())
        return true;
    for (const auto& [key, value] : refs->items()) {
        const int c = schematic.findComponent(key);
        if (c < 0 || schematic.components[c].kind == Kind::Switch || !value.is_string())
            continue;
        const auto& ref = value.get_ref<const std::string&>();
        // The description's own designator always comes back, whatever its length: the writer
        // puts it there for every untouched component.
        if (ref != schematic.components[c].ref && (ref.empty() || ref.size() > kMaxRefBytes)) {
            error = "repère invalide pour " + key;
            return false;
        }
        read.refs[c] = ref;
    }
    return true;
}

void readOpenWires(const Schematic& schematic, const Json& object, Setup& read)
{
    // Wires the description opens at the start are closed here first, so a text without
    // "openWires" reads as all wires closed, not as the description's initial state.
    read.openWires.assign(schematic.wires.size(), false);
    const Json* open = find(object, "openWires");
    if (!open || !open->is_array())
        return;
    for (const Json& element : *open) {
        if (!element.is_string())
            continue;
        const int w = schematic.findWire(element.get_ref<const std::string&>());
        // Only wires the description marks as openable can be opened by a text.
        if (w >= 0 && schematic.wires[w].openable)
            read.openWires[w] = true;
    }
}

void readDisabledPositions(const Schematic& schematic, const Json& object, Setup& read)
{
    const Json* disabled = find(object, "disabled");
    if (!disabled || !disabled->is_object())
        return;
    for (const Control& control : schematic.controls) {
        if (!validSwitchSlot(control) || control.positionCount < 1)
            continue;
        const Json* list = find(*disabled, control.parameter.c_str());
        if (!list || !list->is_array())
            continue;
        std::vector<bool>& bits = read.disabled[control.slot];
        // The list may be shorter than the switch; it is grown before bits are set by position and
        // before the check over all positions below.
        if (bits.size() < static_cast<std::size_t>(control.positionCount))
            bits.resize(control.positionCount, false);
        for (const Json& element : *list)
            if (const int p = positionOf(element, control.positionCount); p > 0)
                bits[p - 1] = true;
        // A switch keeps at least one usable position: if all are disabled, the first is enabled
        // again. With three positions, [1,2,3] ends as 2 and 3 disabled.
        if (std::all_of(bits.begin(), bits.begin() + control.positionCount, [](bool b) { return b; }))
            bits[0] = false;
    }
}

// A link without a boolean under its key keeps the description's default.
void readLinks(const Schematic& schematic, const Json& object, Setup& read)
{
    const Json* links = find(object, "links");
    if (!links || !links->is_object())
        return;
    for (std::size_t i = 0; i < schematic.links.size() && i < read.links.size(); ++i) {
        const int slot = schematic.links[i].slotA;
        if (slot < 0 || slot >= kSwitchSlots)
            continue;
        const Json* on = find(*links, switchKey(slot).c_str());
        if (on && on->is_boolean())
            read.links[i] = on->get<bool>();
    }
}

void readSourceAndLoad(const Json& object, Setup& read)
{
    const Json* rs = find(object, "rs");
    // A missing "rs" means 0, but one of the wrong type, such as a string, makes the library
    // throw, and the whole setup is refused.
    const double source = rs ? rs->get<double>() : 0.0;
    // Clamped rather than refused: -5 becomes 0 and 25000 becomes 10000.
    read.source = source > 0.0 ? std::min(source, kMaxSource) : 0.0;

    if (const Json* rl = find(object, "rl")) {
        if (rl->is_number()) {
            const double load = rl->get<double>();
            // A load below the minimum, zero and negatives included, is raised to it. A missing
            // "rl", or one neither number nor null, keeps the default.
            read.load = load >= kMinLoadResistance ? load : kMinLoadResistance;
        } else if (rl->is_null()) {
            read.load = std::numeric_limits<double>::infinity();
        }
    }
}

}  // namespace

// Returns false with `error` set, or lets a library type error pass out; `setup` is untouched in
// both cases. Knob and switch positions are not read, so a success leaves them at the
// description's defaults.
bool readSetup(const Schematic& schematic, const Json& object, Setup& setup, std::string& error, bool schematicOptional)
{
    if (!object.is_object()) {
        error = kUnreadable;
        return false;
    }
    if (!namesSchematic(schematic, object, schematicOptional, error))
        return false;

    // A bad value, winding resistance, taper or designator refuses the whole setup, with a message
    // that names its component.
    Setup read = defaultSetup(schematic);
    // The first reader to fail stops the chain, so `error` names one component even when several
    // are bad.
    if (!readValues(schematic, object, read, error) || !readWindingResistances(schematic, object, read, error) ||
        !readTapers(schematic, object, read, error) || !readDesignators(schematic, object, read, error))
        return false;

    const Json* seriesMode = find(object, "seriesMode");
    // Anything but a true boolean turns series mode off, without an error.
    read.seriesMode = seriesMode && seriesMode->is_boolean() && seriesMode->get<bool>();
    readOpenWires(schematic, object, read);
    readDisabledPositions(schematic, object, read);
    readLinks(schematic, object, read);
    readSourceAndLoad(object, read);

    // The only write to the caller's setup, placed after everything that can fail or throw.
    setup = std::move(read);
    return true;
}

}  // namespace json_objects

std::string setupToJson(const Schematic& schematic, const Setup& setup)
{
    return json_objects::setupText(schematic, setup);
}

bool setupFromJson(const Schematic& schematic, const std::string& text, Setup& setup, std::string& error)
{
    // Malformed text is reported through the discarded check, while type errors thrown during the
    // reading arrive in the handler and are returned with the library's own message.
    try {
        json_objects::ParsedJson document;
        document.parse(text);
        if (document->is_discarded() || !document->is_object()) {
            error = json_objects::kUnreadable;
            return false;
        }
        return json_objects::readSetup(schematic, *document, setup, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace qrn
