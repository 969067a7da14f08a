#include "core/drawing_reader.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "core/drawing.h"
#include "core/drawing_check.h"
#include "core/schematic.h"

namespace qrn {

namespace {

using json = nlohmann::json;

// Carries one refusal out of the nested reading steps; never leaves this file.
struct DrawingRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& message) { throw DrawingRefusal(message); }

std::string q(const std::string& s) { return "« " + s + " »"; }

// "%g" without the process locale.
std::string g6(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

bool has(const json& holder, const char* key) {
    return holder.is_object() && holder.contains(key);
}

const json& member(const json& holder, const char* key, const std::string& c) {
    if (!has(holder, key)) refuse(c + " : la clé " + q(key) + " manque.");
    return holder[key];
}

double number(const json& holder, const char* key, const std::string& c, double fallback) {
    if (!has(holder, key)) return fallback;
    const json& v = holder[key];
    if (!v.is_number()) refuse(c + " : " + q(key) + " doit être un nombre.");
    const double d = v.get<double>();
    if (!std::isfinite(d)) refuse(c + " : " + q(key) + " n'est pas un nombre fini.");
    return d;
}

std::string text(const json& holder, const char* key, const std::string& c, bool required,
                 const std::string& fallback = {}) {
    if (!has(holder, key)) {
        if (required) member(holder, key, c);
        return fallback;
    }
    const json& v = holder[key];
    if (!v.is_string()) refuse(c + " : " + q(key) + " doit être un texte.");
    return v.get<std::string>();
}

bool boolean(const json& holder, const char* key, const std::string& c, bool fallback) {
    if (!has(holder, key)) return fallback;
    const json& v = holder[key];
    if (!v.is_boolean()) refuse(c + " : " + q(key) + " doit valoir true ou false.");
    return v.get<bool>();
}

std::string side(const json& holder, const char* key, const std::string& c,
                 std::initializer_list<const char*> words, const char* fallback) {
    const std::string word = text(holder, key, c, false, fallback);
    std::string list;
    for (const char* w : words) {
        if (word == w) return word;
        if (!list.empty()) list += ", ";
        list += w;
    }
    refuse(c + " : " + q(key) + " vaut " + list + ".");
}

double gridNumber(const json& v, const std::string& c) {
    if (!v.is_number()) refuse(c + " : une coordonnée doit être un nombre.");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 10000.0)
        refuse(c + " : une coordonnée est un nombre entier de pas de la grille, de \u221210000 à "
                   "10000.");
    return d;
}

std::vector<Pt> gridPath(const json& v, const std::string& c) {
    if (!v.is_array()) refuse(c + " : « path » doit être une liste de points [x, y].");
    std::vector<Pt> path;
    path.reserve(v.size());
    for (const json& bend : v) {
        if (!bend.is_array() || bend.size() != 2)
            refuse(c + " : chaque coude du tracé s'écrit [x, y].");
        const double x = gridNumber(bend[0], c);
        const double y = gridNumber(bend[1], c);
        path.push_back({x, y});
    }
    return path;
}

void checkRange(double v, double lo, double hi, const std::string& c) {
    if (v >= lo && v <= hi) return;
    refuse(c + " : la valeur " + g6(v) + " sort de la plage permise, de " + g6(lo) + " à " + g6(hi) +
           ".");
}

void readSwitchPlacement(const json& entry, const std::string& c, Symbol& sym) {
    if (has(entry, "rotation") || has(entry, "mirror"))
        refuse(c + " : un commutateur se place par « orientation » et « common », pas par "
                   "« rotation ».");
    sym.vertical = side(entry, "orientation", c, {"horizontal", "vertical"}, "horizontal") ==
                   "vertical";
    const std::string common = sym.vertical ? side(entry, "common", c, {"left", "right"}, "right")
                                            : side(entry, "common", c, {"above", "below"}, "below");
    sym.commonSide = (common == "left" || common == "above") ? -1 : +1;
    const double pitch = number(entry, "pitch", c, 6.0);
    if (std::floor(pitch) != pitch || pitch < 2.0 || pitch > 40.0)
        refuse(c + " : « pitch », l'écart entre deux contacts, est un entier de 2 à 40.");
    sym.pitch = static_cast<int>(pitch);
    sym.labels = side(entry, "labels", c, {"left", "right", "above", "below"},
                      sym.vertical ? "below" : "right");
    if (has(entry, "refAt")) {
        const json& at = entry["refAt"];
        if (!at.is_array() || at.size() != 2) refuse(c + " : « refAt » s'écrit [x, y].");
        sym.refAtX = gridNumber(at[0], c);
        sym.refAtY = gridNumber(at[1], c);
        sym.hasRefAt = true;
    }
}

void readPartPlacement(const json& entry, const std::string& c, Symbol& sym) {
    for (const char* key : {"orientation", "common", "pitch", "refAt"})
        if (has(entry, key))
            refuse(c + " : « orientation », « common », « pitch » et « refAt » ne concernent "
                       "qu'un commutateur.");
    const double rotation = number(entry, "rotation", c, 0.0);
    if (rotation != 0.0 && rotation != 90.0 && rotation != 180.0 && rotation != 270.0)
        refuse(c + " : « rotation » vaut 0, 90, 180 ou 270.");
    sym.rotation = static_cast<int>(rotation);
    sym.mirror = boolean(entry, "mirror", c, false);
    sym.labels = side(entry, "labels", c, {"split", "above", "below", "left", "right"},
                      (sym.rotation == 0 || sym.rotation == 180) ? "split" : "right");
}

void readSymbols(const json& list, Schematic& s) {
    Drawing& d = s.drawing;
    for (const json& entry : list) {
        const std::string id = text(entry, "component", "Dessin, un symbole", true);
        const std::string c = "Dessin, symbole de " + q(id);
        const int comp = s.findComponent(id);
        if (comp < 0) refuse(c + " : ce composant n'existe pas.");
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

        d.symbolOfComponent[static_cast<std::size_t>(comp)] = static_cast<int>(d.symbols.size());
        d.symbols.push_back(std::move(sym));
    }
}

int switchSlot(const Schematic& s, int component) {
    const int control = s.controlOfComponent[static_cast<std::size_t>(component)];
    return control < 0 ? -1 : s.controls[static_cast<std::size_t>(control)].slot;
}

void readLinks(const json& list, Schematic& s) {
    const std::string c = "Dessin, un tireté";
    for (const json& entry : list) {
        const json& names = member(entry, "switches", c);
        if (!names.is_array() || names.size() != 2 || !names[0].is_string() ||
            !names[1].is_string())
            refuse(c + " : « switches » nomme deux commutateurs.");
        const int first = s.findComponent(names[0].get<std::string>());
        const int second = s.findComponent(names[1].get<std::string>());
        const auto isSwitch = [&](int k) {
            return k >= 0 && s.components[static_cast<std::size_t>(k)].kind == Kind::Switch;
        };
        if (!isSwitch(first) || !isSwitch(second))
            refuse(c + " : « switches » nomme deux commutateurs du schéma.");

        const int slotA = switchSlot(s, first);
        const int slotB = switchSlot(s, second);
        const int linkA = slotA < 0 ? -1 : s.linkOfSwitch(slotA);
        const int linkB = slotB < 0 ? -1 : s.linkOfSwitch(slotB);
        if (linkA < 0 || linkA != linkB || slotA == slotB)
            refuse(c + " : les deux commutateurs doivent appartenir à deux sélecteurs liables.");

        LinkDrawing link;
        link.first = first;
        link.second = second;
        link.path = gridPath(member(entry, "path", c), c);
        s.drawing.links.push_back(std::move(link));
    }
}

void readDrawing(const json& drawing, Schematic& s) {
    if (!drawing.is_object()) refuse("Dessin : « drawing » doit être un objet.");
    Drawing& d = s.drawing;
    d.present = true;
    d.symbolOfComponent.assign(s.components.size(), -1);

    if (has(drawing, "textScale")) {
        d.textScale = number(drawing, "textScale", "Dessin", 1.0);
        checkRange(d.textScale, 0.8, 2.0, "Dessin, taille des textes");
    }

    const json& symbols = member(drawing, "symbols", "Dessin");
    if (!symbols.is_array()) refuse("Dessin : « symbols » doit être une liste.");
    readSymbols(symbols, s);
    for (std::size_t i = 0; i < s.components.size(); ++i)
        if (d.symbolOfComponent[i] < 0)
            refuse("Dessin : le composant " + q(s.components[i].id) + " n'est pas dessiné.");

    if (has(drawing, "links")) {
        const json& links = drawing["links"];
        if (!links.is_array()) refuse("Dessin : « links » doit être une liste.");
        readLinks(links, s);
    }
}

}  // namespace

std::string readDrawingSection(const nlohmann::json& document, Schematic& s) {
    if (!has(document, "drawing")) return {};
    try {
        readDrawing(document["drawing"], s);
    } catch (const DrawingRefusal& refusal) {
        return refusal.what();
    }
    return checkDrawingGeometry(s);
}

}  // namespace qrn
