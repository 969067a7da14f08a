// Every refusal of the description reader, in the order the reader checks them. Each case is a
// small valid description with one fault patched in (a JSON merge patch: objects merge, null
// deletes a member, lists are replaced whole), or a raw text when the fault is in the JSON itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/description_reader.h"

namespace {

using nlohmann::json;

// Five points, one wire, a resistor, two pots and four switches (K3 has five positions, the others
// six), each pot and switch turned by its own control, all in the unnamed section.
const char* const kBase = R"({
  "format": 1,
  "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "a"}, {"id": "b"}],
  "schematic": {"id": "t", "input": "in", "output": "out", "ground": "gnd"},
  "wires": [{"id": "w1", "from": "in", "to": "a"}],
  "components": [
    {"id": "R1", "type": "resistor", "pins": ["in", "out"], "value": 1000},
    {"id": "P1", "type": "pot", "pins": ["in", "a", "gnd"], "value": 10000},
    {"id": "P2", "type": "pot", "pins": ["a", "b", "gnd"], "value": 10000},
    {"id": "K1", "type": "switch", "common": "a", "positions": ["in", "out", "gnd", "b", null, null]},
    {"id": "K2", "type": "switch", "common": "b", "positions": ["in", "out", "gnd", "a", null, null]},
    {"id": "K3", "type": "switch", "common": "a", "positions": ["in", "out", "gnd", "b", null]},
    {"id": "K4", "type": "switch", "common": "out", "positions": ["in", "a", "gnd", "b", null, null]}
  ],
  "controls": [
    {"parameter": "knob1", "elements": ["P1"]},
    {"parameter": "knob2", "elements": ["P2"]},
    {"parameter": "switch1", "elements": ["K1"]},
    {"parameter": "switch2", "elements": ["K2"]},
    {"parameter": "switch3", "elements": ["K3"]},
    {"parameter": "switch4", "elements": ["K4"]}
  ]
})";

// One row of the table: a text to build and the message the reader must answer with. It stays an
// aggregate of plain pointers so that a row can be a braced list, and a row with two values leaves
// raw null and goes through the patch. The pointers refer to string literals, which live as long
// as the program, so copying a row copies no text and leaves nothing to free. A new member belongs
// after raw and needs a default, or the existing rows would have to be rewritten.
struct Case {
    // Must be strict JSON itself, since describe parses it before applying it. It states just the
    // difference: {"schematic": {"gain": 48.5}} keeps the id, input, output and ground of the
    // base, while {"schematic": 3} puts a number where the object stood. A list cannot be patched
    // by element, so a fault in one wire or component means writing the list anew, and the entries
    // left out are gone from the document.
    const char* patch;     // merge patch applied to kBase; ignored when raw is set
    // Compared in full, so spaces, guillemets and accents count, and rewording a message in the
    // reader means changing it here too. Numbers in range messages carry six significant digits:
    // 12345678 is expected as 1.23457e+07 and the upper int limit as 2.14748e+09, while 150000 and
    // 100000 stay in plain digits because their exponent is below six. A row that expects such a
    // message has to spell its numbers that way and not as they stand in the patch.
    const char* expected;  // the one refusal message
    // Needed for faults that a patched document cannot carry. A trailing comma, a comment or a
    // second value after the first would make json::parse throw inside describe, 1e999 overflows a
    // double and is rejected there as well, and the byte 0xff is not valid UTF-8. The rows whose
    // top level is a list or a text use it too and so leave the base out altogether.
    const char* raw = nullptr;
};

// A failing case prints its own fixture.
void PrintTo(const Case& c, std::ostream* os) { *os << (c.raw ? c.raw : c.patch); }

// Builds the text that one row hands to the reader. The JSON library serves here to make the
// input, apart from whatever the reader does with it. A patch with a typing mistake makes the
// parse throw, and the test framework then reports an exception for that row instead of a wrong
// message, which tells a broken row from a broken reader.
std::string describe(const Case& c)
{
    // Tests the pointer and not the characters behind it, so a raw text is used however short it
    // is. The return has to come before the patch is parsed: rows with a raw text put no JSON in
    // their patch, and parsing it would throw before the reader was ever called.
    if (c.raw)
        return c.raw;
    // Parsed anew on each call because merge_patch changes the document in place; a shared one
    // would carry the fault of one row into the next. Rows also count on details of the base. K3
    // has five positions and K1 six, so ganging the two, or linking switch2 with switch3, is
    // enough to get unequal counts. Giving K3 a sixth position would quietly remove those faults.
    json doc = json::parse(kBase);
    // Null deletes just as a member of an object. {"format": null} removes the key, but the null
    // in "positions": ["in", null, "zz"] or in "labelAt": [1, null] sits in a list, is copied with
    // it and reaches the reader. An object laid over something else first replaces it by an empty
    // object, so {"wires": {}} turns the wire list into {}. Over a member that is an object
    // already, {} changes nothing, so {"schematic": {}} would be no fault at all.
    doc.merge_patch(json::parse(c.patch));
    // The text is written afresh, with object keys in byte order, since the library keeps them in
    // a sorted map. The place of a key in the base or the patch is thus lost, and what decides
    // between two faults is the order of the checks. Lists keep their order, on which messages
    // such as « position 3 » and « broche 2 » depend. A key written twice would be folded into one
    // on the way, so a row about that would need a raw text.
    return doc.dump();
}

// A patch may break more than its one thing, and the message tells which fault the reader meets
// first. {"components": [{"id": "R"}]} also drops the P1 and K1 that the base controls name, yet
// the missing type is reported, because components are read before controls. In the row that links
// switch4 to the already linked switch2, the two are not neighbours either, but the double link
// wins. Moving a check in the reader can therefore change the message of rows about something
// else.
const Case kCases[] = {
    // The document.
    {"", "Le fichier n'est pas un JSON valide.", ""},
    {"", "Le fichier n'est pas un JSON valide.", "{\"format\": 1} // comment"},
    {"", "Le fichier n'est pas un JSON valide.", "{\"format\": 1,}"},
    {"", "Le fichier n'est pas un JSON valide.", "{\"format\": 1} {}"},
    {"", "Le fichier n'est pas un JSON valide.", "{\"format\": \"\xff\"}"},
    {"", "Le fichier n'est pas un JSON valide.", "{\"format\": 1e999}"},
    {"", "Le fichier ne contient pas une description de schéma.", "[]"},
    {"", "Le fichier ne contient pas une description de schéma.", "\"text\""},

    // Format.
    {R"({"format": null})", "Description : la clé « format » manque."},
    {R"({"format": "1"})", "Description : « format » doit être un nombre."},
    {R"({"format": true})", "Description : « format » doit être un nombre."},
    {R"({"format": 0})", "Description : le numéro de format est invalide."},
    {R"({"format": -3})", "Description : le numéro de format est invalide."},
    {R"({"format": 1.5})", "Description : le numéro de format est invalide."},
    {R"({"format": 2})",
     "Description : ce schéma utilise le format 2, plus récent que celui que lit cette version du plug-in, 1."},
    // Too large for an int: refused rather than truncated into undefined behaviour.
    {R"({"format": 1e12})", "Description : le numéro de format est invalide."},

    // Points.
    {R"({"points": null})", "Description : la clé « points » manque."},
    {R"({"points": []})", "Description : « points » doit être une liste non vide."},
    {R"({"points": {"id": "a"}})", "Description : « points » doit être une liste non vide."},
    {R"({"points": [{"x": 1, "y": 1}]})", "Un point : la clé « id » manque."},
    {R"({"points": [7]})", "Un point : la clé « id » manque."},
    {R"({"points": [{"id": 7}]})", "Un point : « id » doit être un texte."},
    {R"({"points": [{"id": ""}]})", "Un point a un identifiant vide."},
    {R"({"points": [{"id": "a"}, {"id": "a"}]})", "Point « a » : identifiant en double."},
    {R"({"points": [{"id": "a", "x": 1}]})", "Point « a » : « x » et « y » vont ensemble."},
    {R"({"points": [{"id": "a", "x": 3.5, "y": 0}]})",
     "Point « a » : une coordonnée est un nombre entier de pas de la grille, de \u221210000 à 10000."},
    {R"({"points": [{"id": "a", "x": 0, "y": 10001}]})",
     "Point « a » : une coordonnée est un nombre entier de pas de la grille, de \u221210000 à 10000."},
    {R"({"points": [{"id": "a", "x": "1", "y": 0}]})", "Point « a » : une coordonnée doit être un nombre."},
    {R"({"points": [{"id": "a", "node": 5}]})", "Point « a » : « node » doit être un texte."},
    {R"({"points": [{"id": "a", "nodeSide": "NE"}]})", "Point « a » : « nodeSide » vaut n, ne, e, se, s, sw, w, nw."},
    {R"({"points": [{"id": "a", "ground": 1}]})", "Point « a » : « ground » doit valoir true ou false."},
    {R"({"points": [{"id": "a", "terminal": "x"}]})", "Point « a » : « terminal » vaut w, e, n, s."},

    // Circuit header.
    {R"({"schematic": null})", "Description : la clé « schematic » manque."},
    {R"({"schematic": 3})", "Schéma : la clé « id » manque."},
    {R"({"schematic": {"id": null}})", "Schéma : la clé « id » manque."},
    {R"({"schematic": {"name": {}}})", "Schéma : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"schematic": {"name": 5}})", "Schéma : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"schematic": {"name": {"en": "x", "fr": 1}}})", "Schéma : chaque traduction doit être un texte."},
    {R"({"schematic": {"name": {"français": "x"}}})", "Schéma : « français » n'est pas un code de langue."},
    {R"({"schematic": {"name": {"": "x"}}})", "Schéma : «  » n'est pas un code de langue."},
    {R"({"schematic": {"version": 2}})", "Schéma : « version » doit être un texte."},
    {R"({"schematic": {"description": []}})",
     "Schéma : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"schematic": {"gain": "3"}})", "Schéma : « gain » doit être un nombre."},
    {R"({"schematic": {"gain": 48.5}})", "Schéma : « gain » se règle de \u221224 à +48 dB."},
    {R"({"schematic": {"gain": -24.5}})", "Schéma : « gain » se règle de \u221224 à +48 dB."},
    {R"({"schematic": {"notes": 5}})", "Schéma : « notes » doit être un texte ou une liste de textes."},
    {R"({"schematic": {"notes": ["a", 3]}})", "Schéma : chaque note de « notes » doit être un texte."},
    {R"({"schematic": {"notes": ["a", {}]}})",
     "Schéma, notes : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"schematic": {"input": null}})", "Schéma : la clé « input » manque."},
    {R"({"schematic": {"input": 3}})", "Schéma, entrée : un point doit être désigné par son identifiant."},
    {R"({"schematic": {"output": "zz"}})", "Schéma, sortie : le point « zz » n'existe pas."},
    {R"({"schematic": {"ground": null}})", "Schéma : la clé « ground » manque."},
    {R"({"schematic": {"ground": "IN"}})", "Schéma, masse : le point « IN » n'existe pas."},
    {R"({"schematic": {"ground": "in"}})", "Schéma : l'entrée ne peut pas être le point de masse."},

    // Wires.
    {R"({"wires": {}})", "Description : « wires » doit être une liste."},
    {R"({"wires": [{"from": "in", "to": "a"}]})", "Un fil : la clé « id » manque."},
    {R"({"wires": [{"id": "", "from": "in", "to": "a"}]})", "Fil «  » : identifiant vide ou en double."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a"}, {"id": "w", "from": "in", "to": "b"}]})",
     "Fil « w » : identifiant vide ou en double."},
    {R"({"wires": [{"id": "w", "to": "a"}]})", "Fil « w » : la clé « from » manque."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "zz"}]})", "Fil « w » : le point « zz » n'existe pas."},
    {R"({"wires": [{"id": "w", "from": "a", "to": "a"}]})", "Fil « w » : un fil doit relier deux points différents."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "openable": "yes"}]})",
     "Fil « w » : « openable » doit valoir true ou false."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "openable": true, "initial": "Open"}]})",
     "Fil « w » : « initial » vaut « closed » ou « open »."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "initial": "open"}]})",
     "Fil « w » : un fil ouvert à l'origine doit être ouvrable."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "label": {"fr": ["x"]}}]})",
     "Fil « w » : chaque traduction doit être un texte."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "path": {"x": 1}}]})",
     "Fil « w » : « path » doit être une liste de points [x, y]."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "path": [[1, 2], [1, 2, 3]]}]})",
     "Fil « w » : chaque coude du tracé s'écrit [x, y]."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "path": [[1, -0.5]]}]})",
     "Fil « w » : une coordonnée est un nombre entier de pas de la grille, de \u221210000 à 10000."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "labelAt": [1]}]})", "Fil « w » : « labelAt » s'écrit [x, y]."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "labelAt": [1, null]}]})",
     "Fil « w » : une coordonnée doit être un nombre."},
    {R"({"wires": [{"id": "w", "from": "in", "to": "a", "labelAt": [1, 2], "labelAlign": "center"}]})",
     "Fil « w » : « labelAlign » vaut left, centre, right."},

    // Components.
    {R"({"components": null})", "Description : la clé « components » manque."},
    {R"({"components": []})", "Description : « components » doit être une liste non vide."},
    {R"({"components": [{"type": "resistor"}]})", "Un composant : la clé « id » manque."},
    {R"({"components": [{"id": "w1", "type": "resistor", "pins": ["in", "out"], "value": 1}]})",
     "Composant « w1 » : identifiant vide ou en double."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", "out"], "value": 1}, {"id": "R"}]})",
     "Composant « R » : identifiant vide ou en double."},
    {R"({"components": [{"id": "R", "ref": 5}]})", "Composant « R » : « ref » doit être un texte."},
    {R"({"components": [{"id": "R", "description": {"fr": true}}]})",
     "Composant « R » : chaque traduction doit être un texte."},
    {R"({"components": [{"id": "R", "editable": "no"}]})", "Composant « R » : « editable » doit valoir true ou false."},
    {R"({"components": [{"id": "R"}]})", "Composant « R » : la clé « type » manque."},
    {R"({"components": [{"id": "R", "type": "Resistor"}]})",
     "Composant « R » : type inconnu « Resistor » ; types permis : resistor, capacitor, inductor, pot, switch."},
    {R"({"components": [{"id": "K", "type": "switch", "positions": ["in"]}]})",
     "Composant « K » : la clé « common » manque."},
    {R"({"components": [{"id": "K", "type": "switch", "common": "zz"}]})",
     "Composant « K », commun : le point « zz » n'existe pas."},
    {R"({"components": [{"id": "K", "type": "switch", "common": "a"}]})",
     "Composant « K » : la clé « positions » manque."},
    {R"({"components": [{"id": "K", "type": "switch", "common": "a", "positions": []}]})",
     "Composant « K » : un commutateur a de 1 à 12 positions."},
    {R"({"components": [{"id": "K", "type": "switch", "common": "a",
                         "positions": ["in", "in", "in", "in", "in", "in", "in", "in", "in", "in", "in", "in", "in"]}]})",
     "Composant « K » : un commutateur a de 1 à 12 positions."},
    {R"({"components": [{"id": "K", "type": "switch", "common": "a", "positions": ["in", null, "zz"]}]})",
     "Composant « K », position 3 : le point « zz » n'existe pas."},
    {R"({"components": [{"id": "K", "type": "switch", "common": "a", "positions": ["in", "a"]}]})",
     "Composant « K », position 2 : le contact ne peut pas être le commun lui-même."},
    {R"({"components": [{"id": "P", "type": "pot", "pins": ["in", "a"], "value": 1000}]})",
     "Composant « P » : 3 broches attendues."},
    {R"({"components": [{"id": "R", "type": "resistor", "value": 1000}]})",
     "Composant « R » : la clé « pins » manque."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": "in", "value": 1000}]})",
     "Composant « R » : 2 broches attendues."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", 4], "value": 1000}]})",
     "Composant « R », broche 2 : un point doit être désigné par son identifiant."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", "out"]}]})",
     "Composant « R » : la clé « value » manque."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", "out"], "value": "1k"}]})",
     "Composant « R » : « value » doit être un nombre."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", "out"], "value": 0.5}]})",
     "Composant « R » : la valeur 0.5 \u03A9 sort de la plage permise, de 1 à 1e+07 \u03A9."},
    {R"({"components": [{"id": "C1", "type": "capacitor", "pins": ["in", "out"], "value": 0.01}]})",
     "Composant « C1 » : la valeur 0.01 F sort de la plage permise, de 1e-12 à 0.001 F."},
    {R"({"components": [{"id": "L1", "type": "inductor", "pins": ["in", "out"], "value": 12.5}]})",
     "Composant « L1 » : la valeur 12.5 H sort de la plage permise, de 1e-06 à 10 H."},
    {R"({"components": [{"id": "P", "type": "pot", "pins": ["in", "a", "b"], "value": 12345678}]})",
     "Composant « P » : la valeur 1.23457e+07 \u03A9 sort de la plage permise, de 1 à 1e+07 \u03A9."},
    {R"({"components": [{"id": "L1", "type": "inductor", "pins": ["in", "out"], "value": 1, "dcr": 150000}]})",
     "Composant « L1 », résistance de fil : la valeur 150000 \u03A9 sort de la plage permise, de 0 à 100000 \u03A9."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", "out"], "value": 10, "dcr": 0}]})",
     "Composant « R » : seule une self a une résistance de fil."},
    {R"({"components": [{"id": "P", "type": "pot", "pins": ["in", "a", "b"], "value": 1000, "taper": "log"}]})",
     "Composant « P » : loi inconnue « log » ; lois permises : lin, log10A, revlog10A."},
    {R"({"components": [{"id": "R", "type": "resistor", "pins": ["in", "out"], "value": 10, "taper": "lin"}]})",
     "Composant « R » : seul un potentiomètre a une loi."},

    // Controls.
    {R"({"controls": null})", "Description : la clé « controls » manque."},
    {R"({"controls": {}})", "Description : « controls » doit être une liste."},
    {R"({"controls": [{"elements": ["P1"]}]})", "Une commande : la clé « parameter » manque."},
    {R"({"controls": [{"parameter": "knob7"}]})",
     "Commande « knob7 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "Knob1"}]})",
     "Commande « Knob1 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "knob"}]})",
     "Commande « knob » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "knob001"}]})",
     "Commande « knob001 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "knob1a"}]})",
     "Commande « knob1a » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "knob00"}]})",
     "Commande « knob00 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "switch6"}]})",
     "Commande « switch6 » : emplacement inconnu ; emplacements permis : knob1 à knob6, switch1 à switch5."},
    {R"({"controls": [{"parameter": "knob3", "elements": ["P1"]}, {"parameter": "knob03"}]})",
     "Commande « knob03 » : emplacement déjà utilisé."},
    {R"({"controls": [{"parameter": "knob3", "elements": ["P1"]}, {"parameter": "knob3"}]})",
     "Commande « knob3 » : emplacement déjà utilisé."},
    {R"({"controls": [{"parameter": "knob1", "label": {"en": "Bass", "de": 1}}]})",
     "Commande « knob1 » : chaque traduction doit être un texte."},
    {R"({"controls": [{"parameter": "knob1", "section": 2}]})",
     "Commande « knob1 » : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"controls": [{"parameter": "switch1", "role": "level"}]})",
     "Commande « switch1 » : seul un bouton a un rôle (« level », « width », « frequency »)."},
    {R"({"controls": [{"parameter": "knob1", "role": "Level"}]})",
     "Commande « knob1 » : rôle inconnu « Level » ; rôles permis : « level », « width », « frequency »."},
    {R"({"controls": [{"parameter": "knob1", "role": 2}]})", "Commande « knob1 » : « role » doit être un texte."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"], "section": "A"},
                      {"parameter": "knob2", "elements": ["P2"], "section": "B"},
                      {"parameter": "switch1", "elements": ["K1"], "section": "C"},
                      {"parameter": "switch2", "elements": ["K2"]},
                      {"parameter": "switch3", "elements": ["K3"], "section": "A"},
                      {"parameter": "switch4", "section": "E"}]})",
     "Commande « switch4 » : plus de 4 sections ; c'est la capacité du format."},
    {R"({"controls": [{"parameter": "knob1", "order": "1"}]})", "Commande « knob1 » : « order » doit être un nombre."},
    // Too large for an int: refused rather than truncated into undefined behaviour.
    {R"({"controls": [{"parameter": "knob1", "order": 1e10}]})",
     "Commande « knob1 » : la valeur 1e+10 sort de la plage permise, de -2.14748e+09 à 2.14748e+09."},
    {R"({"controls": [{"parameter": "knob1", "scale": "0 10"}]})",
     "Commande « knob1 » : « scale » doit être une liste de textes."},
    {R"({"controls": [{"parameter": "knob1", "scale": ["0", 10]}]})",
     "Commande « knob1 » : « scale » doit être une liste de textes."},
    {R"({"controls": [{"parameter": "knob1", "scale": [{}]}]})",
     "Commande « knob1 », scale : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"controls": [{"parameter": "knob1"}]})", "Commande « knob1 » : la clé « elements » manque."},
    {R"({"controls": [{"parameter": "knob1", "elements": []}]})",
     "Commande « knob1 » : « elements » doit nommer au moins un composant."},
    {R"({"controls": [{"parameter": "knob1", "elements": "P1"}]})",
     "Commande « knob1 » : « elements » doit nommer au moins un composant."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1", 3]}]})",
     "Commande « knob1 » : un élément nommé n'existe pas."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["p1"]}]})",
     "Commande « knob1 » : un élément nommé n'existe pas."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["K1"]}]})",
     "Commande « knob1 » : « K1 » n'est pas un potentiomètre."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["P1"]}]})",
     "Commande « switch1 » : « P1 » n'est pas un commutateur."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"]}, {"parameter": "knob2", "elements": ["P2", "P1"]}]})",
     "Commande « knob2 » : « P1 » est déjà tourné par une autre commande."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1", "P1"]}]})",
     "Commande « knob1 » : « P1 » est déjà tourné par une autre commande."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1", "K3"]}]})",
     "Commande « switch1 » : des commutateurs liés doivent avoir le même nombre de positions."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "default": 0}]})",
     "Commande « switch1 » : la position par défaut doit être un numéro de 1 à 6."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "default": 2.5}]})",
     "Commande « switch1 » : la position par défaut doit être un numéro de 1 à 6."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "default": 7}]})",
     "Commande « switch1 » : la position par défaut doit être un numéro de 1 à 6."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"], "default": 1.2}]})",
     "Commande « knob1 », position par défaut : la valeur 1.2 sort de la plage permise, de 0 à 1."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"], "default": false}]})",
     "Commande « knob1 » : « default » doit être un nombre."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"], "neutral": -0.1}]})",
     "Commande « knob1 », position neutre : la valeur -0.1 sort de la plage permise, de 0 à 1."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "neutral": 0}]})",
     "Commande « switch1 » : seul un bouton a une position neutre."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"], "frequency": {"method": "peak"}}]})",
     "Commande « knob1 » : seul un sélecteur affiche une fréquence."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": 5}]})",
     "Commande « switch1 », fréquence : la clé « method » manque."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "Peak"}}]})",
     "Commande « switch1 » : définition de fréquence inconnue « Peak »."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "peak", "reference": 100}}]})",
     "Commande « switch1 » : « reference » ne s'emploie qu'avec half-effect et minus-3dB."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "half-effect", "reference": 0.5}}]})",
     "Commande « switch1 », fréquence de référence : la valeur 0.5 Hz sort de la plage permise, de 1 à 1e+06 Hz."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "minus-3dB", "reference": "1k"}}]})",
     "Commande « switch1 », fréquence : « reference » doit être un nombre."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "dip", "settings": [1]}}]})",
     "Commande « switch1 » : « settings » doit associer un potentiomètre à une rotation."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "dip", "settings": {"R1": 1}}}]})",
     "Commande « switch1 » : « settings » nomme « R1 », qui n'est pas un potentiomètre."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "dip", "settings": {"P1": 1.5}}}]})",
     "Commande « switch1 » : une rotation va de 0 à 1."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "dip", "settings": {"P1": "0"}}}]})",
     "Commande « switch1 » : une rotation va de 0 à 1."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "geometric-mean"}}]})",
     "Commande « switch1 », fréquence : la clé « of » manque."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "geometric-mean", "of": []}}]})",
     "Commande « switch1 » : « of » doit contenir au moins une mesure."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "geometric-mean",
                       "of": [{"method": "peak"}, {"method": "geometric-mean", "of": [{"method": "dip"}]}]}}]})",
     "Commande « switch1 » : une moyenne géométrique ne peut pas en contenir une autre."},
    {R"({"controls": [{"parameter": "switch1", "elements": ["K1"], "frequency": {"method": "geometric-mean",
                       "of": [{"method": "dip", "reference": 50}]}}]})",
     "Commande « switch1 » : « reference » ne s'emploie qu'avec half-effect et minus-3dB."},

    // Dossier graphs.
    {R"({"dossier": {}})", "Description : « dossier » doit être une liste de graphes."},
    {R"({"dossier": [{}]})", "Un graphe du dossier : la clé « title » manque."},
    {R"({"dossier": [{"title": {}}]})",
     "Un graphe du dossier : un texte, ou ses traductions { \"fr\": \u2026, \"en\": \u2026 }."},
    {R"({"dossier": [{"title": "G"}]})", "Le graphe du dossier « G » : la clé « series » manque."},
    {R"({"dossier": [{"title": "G", "series": []}]})",
     "Le graphe du dossier « G » : « series » doit contenir au moins une série."},
    {R"({"dossier": [{"title": "G", "series": [{"sweep": "knob1"}]}]})",
     "Le graphe du dossier « G » : la clé « label » manque."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": [], "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : « set » doit associer une commande à une valeur."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": {"knob9": 0}, "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : la commande « knob9 » n'existe pas."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": {"knob2": "0"}, "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : la valeur de « knob2 » doit être un nombre."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": {"switch1": 2.5}, "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : « switch1 » se règle par sa position, de 1 à 6."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": {"switch3": 6}, "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : « switch3 » se règle par sa position, de 1 à 5."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": {"knob2": 1.01}, "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : un bouton se règle de 0 à 1."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S"}]}]})",
     "Le graphe du dossier « G », série « S » : la clé « sweep » manque."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "sweep": "knob9"}]}]})",
     "Le graphe du dossier « G », série « S » : la commande « knob9 » n'existe pas."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "sweep": "switch1", "steps": [0, 1]}]}]})",
     "Le graphe du dossier « G », série « S » : un sélecteur se parcourt sur toutes ses positions actives, sans « steps »."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "sweep": "knob1", "steps": [0.5]}]}]})",
     "Le graphe du dossier « G », série « S » : « steps » doit contenir au moins deux rotations."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "sweep": "knob1", "steps": [0, 1.5]}]}]})",
     "Le graphe du dossier « G », série « S » : une rotation va de 0 à 1."},
    {R"({"dossier": [{"title": "G", "series": [{"label": "S", "set": {"knob1": 0.5}, "sweep": "knob1"}]}]})",
     "Le graphe du dossier « G », série « S » : la commande parcourue ne peut pas être aussi fixée."},

    // Links.
    {R"({"links": {}})", "Description : « links » doit être une liste."},
    {R"({"links": [{}]})", "Un lien : la clé « switches » manque."},
    {R"({"links": [{"switches": ["switch1"]}]})", "Un lien : « switches » nomme deux sélecteurs."},
    {R"({"links": [{"switches": ["switch1", 2]}]})", "Un lien : « switches » nomme deux sélecteurs."},
    {R"({"links": [{"switches": ["switch1", "knob1"]}]})", "Lien : « knob1 » n'est pas un sélecteur du schéma."},
    {R"({"links": [{"switches": ["switch5", "switch1"]}]})", "Lien : « switch5 » n'est pas un sélecteur du schéma."},
    {R"({"links": [{"switches": ["switch1", "switch1"]}]})", "Lien : un sélecteur ne peut pas être lié à lui-même."},
    {R"({"links": [{"switches": ["switch2", "switch3"]}]})",
     "Lien : « switch2 » et « switch3 » doivent avoir le même nombre de positions."},
    {R"({"links": [{"switches": ["switch1", "switch2"]}, {"switches": ["switch4", "switch2"]}]})",
     "Lien : un sélecteur ne peut appartenir qu'à un seul lien."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"]}, {"parameter": "knob2", "elements": ["P2"]},
                      {"parameter": "switch1", "elements": ["K1"], "section": "A"},
                      {"parameter": "switch2", "elements": ["K2"], "section": "B"},
                      {"parameter": "switch3", "elements": ["K3"]}, {"parameter": "switch4", "elements": ["K4"]}],
         "links": [{"switches": ["switch1", "switch2"]}]})",
     "Lien : « switch1 » et « switch2 » doivent se suivre dans une même section."},
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"]}, {"parameter": "knob2", "elements": ["P2"]},
                      {"parameter": "switch1", "elements": ["K1"], "order": 1},
                      {"parameter": "switch3", "elements": ["K3"], "order": 2},
                      {"parameter": "switch4", "elements": ["K4"], "order": 3}, {"parameter": "switch2", "elements": ["K2"], "order": 1}],
         "links": [{"switches": ["switch1", "switch4"]}]})",
     "Lien : « switch1 » et « switch4 » doivent se suivre dans une même section."},
    {R"({"links": [{"switches": ["switch1", "switch2"], "initial": "Linked"}]})",
     "Lien : « initial » vaut « linked » ou « unlinked »."},
    {R"({"links": [{"switches": ["switch1", "switch2"], "initial": true}]})", "Lien : « initial » doit être un texte."},

    // Final cross-checks.
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"]}, {"parameter": "switch1", "elements": ["K1"]},
                      {"parameter": "switch2", "elements": ["K2"]}, {"parameter": "switch3", "elements": ["K3"]},
                      {"parameter": "switch4", "elements": ["K4"]}]})",
     "Composant « P2 » : aucune commande ne le tourne."},
    // The untouched pot is only found after the links, so the link fault wins.
    {R"({"controls": [{"parameter": "knob1", "elements": ["P1"]}, {"parameter": "switch1", "elements": ["K1"]},
                      {"parameter": "switch2", "elements": ["K2"]}],
         "links": [{"switches": ["switch1", "switch1"]}]})",
     "Lien : un sélecteur ne peut pas être lié à lui-même."},
    {R"({"points": [{"id": "in", "ground": true}, {"id": "out"}, {"id": "gnd"}, {"id": "a"}, {"id": "b"}]})",
     "Schéma : l'entrée ne peut pas porter le symbole de masse."},
};

// Holds no state; deriving from TestWithParam gives the test body GetParam and lets the table
// supply the rows. The framework builds a new object for each row, so nothing carries over, and a
// row that fails does not keep the later ones from running. The class name ties the test body to
// the instantiation below, so renaming it means changing both.
class ReaderRefusal : public testing::TestWithParam<Case> {};

// Runs once for each row and looks at the three parts of a refusal together: the flag, the message
// and the schematic. They are expectations and not assertions, so a row whose message is wrong
// still shows whether the schematic came back empty. That helps to tell a reworded message from a
// reader that accepted the text.
TEST_P(ReaderRefusal, RefusesWithItsOneMessageAndTheEmptyDescription)
{
    // Kept in a variable because the failure messages need it after the call. PrintTo shows just
    // the patch, which is short but leaves out the base; this is the whole document after merging,
    // the very text the reader was given. With both in the output, a patch that did not do what it
    // was meant to can be seen without running the merge by hand.
    const std::string text = describe(GetParam());
    // One reading serves the three checks, so they describe the same result. The rows with broken
    // JSON also make this call the test that a parsing error ends as a message: an exception that
    // left loadSchematic would fail the row here, before the expectations are reached.
    const qrn::LoadResult r = qrn::loadSchematic(text);
    // Fails when a limit has been widened. Many rows lie a little beyond a border whose inner side
    // is read in reader_description_test.cpp: a gain of 48.5 here against 48 there, a coordinate
    // of 10001 against 10000, a capacitor of 0.01 against 0.001. Moving a limit in the reader
    // means moving the values on both sides.
    EXPECT_FALSE(r.ok) << text;
    // The flag alone would let a row pass for the wrong reason, for instance when a misspelt point
    // id stops the reader before the fault the row is about. Equality, rather than a search for a
    // part of the text, also rules out a second message added behind the first.
    EXPECT_EQ(r.error, GetParam().expected) << text;
    // The late rows give this its weight. When P2 is found to have no control, the points, wires,
    // components, controls and links have already been gone through, and still nothing of them may
    // show in the result. Comparing with a newly built Schematic also covers members added later,
    // provided that its equality takes them in.
    EXPECT_EQ(r.schematic, qrn::Schematic{}) << "a refused reading must leave the empty description";
}

// Makes one test per row, numbered from 0 by its place in the table, so the first is
// InCheckOrder/ReaderRefusal.RefusesWithItsOneMessageAndTheEmptyDescription/0. A row inserted in
// the middle shifts the numbers after it, and a test filter that names a number then picks another
// row; the printed patch is the steadier way to recognise one. ValuesIn takes the length from the
// array itself, so adding a row needs no change here.
INSTANTIATE_TEST_SUITE_P(InCheckOrder, ReaderRefusal, testing::ValuesIn(kCases));

// The ground on which the patched rows stand. Were the base itself at fault, rows about later
// checks would report that fault instead of their own, and a row that happened to expect the same
// message would pass without its patch doing anything. When many refusals fail at once, this is
// the test to look at first.
TEST(ReaderBase, TheUnpatchedBaseReads)
{
    // The base goes in as it is written, not through describe, so neither the merge nor the
    // rewriting of the text can hide a fault in it. A row starts from this same literal, which
    // makes the patch the one difference between a reading that succeeds and one that is refused.
    const qrn::LoadResult r = qrn::loadSchematic(kBase);
    // Prints the refusal, which names the entry at fault, and then stops, since the check of the
    // message below would just repeat it.
    ASSERT_TRUE(r.ok) << r.error;
    // The other half of the agreement that the refusals test: a reading that succeeds leaves no
    // message behind, not even a remark.
    EXPECT_EQ(r.error, "");
}

}  // namespace
