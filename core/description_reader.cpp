/*
 * Turns the JSON text of a circuit description into a Schematic, or into one French error message
 * beside an empty Schematic. Names are resolved to list indexes while reading, so the sections
 * follow a strict order: points, header, wires, components, controls, dossier, links and finally
 * the drawing. A Reader carries the growing Schematic and the id tables that later sections look
 * names up in. A check that fails calls refuse, which abandons the whole reading by exception;
 * loadSchematic catches it and turns it into the message. Loading from a path merely fetches the
 * bytes and hands them to the same text loader.
 */
#include "core/description_reader.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "core/drawing_reader.h"
#include "core/json_reading.h"
#include "core/number_writer.h"

namespace qrn {

namespace {

using namespace json_reading;

// A number that the format keeps as an int. Truncation of a value outside int's range would be
// undefined behaviour, so such a value is refused like any other out-of-range value.
int truncatedInt(double v, const std::string& c)
{
    // Truncation comes before the range test, so 2147483647.5 becomes 2147483647 and is kept,
    // while 2147483648 is refused. Both int limits are exact as doubles, which makes the later
    // cast well defined. Fractions drop toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double t = std::trunc(v);
    checkRange(t, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX), c, "");
    return static_cast<int>(t);
}

// U+03A9, the Greek capital omega, as the messages have always written the ohm.
const std::string kOhm = "\u03A9";

// Working state for one description. It refers to the parsed document without owning it, so the
// document must outlive it, and parse moves the Schematic out, so one Reader serves one reading.
// It is built by listing the members in order: a field added or moved here also changes the
// initialiser in loadSchematic.
struct Reader {
    const Json& root;
    Schematic s;
    // Maps a point's id to its index in s.points. Wires, pins and contacts store that index, so
    // the points must not be reordered once read.
    std::map<std::string, int> pointIds;
    // A set is enough here: wire ids are checked for duplicates and for clashes with component
    // ids, but no section of this reader looks a wire up by its index.
    std::set<std::string> wireIds;
    std::map<std::string, int> componentIds;
    // Keyed by the parameter text, such as "knob1"; the value is the index in s.controls, which
    // differs from the slot number.
    std::map<std::string, int> controlIds;

    // Accepts a plain string or an object of translations, and returns the text to use as the
    // base. A plain string leaves no entry in s.translations; an object is stored whole under
    // keyPath, so each caller must pass a path that is unique in the document.
    std::string localizedText(const Json& v, const std::string& c, const std::string& keyPath)
    {
        if (v.is_string())
            return v.get<std::string>();
        // An empty object has no text to serve as the base, so it skips this branch and meets the
        // refusal at the end.
        if (v.is_object() && !v.empty()) {
            std::map<std::string, std::string> byLanguage;
            for (const auto& [code, t] : v.items()) {
                if (!t.is_string())
                    refuse(c + " : chaque traduction doit être un texte.");
                if (code.empty() || code.size() > 8)
                    refuse(c + " : " + guillemets(code) + " n'est pas un code de langue.");
                byLanguage[code] = t.get<std::string>();
            }
            const auto fr = byLanguage.find("fr");
            // French wins; without it the first code in alphabetical order is taken, because
            // std::map sorts its keys. {"en": "Tone", "de": "Klang"} gives "Klang", whatever the
            // order in the file. The base is a copy, so the map can be moved away on the next
            // line.
            std::string base = fr != byLanguage.end() ? fr->second : byLanguage.begin()->second;
            s.translations[keyPath] = std::move(byLanguage);
            return base;
        }
        refuse(c + " : un texte, ou ses traductions { \"fr\": …, \"en\": … }.");
    }

    // A missing optional member yields the fallback and records no translation. When the member is
    // required the fallback is ignored and absence is left to member to handle.
    std::string localizedMember(const Json& holder, const std::string& key, const std::string& c,
                                const std::string& keyPath, const std::string& fallback, bool required)
    {
        if (required)
            return localizedText(member(holder, key, c), c, keyPath);
        const Json* v = find(holder, key);
        return v ? localizedText(*v, c, keyPath) : fallback;
    }

    // Resolves a point's id at once, which works because readPoints has finished before the first
    // call. An index returned from here is therefore valid in s.points.
    int pointIndex(const Json& v, const std::string& c)
    {
        if (!v.is_string())
            refuse(c + " : un point doit être désigné par son identifiant.");
        const auto& id = v.get_ref<const std::string&>();
        const auto it = pointIds.find(id);
        if (it == pointIds.end())
            refuse(c + " : le point " + guillemets(id) + " n'existe pas.");
        return it->second;
    }

    // Resolves a control named by its parameter for the dossier series; it needs readControls to
    // have filled controlIds.
    int controlIndex(const std::string& name, const std::string& c)
    {
        const auto it = controlIds.find(name);
        if (it == controlIds.end())
            refuse(c + " : la commande " + guillemets(name) + " n'existe pas.");
        return it->second;
    }

    // Runs before the other sections so that a description in a newer format is reported as such,
    // instead of failing on some member this reader does not know.
    void readFormat()
    {
        const double f = number(root, "format", "Description");
        // Formats beyond int's range cannot be named as a whole number: treat them as invalid.
        if (f < 1.0 || !isWhole(f) || f > static_cast<double>(INT_MAX))
            refuse("Description : le numéro de format est invalide.");
        // Values below 1, fractions and values too large for an int are gone by now, so the cast
        // in the message is exact. A format of 2 gets the "more recent" message, while 1.5 gets
        // the "invalid" one above.
        if (f > 1.0)
            refuse("Description : ce schéma utilise le format " + decimalText(static_cast<long long>(f)) +
                   ", plus récent que celui que lit cette version du plug-in, 1.");
        s.format = 1;
    }

    // Fills s.points and pointIds together, so that the index kept for an id is the point's place
    // in the list. An empty list is refused, since the header has to name an input, an output and
    // a ground.
    void readPoints()
    {
        const Json& list = member(root, "points", "Description");
        if (!list.is_array() || list.empty())
            refuse("Description : « points » doit être une liste non vide.");
        for (const auto& e : list) {
            Point p;
            p.id = text(e, "id", "Un point");
            const std::string c = "Point " + guillemets(p.id);
            if (p.id.empty())
                refuse("Un point a un identifiant vide.");
            if (pointIds.count(p.id))
                refuse(c + " : identifiant en double.");
            // Coordinates are optional but come as a pair; a point with neither is accepted and is
            // not marked as placed.
            const bool hasX = has(e, "x"), hasY = has(e, "y");
            if (hasX != hasY)
                refuse(c + " : « x » et « y » vont ensemble.");
            if (hasX) {
                p.x = gridNumber(e["x"], c);
                p.y = gridNumber(e["y"], c);
                p.placed = true;
            }
            p.node = text(e, "node", c, "");
            p.nodeSide = side(e, "nodeSide", c, {"n", "ne", "e", "se", "s", "sw", "w", "nw"}, "ne");
            p.ground = boolean(e, "ground", c, false);
            p.terminal = side(e, "terminal", c, {"w", "e", "n", "s"}, "w");
            // The id must be registered before the push: the list size is still the index the
            // point is about to get, and p.id is no longer usable after the move.
            pointIds.emplace(p.id, static_cast<int>(s.points.size()));
            s.points.push_back(std::move(p));
        }
    }

    // Reads the circuit's identity, gain, notes and three reference points. It runs after
    // readPoints because input, output and ground are stored as point indexes.
    void readHeader()
    {
        const Json& h = member(root, "schematic", "Description");
        const std::string c = "Schéma";
        s.id = text(h, "id", c);
        // The id is read first because it stands in for a missing name.
        s.name = localizedMember(h, "name", c, "name", s.id, false);
        s.version = text(h, "version", c, "");
        s.description = localizedMember(h, "description", c, "description", "", false);
        if (has(h, "gain")) {
            // The flag tells a gain that is absent from one explicitly set to 0 dB.
            s.hasGain = true;
            s.gain = number(h, "gain", c);
            if (s.gain < -24.0 || s.gain > 48.0)
                refuse("Schéma : « gain » se règle de −24 à +48 dB.");
        }
        if (const Json* notes = find(h, "notes")) {
            const std::string nc = "Schéma, notes";
            // A lone note may be a string or a translation object. It becomes a list of one, with
            // the same key, "notes|0", that the first note of an array would get.
            if (notes->is_string() || notes->is_object()) {
                s.notes.push_back(localizedText(*notes, nc, "notes|0"));
            } else if (notes->is_array()) {
                for (const auto& n : *notes) {
                    if (!n.is_string() && !n.is_object())
                        refuse("Schéma : chaque note de « notes » doit être un texte.");
                    // The size is taken before the push, so the key matches the note's final
                    // index: the third note is stored under "notes|2".
                    s.notes.push_back(localizedText(n, nc, "notes|" + decimalText(s.notes.size())));
                }
            } else {
                refuse("Schéma : « notes » doit être un texte ou une liste de textes.");
            }
        }
        s.input = pointIndex(member(h, "input", c), "Schéma, entrée");
        s.output = pointIndex(member(h, "output", c), "Schéma, sortie");
        s.ground = pointIndex(member(h, "ground", c), "Schéma, masse");
        // Indexes are compared, so this catches the same point named twice. An input that merely
        // carries the ground symbol is refused later, in crossCheck.
        if (s.input == s.ground)
            refuse("Schéma : l'entrée ne peut pas être le point de masse.");
    }

    // Wires are optional: without the member, s.wires and wireIds stay empty. It must run before
    // readComponents, which refuses a component id already taken by a wire.
    void readWires()
    {
        const Json* list = find(root, "wires");
        if (!list)
            return;
        if (!list->is_array())
            refuse("Description : « wires » doit être une liste.");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& e = (*list)[i];
            Wire w;
            w.id = text(e, "id", "Un fil");
            const std::string c = "Fil " + guillemets(w.id);
            // One message covers both cases, an empty id and one already used by an earlier wire.
            if (w.id.empty() || wireIds.count(w.id))
                refuse(c + " : identifiant vide ou en double.");
            w.from = pointIndex(member(e, "from", c), c);
            w.to = pointIndex(member(e, "to", c), c);
            if (w.from == w.to)
                refuse(c + " : un fil doit relier deux points différents.");
            w.openable = boolean(e, "openable", c, false);
            const std::string initial = text(e, "initial", c, "closed");
            if (initial != "closed" && initial != "open")
                refuse(c + " : « initial » vaut « closed » ou « open ».");
            w.initiallyOpen = initial == "open";
            // An open start state needs a wire that can be opened, so "initial": "open" without
            // "openable": true is refused.
            if (w.initiallyOpen && !w.openable)
                refuse(c + " : un fil ouvert à l'origine doit être ouvrable.");
            // The list position i is also the wire's index in s.wires, because an entry is either
            // pushed or ends the reading. The translations under "wire|3|label" thus belong to
            // s.wires[3]. Without a label the id is shown.
            w.label = localizedMember(e, "label", c, "wire|" + decimalText(i) + "|label", w.id, false);
            if (const Json* path = find(e, "path"))
                w.path = gridPath<std::pair<double, double>>(*path, c);
            // The alignment is read inside this branch, so "labelAlign" without "labelAt" has no
            // effect.
            if (const Json* at = find(e, "labelAt")) {
                if (!at->is_array() || at->size() != 2)
                    refuse(c + " : « labelAt » s'écrit [x, y].");
                w.labelX = gridNumber((*at)[0], c);
                w.labelY = gridNumber((*at)[1], c);
                w.hasLabelAt = true;
                w.labelAlign = side(e, "labelAlign", c, {"left", "centre", "right"}, "left");
            }
            wireIds.insert(w.id);
            s.wires.push_back(std::move(w));
        }
    }

    // Reads the parts in list order; their indexes are what controls, settings and
    // controlOfComponent refer to. Common fields come first, then the type decides which of two
    // layouts supplies the connections.
    void readComponents()
    {
        const Json& list = member(root, "components", "Description");
        if (!list.is_array() || list.empty())
            refuse("Description : « components » doit être une liste non vide.");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& e = list[i];
            Component k;
            k.id = text(e, "id", "Un composant");
            const std::string c = "Composant " + guillemets(k.id);
            // Wires and components share one set of names, so an id may not appear in both lists.
            if (k.id.empty() || componentIds.count(k.id) || wireIds.count(k.id))
                refuse(c + " : identifiant vide ou en double.");
            k.ref = text(e, "ref", c, k.id);
            k.series = text(e, "series", c, "");
            k.coil = text(e, "coil", c, "");
            k.description = localizedMember(e, "description", c, "component|" + decimalText(i) + "|description", "",
                                            false);
            k.editable = boolean(e, "editable", c, true);
            // The type has no default. The kind it selects must be set before the layout is read,
            // because readTwoOrThreePins derives the pin count, the value range and the permitted
            // extras from it.
            const std::string type = text(e, "type", c);
            static const std::pair<const char*, Kind> kinds[] = {{"resistor", Kind::Resistor},
                                                                 {"capacitor", Kind::Capacitor},
                                                                 {"inductor", Kind::Inductor},
                                                                 {"pot", Kind::Pot},
                                                                 {"switch", Kind::Switch}};
            bool known = false;
            for (const auto& [word, kind] : kinds)
                if (type == word)
                    known = true, k.kind = kind;
            if (!known)
                refuse(c + " : type inconnu " + guillemets(type) +
                       " ; types permis : resistor, capacitor, inductor, pot, switch.");
            if (k.kind == Kind::Switch)
                readSwitch(e, c, k);
            else
                readTwoOrThreePins(e, c, k);
            // Registered before the move, as for points: the current size is the coming index and
            // k.id is still intact.
            componentIds.emplace(k.id, static_cast<int>(s.components.size()));
            s.components.push_back(std::move(k));
        }
        // Sized once the number of parts is final. -1 means that no control turns the part;
        // readElements replaces it with a control index and crossCheck looks for pots and switches
        // still at -1.
        s.controlOfComponent.assign(s.components.size(), -1);
    }

    // A switch has one common point and 1 to 12 contacts, kept in position order. With A and B at
    // point indexes 4 and 7, the positions ["A", null, "B"] become {4, -1, 7}: three positions, of
    // which the second is unconnected.
    void readSwitch(const Json& e, const std::string& c, Component& k)
    {
        k.common = pointIndex(member(e, "common", c), c + ", commun");
        const Json& positions = member(e, "positions", c);
        if (!positions.is_array() || positions.empty() || positions.size() > 12)
            refuse(c + " : un commutateur a de 1 à 12 positions.");
        // Counts from 1 so that error messages show the position number as a user would count it;
        // the list itself is indexed from 0.
        for (std::size_t n = 1; n <= positions.size(); ++n) {
            const Json& p = positions[n - 1];
            if (p.is_null()) {
                // The -1 placeholder keeps later contacts at their own position number and keeps
                // positionCount right. Code that follows a contact must test for it before
                // indexing s.points.
                k.positions.push_back(-1);
                continue;
            }
            const std::string pc = c + ", position " + decimalText(n);
            const int point = pointIndex(p, pc);
            if (point == k.common)
                refuse(pc + " : le contact ne peut pas être le commun lui-même.");
            k.positions.push_back(point);
        }
    }

    // Handles the parts that have a value: pots with three pins, and resistors, capacitors and
    // inductors with two. Pins keep the order of the file.
    void readTwoOrThreePins(const Json& e, const std::string& c, Component& k)
    {
        const std::size_t expected = k.kind == Kind::Pot ? 3 : 2;
        const Json& pins = member(e, "pins", c);
        if (!pins.is_array() || pins.size() != expected)
            refuse(c + " : " + decimalText(expected) + " broches attendues.");
        for (std::size_t n = 1; n <= expected; ++n)
            k.pins.push_back(pointIndex(pins[n - 1], c + ", broche " + decimalText(n)));

        k.value = number(e, "value", c);
        // The limits depend on the unit: 1 pF to 1 mF for capacitors, 1 µH to 10 H for inductors,
        // and 1 ohm to 10 megohms for resistors and pots, which share the default case. A new kind
        // would fall into that ohm range unless given its own case.
        switch (k.kind) {
        case Kind::Capacitor: checkRange(k.value, 1e-12, 1e-3, c, "F"); break;
        case Kind::Inductor: checkRange(k.value, 1e-6, 10.0, c, "H"); break;
        default: checkRange(k.value, 1.0, 1e7, c, kOhm); break;
        }

        // Wire resistance has its own range because zero is a valid value here, and also the
        // default. On another kind the member is refused rather than ignored, so a misplaced "dcr"
        // does not go unnoticed.
        if (k.kind == Kind::Inductor) {
            k.dcr = number(e, "dcr", c, 0.0);
            checkRange(k.dcr, 0.0, 100000.0, c + ", résistance de fil", kOhm);
        } else if (has(e, "dcr")) {
            refuse(c + " : seule une self a une résistance de fil.");
        }

        // A pot without "taper" is linear. As with "dcr", the member is refused on parts where it
        // has no meaning.
        if (k.kind == Kind::Pot) {
            const std::string law = text(e, "taper", c, "lin");
            if (law == "lin")
                k.taper = Taper::lin;
            else if (law == "log10A")
                k.taper = Taper::log10A;
            else if (law == "revlog10A")
                k.taper = Taper::revlog10A;
            else
                refuse(c + " : loi inconnue " + guillemets(law) + " ; lois permises : lin, log10A, revlog10A.");
        } else if (has(e, "taper")) {
            refuse(c + " : seul un potentiomètre a une loi.");
        }
    }

    // "knob" or "switch" followed by one or two digits naming 1..6 or 1..5; returns false otherwise.
    static bool slotOf(const std::string& parameter, bool& isSwitch, int& slot)
    {
        static const struct {
            const char* prefix;
            bool isSwitch;
            int maximum;
        } kinds[] = {{"knob", false, 6}, {"switch", true, 5}};
        // A failed test moves on to the other prefix, and the outputs are written only on success.
        // "switch3" gives isSwitch true and slot 2; "knob7" exceeds its maximum of 6, does not
        // match "switch" either, and returns false.
        for (const auto& kind : kinds) {
            const std::string prefix = kind.prefix;
            if (parameter.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string digits = parameter.substr(prefix.size());
            // Two characters at most keep the sum below far from overflowing. A leading zero is
            // allowed, so "knob01" and "knob1" both name slot 0.
            if (digits.empty() || digits.size() > 2)
                continue;
            int n = 0;
            bool allDigits = true;
            for (char ch : digits) {
                if (ch < '0' || ch > '9')
                    allDigits = false;
                // This also runs for characters that are not digits; the result is then
                // meaningless but is discarded through allDigits.
                n = n * 10 + (ch - '0');
            }
            if (!allDigits || n < 1 || n > kind.maximum)
                continue;
            isSwitch = kind.isSwitch;
            // Names count from 1 while stored slots count from 0.
            slot = n - 1;
            return true;
        }
        return false;
    }

    // Reads how a selector's displayed frequency is measured. A geometric mean holds child
    // measures read by the same method one level deeper; other methods may carry a reference
    // frequency and pot settings. Components must be known already, because the settings name
    // them.
    FrequencyDef readFrequency(const Json& v, int depth, const std::string& c)
    {
        const std::string f = c + ", fréquence";
        FrequencyDef def;
        const std::string method = text(v, "method", f);
        static const std::pair<const char*, int> methods[] = {{"peak", FrequencyMethod::peak},
                                                              {"dip", FrequencyMethod::dip},
                                                              {"minus-3dB", FrequencyMethod::minus3dB},
                                                              {"half-effect", FrequencyMethod::halfEffect},
                                                              {"geometric-mean", FrequencyMethod::geometricMean}};
        for (const auto& [word, value] : methods)
            if (method == word)
                def.method = value;
        // An unmatched word leaves the method at none, which is how an unknown one is detected.
        // The starting value of FrequencyDef must therefore remain none.
        if (def.method == FrequencyMethod::none)
            refuse(c + " : définition de fréquence inconnue " + guillemets(method) + ".");

        if (def.method == FrequencyMethod::geometricMean) {
            // The selector's own definition has depth 0 and its children depth 1, so a mean of
            // peaks is accepted and a mean inside a mean is refused. This also bounds the
            // recursion.
            if (depth >= 1)
                refuse(c + " : une moyenne géométrique ne peut pas en contenir une autre.");
            const Json& of = member(v, "of", f);
            if (!of.is_array() || of.empty())
                refuse(c + " : « of » doit contenir au moins une mesure.");
            // The mean returns right after its children, so a "reference" or "settings" member
            // beside "of" is not read; these belong on the children.
            for (const auto& child : of) def.children.push_back(readFrequency(child, depth + 1, c));
            return def;
        }

        if (has(v, "reference") && (def.method == FrequencyMethod::peak || def.method == FrequencyMethod::dip))
            refuse(c + " : « reference » ne s'emploie qu'avec half-effect et minus-3dB.");
        def.reference = number(v, "reference", f, 0.0);
        // Zero stands for no reference and skips the range test, which would refuse it. A value
        // other than zero has to fit 1 Hz to 1 MHz.
        if (def.reference != 0.0)
            checkRange(def.reference, 1.0, 1e6, c + ", fréquence de référence", "Hz");
        if (const Json* settings = find(v, "settings")) {
            if (!settings->is_object())
                refuse(c + " : « settings » doit associer un potentiomètre à une rotation.");
            for (const auto& [key, rotation] : settings->items()) {
                // Keys are component ids, not control names, and the component's index is stored.
                // Resistors or switches named here are refused like unknown ids.
                const auto it = componentIds.find(key);
                if (it == componentIds.end() || s.components[it->second].kind != Kind::Pot)
                    refuse(c + " : « settings » nomme " + guillemets(key) + ", qui n'est pas un potentiomètre.");
                // A rotation that is not a number becomes -1, so one range test refuses both a
                // wrong type and a wrong value.
                const double r = rotation.is_number() ? rotation.get<double>() : -1.0;
                if (!(r >= 0.0 && r <= 1.0))
                    refuse(c + " : une rotation va de 0 à 1.");
                def.potSettings.emplace_back(it->second, r);
            }
        }
        return def;
    }

    // The list is required but may be empty; crossCheck then refuses the description if it holds a
    // pot or a switch. List position and control index stay equal because readControl either
    // appends one control or ends the reading.
    void readControls()
    {
        const Json& list = member(root, "controls", "Description");
        if (!list.is_array())
            refuse("Description : « controls » doit être une liste.");
        for (std::size_t i = 0; i < list.size(); ++i) readControl(list[i], static_cast<int>(i));
    }

    // Builds one control, with i as its future index in s.controls. The order of steps matters:
    // the slot tells knob from switch, the elements give the number of positions, and the default
    // value is tested against that number.
    void readControl(const Json& e, int i)
    {
        Control k;
        k.parameter = text(e, "parameter", "Une commande");
        const std::string c = "Commande " + guillemets(k.parameter);
        const std::string path = "control|" + decimalText(i) + "|";

        if (!slotOf(k.parameter, k.isSwitch, k.slot))
            refuse(c + " : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5.");
        // Slots are compared instead of names, so "knob01" after "knob1" is caught as well. Knob
        // slot 0 and switch slot 0 can coexist.
        for (const auto& earlier : s.controls)
            if (earlier.isSwitch == k.isSwitch && earlier.slot == k.slot)
                refuse(c + " : emplacement déjà utilisé.");

        k.label = localizedMember(e, "label", c, path + "label", "", false);
        k.section = localizedMember(e, "section", c, path + "section", "", false);
        k.hostName = localizedMember(e, "hostName", c, path + "hostName", "", false);

        // Roles exist for knobs alone. An absent role leaves the control's initial value, while an
        // unknown word is refused.
        if (has(e, "role")) {
            const std::string role = text(e, "role", c, "");
            if (k.isSwitch)
                refuse(c + " : seul un bouton a un rôle (« level », « width », « frequency »).");
            if (role == "level")
                k.role = KnobRole::level;
            else if (role == "width")
                k.role = KnobRole::width;
            else if (role == "frequency")
                k.role = KnobRole::frequency;
            else
                refuse(c + " : rôle inconnu " + guillemets(role) +
                       " ; rôles permis : « level », « width », « frequency ».");
        }

        // Sections are collected in order of first appearance, by their base text. A control
        // without a section belongs to the one named "", which counts toward the limit of four.
        bool knownSection = false;
        for (const auto& name : s.sections)
            if (name == k.section)
                knownSection = true;
        if (!knownSection) {
            if (s.sections.size() >= 4)
                refuse(c + " : plus de 4 sections ; c'est la capacité du format.");
            s.sections.push_back(k.section);
        }

        k.order = truncatedInt(number(e, "order", c, 0.0), c);

        if (const Json* scale = find(e, "scale")) {
            const std::string bad = c + " : « scale » doit être une liste de textes.";
            if (!scale->is_array())
                refuse(bad);
            for (std::size_t j = 0; j < scale->size(); ++j) {
                const Json& t = (*scale)[j];
                if (!t.is_string() && !t.is_object())
                    refuse(bad);
                // Each scale text has its own key, for instance "control|2|scale|0" for the first
                // text of the third control.
                k.scale.push_back(localizedText(t, c + ", scale", path + "scale|" + decimalText(j)));
            }
        }

        // Must come before the default value, since for a switch it sets positionCount, the upper
        // limit tested below.
        readElements(e, c, i, k);

        // The fallback depends on the kind because switch positions count from 1 while a knob's
        // rotation runs from 0 to 1.
        k.defaultValue = number(e, "default", c, k.isSwitch ? 1.0 : 0.0);
        if (k.isSwitch) {
            // With three positions, 1, 2 and 3 pass; 0, 2.5 and 4 are refused.
            if (!isWhole(k.defaultValue) || k.defaultValue < 1.0 || k.defaultValue > k.positionCount)
                refuse(c + " : la position par défaut doit être un numéro de 1 à " + decimalText(k.positionCount) +
                       ".");
        } else {
            checkRange(k.defaultValue, 0.0, 1.0, c + ", position par défaut", "");
        }

        if (!k.isSwitch) {
            k.neutral = number(e, "neutral", c, 0.0);
            checkRange(k.neutral, 0.0, 1.0, c + ", position neutre", "");
        } else if (has(e, "neutral")) {
            refuse(c + " : seul un bouton a une position neutre.");
        }

        if (const Json* frequency = find(e, "frequency")) {
            if (!k.isSwitch)
                refuse(c + " : seul un sélecteur affiche une fréquence.");
            k.frequency = readFrequency(*frequency, 0, c);
        }

        // The name is registered before the move, and after the checks above. i equals the current
        // size of s.controls.
        controlIds.emplace(k.parameter, i);
        s.controls.push_back(std::move(k));
    }

    // Attaches to the control the parts it turns. One control may turn several, but a part belongs
    // to one control at most. Knobs take pots and switch controls take switches; the first switch
    // sets positionCount and the others must match it.
    void readElements(const Json& e, const std::string& c, int i, Control& k)
    {
        const Json& elements = member(e, "elements", c);
        if (!elements.is_array() || elements.empty())
            refuse(c + " : « elements » doit nommer au moins un composant.");
        for (const auto& name : elements) {
            // An entry that is not a string is treated like an unknown name, so both get the same
            // refusal and get_ref is not called on the wrong type.
            const auto it = name.is_string() ? componentIds.find(name.get_ref<const std::string&>())
                                             : componentIds.end();
            if (it == componentIds.end())
                refuse(c + " : un élément nommé n'existe pas.");
            const int index = it->second;
            const Component& part = s.components[index];
            const std::string named = guillemets(part.id);
            if (k.isSwitch && part.kind != Kind::Switch)
                refuse(c + " : " + named + " n'est pas un commutateur.");
            if (!k.isSwitch && part.kind != Kind::Pot)
                refuse(c + " : " + named + " n'est pas un potentiomètre.");
            // The mark is set as soon as a part is accepted, so this also refuses a part listed
            // twice in the same control.
            if (s.controlOfComponent[index] != -1)
                refuse(c + " : " + named + " est déjà tourné par une autre commande.");
            if (k.isSwitch) {
                const int count = static_cast<int>(part.positions.size());
                // k.elements is still empty for the first part because the push comes last. Linked
                // switches of 3 and 4 positions are refused at the second one.
                if (k.elements.empty())
                    k.positionCount = count;
                else if (count != k.positionCount)
                    refuse(c + " : des commutateurs liés doivent avoir le même nombre de positions.");
            }
            // Written before the control itself is in s.controls: until readControl appends it,
            // the index points one past the end of that list.
            s.controlOfComponent[index] = i;
            k.elements.push_back(index);
        }
    }

    // The dossier is optional. Its graphs name controls, so it follows readControls, and each
    // graph needs a title and at least one series.
    void readDossier()
    {
        const Json* list = find(root, "dossier");
        if (!list)
            return;
        if (!list->is_array())
            refuse("Description : « dossier » doit être une liste de graphes.");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& e = (*list)[i];
            const std::string path = "dossier|" + decimalText(i) + "|";
            Schematic::DossierGraph graph;
            graph.title = localizedMember(e, "title", "Un graphe du dossier", path + "title", "", true);
            const std::string g = "Le graphe du dossier " + guillemets(graph.title);
            const Json& series = member(e, "series", g);
            if (!series.is_array() || series.empty())
                refuse(g + " : « series » doit contenir au moins une série.");
            for (std::size_t j = 0; j < series.size(); ++j)
                graph.series.push_back(readSeries(series[j], g, path + "series|" + decimalText(j) + "|label"));
            s.dossier.push_back(std::move(graph));
        }
    }

    // A series holds some controls at fixed values and sweeps another. Fixed values are checked in
    // the unit of their control: a position number from 1 for a switch, a rotation from 0 to 1 for
    // a knob.
    Schematic::DossierSeries readSeries(const Json& e, const std::string& g, const std::string& labelPath)
    {
        Schematic::DossierSeries out;
        out.label = localizedMember(e, "label", g, labelPath, "", true);
        const std::string c = g + ", série " + guillemets(out.label);
        if (const Json* set = find(e, "set")) {
            if (!set->is_object())
                refuse(c + " : « set » doit associer une commande à une valeur.");
            for (const auto& [key, value] : set->items()) {
                const int control = controlIndex(key, c);
                if (!value.is_number())
                    refuse(c + " : la valeur de " + guillemets(key) + " doit être un nombre.");
                const double v = value.get<double>();
                const Control& k = s.controls[control];
                if (k.isSwitch) {
                    if (!isWhole(v) || v < 1.0 || v > k.positionCount)
                        refuse(c + " : " + guillemets(key) + " se règle par sa position, de 1 à " +
                               decimalText(k.positionCount) + ".");
                } else if (!(v >= 0.0 && v <= 1.0)) {
                    refuse(c + " : un bouton se règle de 0 à 1.");
                }
                out.fixed.emplace_back(control, v);
            }
        }
        out.sweep = controlIndex(text(e, "sweep", c), c);
        const bool sweptSwitch = s.controls[out.sweep].isSwitch;
        // Steps are rotations, so they suit knobs: a swept knob takes the listed ones in file
        // order, or five even steps from 0 to 1 by default. A swept switch adds none here and
        // refuses a list.
        if (const Json* steps = find(e, "steps")) {
            if (sweptSwitch)
                refuse(c + " : un sélecteur se parcourt sur toutes ses positions actives, sans « steps ».");
            if (!steps->is_array() || steps->size() < 2)
                refuse(c + " : « steps » doit contenir au moins deux rotations.");
            for (const auto& step : *steps) {
                const double r = step.is_number() ? step.get<double>() : -1.0;
                if (!(r >= 0.0 && r <= 1.0))
                    refuse(c + " : une rotation va de 0 à 1.");
                out.steps.push_back(r);
            }
        } else if (!sweptSwitch) {
            out.steps = {0.0, 0.25, 0.5, 0.75, 1.0};
        }
        // This has to wait until the sweep is known, as the fixed values are read before it. A
        // control both fixed and swept would have two conflicting values.
        for (const auto& [control, value] : out.fixed)
            if (control == out.sweep)
                refuse(c + " : la commande parcourue ne peut pas être aussi fixée.");
        return out;
    }

    // Links are optional pairs of switch controls. Each check relies on the complete list of
    // controls: kind, number of positions, and place within the section.
    void readLinks()
    {
        const Json* list = find(root, "links");
        if (!list)
            return;
        if (!list->is_array())
            refuse("Description : « links » doit être une liste.");
        for (const auto& e : *list) {
            const Json& names = member(e, "switches", "Un lien");
            if (!names.is_array() || names.size() != 2 || !names[0].is_string() || !names[1].is_string())
                refuse("Un lien : « switches » nomme deux sélecteurs.");
            int pair[2];
            for (int n = 0; n < 2; ++n) {
                const auto& name = names[n].get_ref<const std::string&>();
                const auto it = controlIds.find(name);
                if (it == controlIds.end() || !s.controls[it->second].isSwitch)
                    refuse("Lien : " + guillemets(name) + " n'est pas un sélecteur du schéma.");
                pair[n] = it->second;
            }
            const Control& a = s.controls[pair[0]];
            const Control& b = s.controls[pair[1]];
            if (pair[0] == pair[1])
                refuse("Lien : un sélecteur ne peut pas être lié à lui-même.");
            const std::string both = guillemets(a.parameter) + " et " + guillemets(b.parameter);
            if (a.positionCount != b.positionCount)
                refuse("Lien : " + both + " doivent avoir le même nombre de positions.");
            // Compares both slots with both ends of each earlier link, so after a link of slots 0
            // and 1, one of slots 1 and 2 is refused.
            for (const auto& earlier : s.links)
                if (earlier.slotA == a.slot || earlier.slotB == a.slot || earlier.slotA == b.slot ||
                    earlier.slotB == b.slot)
                    refuse("Lien : un sélecteur ne peut appartenir qu'à un seul lien.");
            // The two must be neighbours in one section, in either order. The position comes from
            // controlsBySection, not from the order of the file, so controls have to be complete
            // before this runs.
            bool adjacent = false;
            for (const auto& section : s.controlsBySection())
                for (std::size_t n = 0; n + 1 < section.size(); ++n)
                    if ((section[n] == pair[0] && section[n + 1] == pair[1]) ||
                        (section[n] == pair[1] && section[n + 1] == pair[0]))
                        adjacent = true;
            if (!adjacent)
                refuse("Lien : " + both + " doivent se suivre dans une même section.");
            const std::string initial = text(e, "initial", "Lien", "linked");
            if (initial != "linked" && initial != "unlinked")
                refuse("Lien : « initial » vaut « linked » ou « unlinked ».");
            // A link keeps slot numbers, not control indexes; the two differ as soon as the file
            // lists controls in another order. Without "initial" the pair starts linked.
            s.links.push_back({a.slot, b.slot, initial == "linked"});
        }
    }

    // Checks that need several sections at once. Pots and switches must each have a control,
    // otherwise nothing could set their position.
    void crossCheck()
    {
        for (std::size_t i = 0; i < s.components.size(); ++i) {
            const Component& k = s.components[i];
            if ((k.kind == Kind::Pot || k.kind == Kind::Switch) && s.controlOfComponent[i] == -1)
                refuse("Composant " + guillemets(k.id) + " : aucune commande ne le tourne.");
        }
        // Tests the point's own ground flag, which is separate from the ground index that
        // readHeader compared with the input.
        if (s.points[s.input].ground)
            refuse("Schéma : l'entrée ne peut pas porter le symbole de masse.");
    }

    // Runs the sections in order of dependence; moving one ahead of a section it looks names up in
    // would make valid names fail as unknown. Call it once, since the Schematic is moved out at
    // the end.
    Schematic parse()
    {
        // Member lookups below assume an object, so a document that is valid JSON but holds, say,
        // a list or a number stops here.
        if (!root.is_object())
            refuse("Le fichier ne contient pas une description de schéma.");
        readFormat();
        readPoints();
        readHeader();
        readWires();
        readComponents();
        readControls();
        readDossier();
        readLinks();
        crossCheck();
        // The drawing names components, switches and links, so it comes after all of them.
        if (has(root, "drawing")) {
            // The drawing reader reports trouble through a returned message; it is turned into a
            // refusal here so that it leaves by the same route as other errors.
            const std::string message = readDrawingSection(root, s);
            if (!message.empty())
                refuse(message);
        }
        // A member is not moved implicitly on return; without std::move the whole Schematic would
        // be copied.
        return std::move(s);
    }
};

}  // namespace

// Reports failures through the result instead of letting exceptions out: ok with a Schematic, or
// an error text with an empty one.
LoadResult loadSchematic(const std::string& text)
{
    LoadResult result;
    try {
        // The last two arguments turn parse exceptions off, so bad syntax yields a discarded
        // value, and leave comments disallowed, so a commented file counts as invalid JSON.
        const Json document = Json::parse(text, nullptr, false, false);
        if (document.is_discarded()) {
            result.error = "Le fichier n'est pas un JSON valide.";
            return result;
        }
        // The Reader keeps a reference to document, which therefore has to stay alive until parse
        // returns.
        Reader reader{document, {}, {}, {}, {}, {}};
        result.schematic = reader.parse();
        // Set after parse has returned, so an exception on the way leaves ok false.
        result.ok = true;
    } catch (const Refusal& r) {
        // A refusal already holds a complete message for the user and is passed on as it is; other
        // exceptions get a prefix below. This handler must stay ahead of the general one.
        result.error = r.what();
    } catch (const std::exception& e) {
        result.error = std::string("Description illisible : ") + e.what();
    } catch (...) {
        result.error = "Description illisible.";
    }
    // Guarantees that a failed load carries no part of a circuit, whichever handler ran.
    if (!result.ok)
        result.schematic = Schematic{};
    return result;
}

// Adds file access to loadSchematic. A file that cannot be opened gets its own message; an empty
// file opens normally and is then refused as invalid JSON.
LoadResult loadSchematicFile(const std::string& path)
{
    LoadResult result;
    std::error_code ec;
    // A directory opens as a stream on Linux but yields no bytes; it is no file to read.
    std::ifstream in;
    // The error_code form does not throw: a missing path simply counts as no directory, then fails
    // to open and gets the message below. Binary mode keeps the bytes unchanged on platforms that
    // translate line ends.
    if (!std::filesystem::is_directory(path, ec))
        in.open(path, std::ios::binary);
    if (!in.is_open()) {
        result.error = "Impossible d'ouvrir le fichier " + path + ".";
        return result;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadSchematic(bytes);
}

}  // namespace qrn
