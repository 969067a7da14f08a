/*
 * Reads the drawing section of a parsed description into its Drawing record, then hands the result
 * to the geometry check. Components, controls and links must already be in the description,
 * because symbols and link lines are resolved against them by name. Inner steps refuse by
 * throwing; readDrawingSection turns a Refusal into the returned message, while other exceptions
 * pass through to the caller. A refused section can leave the record partly filled.
 */
#include "core/drawing_reader.h"

#include <cmath>
#include <utility>

#include "core/drawing.h"
#include "core/drawing_check.h"
#include "core/json_reading.h"
#include "core/schematic.h"

namespace qrn {

namespace {

using namespace json_reading;

// The orientation is read first because it decides which words « common » accepts and where labels
// go by default. The rotation keeps its initial 0, and keys meant for other parts are refused so
// that they are not silently ignored.
void readSwitchPlacement(const Json& entry, const std::string& c, Symbol& sym)
{
    if (has(entry, "rotation") || has(entry, "mirror"))
        refuse(c +
               " : un commutateur se place par « orientation » et « common », pas par "
               "« rotation ».");
    sym.vertical = side(entry, "orientation", c, {"horizontal", "vertical"}, "horizontal") == "vertical";
    const std::string common = sym.vertical ? side(entry, "common", c, {"left", "right"}, "right")
                                            : side(entry, "common", c, {"above", "below"}, "below");
    sym.commonSide = (common == "left" || common == "above") ? -1 : +1;
    const double pitch = number(entry, "pitch", c, 6.0);
    // Testing for a whole number and the range first makes the cast below exact: 6.0 passes, 6.5
    // and 41 are refused.
    if (std::floor(pitch) != pitch || pitch < 2.0 || pitch > 40.0)
        refuse(c + " : « pitch », l'écart entre deux contacts, est un entier de 2 à 40.");
    sym.pitch = static_cast<int>(pitch);
    sym.labels = side(entry, "labels", c, {"left", "right", "above", "below"}, sym.vertical ? "below" : "right");
    if (has(entry, "refAt")) {
        const Json& at = entry["refAt"];
        if (!at.is_array() || at.size() != 2)
            refuse(c + " : « refAt » s'écrit [x, y].");
        sym.refAtX = gridNumber(at[0], c);
        sym.refAtY = gridNumber(at[1], c);
        sym.hasRefAt = true;
    }
}

// The counterpart for everything but switches: switch-only keys are refused, and the switch fields
// of the symbol keep their defaults.
void readPartPlacement(const Json& entry, const std::string& c, Symbol& sym)
{
    for (const char* key : {"orientation", "common", "pitch", "refAt"})
        if (has(entry, key))
            refuse(c +
                   " : « orientation », « common », « pitch » et « refAt » ne concernent "
                   "qu'un commutateur.");
    const double rotation = number(entry, "rotation", c, 0.0);
    // Exact comparison is fine here, as these four values are represented exactly in a double.
    // Symbol placement turns only by these angles and would treat another value as 0.
    if (rotation != 0.0 && rotation != 90.0 && rotation != 180.0 && rotation != 270.0)
        refuse(c + " : « rotation » vaut 0, 90, 180 ou 270.");
    sym.rotation = static_cast<int>(rotation);
    sym.mirror = boolean(entry, "mirror", c, false);
    // The default label word follows the axis: a part lying horizontally gets "split", one
    // standing upright gets "right".
    sym.labels = side(entry, "labels", c, {"split", "above", "below", "left", "right"},
                      (sym.rotation == 0 || sym.rotation == 180) ? "split" : "right");
}

void readSymbols(const Json& list, Schematic& s)
{
    Drawing& d = s.drawing;
    for (const Json& entry : list) {
        const std::string id = text(entry, "component", "Dessin, un symbole");
        const std::string c = "Dessin, symbole de " + guillemets(id);
        const int comp = s.findComponent(id);
        if (comp < 0)
            refuse(c + " : ce composant n'existe pas.");
        // The table holds -1 for a component not drawn yet, so a second symbol for the same
        // component is caught here.
        if (d.symbolOfComponent[static_cast<std::size_t>(comp)] >= 0)
            refuse(c + " : ce composant est déjà dessiné.");

        Symbol sym;
        sym.component = comp;
        sym.x = gridNumber(member(entry, "x", c), c);
        sym.y = gridNumber(member(entry, "y", c), c);
        if (s.components[static_cast<std::size_t>(comp)].kind == Kind::Switch)
            readSwitchPlacement(entry, c, sym);
        else
            readPartPlacement(entry, c, sym);

        // The size is taken before the push, so it is the index the new symbol is about to
        // receive.
        d.symbolOfComponent[static_cast<std::size_t>(comp)] = static_cast<int>(d.symbols.size());
        d.symbols.push_back(std::move(sym));
    }
}

// Gives -1 for a component that no control drives, which readLinks treats as not linkable.
int switchSlot(const Schematic& s, int component)
{
    const int control = s.controlOfComponent[static_cast<std::size_t>(component)];
    return control < 0 ? -1 : s.controls[static_cast<std::size_t>(control)].slot;
}

void readLinks(const Json& list, Schematic& s)
{
    const std::string c = "Dessin, un tireté";
    for (const Json& entry : list) {
        const Json& names = member(entry, "switches", c);
        if (!names.is_array() || names.size() != 2 || !names[0].is_string() || !names[1].is_string())
            refuse(c + " : « switches » nomme deux commutateurs.");
        const int first = s.findComponent(names[0].get<std::string>());
        const int second = s.findComponent(names[1].get<std::string>());
        // The sign is tested first because an unknown name gives a negative index, which must not
        // reach the component list.
        const auto isSwitch = [&](int k) {
            return k >= 0 && s.components[static_cast<std::size_t>(k)].kind == Kind::Switch;
        };
        if (!isSwitch(first) || !isSwitch(second))
            refuse(c + " : « switches » nomme deux commutateurs du schéma.");

        const int slotA = switchSlot(s, first);
        const int slotB = switchSlot(s, second);
        const int linkA = slotA < 0 ? -1 : s.linkOfSwitch(slotA);
        const int linkB = slotB < 0 ? -1 : s.linkOfSwitch(slotB);
        // Both switches must belong to the same link but to different slots. Links 2 and 2 with
        // slots 0 and 1 pass; two switches sharing slot 0 are refused, and so is a pair with no
        // link, where both values are -1 and equal.
        if (linkA < 0 || linkA != linkB || slotA == slotB)
            refuse(c + " : les deux commutateurs doivent appartenir à deux sélecteurs liables.");

        LinkDrawing link;
        link.first = first;
        link.second = second;
        link.path = gridPath<Pt>(member(entry, "path", c), c);
        s.drawing.links.push_back(std::move(link));
    }
}

void readDrawing(const Json& drawing, Schematic& s)
{
    if (!drawing.is_object())
        refuse("Dessin : « drawing » doit être un objet.");
    Drawing& d = s.drawing;
    d.present = true;
    // Must come before readSymbols, which indexes this table by component and takes -1 to mean
    // undrawn.
    d.symbolOfComponent.assign(s.components.size(), -1);

    if (has(drawing, "textScale")) {
        d.textScale = number(drawing, "textScale", "Dessin", 1.0);
        // A written -0 is reported as 0, as the drawing check writes its coordinates.
        checkRange(d.textScale + 0.0, 0.8, 2.0, "Dessin, taille des textes");
    }

    const Json& symbols = member(drawing, "symbols", "Dessin");
    if (!symbols.is_array())
        refuse("Dessin : « symbols » doit être une liste.");
    readSymbols(symbols, s);
    // Every component needs a symbol: the geometry check looks up the symbols of linked switches
    // without testing for -1.
    for (std::size_t i = 0; i < s.components.size(); ++i)
        if (d.symbolOfComponent[i] < 0)
            refuse("Dessin : le composant " + guillemets(s.components[i].id) + " n'est pas dessiné.");

    if (has(drawing, "links")) {
        const Json& links = drawing["links"];
        if (!links.is_array())
            refuse("Dessin : « links » doit être une liste.");
        readLinks(links, s);
    }
}

}  // namespace

// Returns an empty string both when there is no drawing and when the drawing is accepted. The
// geometry check runs only after the whole section has been read, and reports through its return
// value, so it sits outside the try block.
std::string readDrawingSection(const nlohmann::json& document, Schematic& s)
{
    if (!has(document, "drawing"))
        return {};
    try {
        readDrawing(document["drawing"], s);
    } catch (const Refusal& refusal) {
        return refusal.what();
    }
    return checkDrawingGeometry(s);
}

}  // namespace qrn
