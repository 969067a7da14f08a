/*
 * Holds the French wording of a printable technical dossier for a passive network (headings, parts
 * list, switch and curve captions, assembly notes, units) in one table, looked up by key. The
 * texts are templates: %1 and %2 stand where the user of the table puts in values such as a name,
 * a page number or a level.
 */
#include "texts/dossier_texts.h"

namespace qrn {

// Hands out a reference to the one shared table, not a copy. As the map is const, look a key up
// with find or at: operator[] does not compile on it, and at throws for a key that is not there.
const std::map<std::string, std::string>& dossierFrenchText()
{
    // Keep the %1 and %2 marks when rewording, though their order in the sentence may change. A
    // plain percent sign is written with a space before it and no digit after it, as in "100 %",
    // which keeps it distinct from a mark. Neighbouring string pieces join with nothing between
    // them, so each piece must carry its own space at the break; \n starts a new paragraph in the
    // notes. If a key is entered twice, the map keeps just one of the entries.
    static const std::map<std::string, std::string> table{
        {"dossier.document", "Dossier technique"},
        {"dossier.footer", "%1, révision %2"},
        {"dossier.produced", "produit par %1"},
        {"dossier.page", "page %1 / %2"},
        {"dossier.sourceLoad", "Source et charge prévues"},
        {"dossier.source", "Source"},
        {"dossier.load", "charge"},
        {"dossier.loadInfinite", "aucune (infinie)"},
        {"dossier.schematicPage", "Schéma"},
        {"dossier.input", "ENTRÉE"},
        {"dossier.output", "SORTIE"},
        {"dossier.parts", "Liste des composants"},
        {"dossier.parts.refs", "Repères"},
        {"dossier.parts.qty", "Qté"},
        {"dossier.parts.value", "Valeur"},
        {"dossier.parts.series", "Série"},
        {"dossier.parts.outOfSeries", "hors série"},
        {"dossier.parts.usual", "usuelle"},
        {"dossier.parts.free", "libre"},
        {"dossier.parts.total", "%1 composants"},
        {"dossier.kind.resistor", "Résistances"},
        {"dossier.kind.pot", "Potentiomètres"},
        {"dossier.kind.capacitor", "Condensateurs"},
        {"dossier.kind.inductor", "Selfs"},
        {"dossier.dcr", "résistance interne %1"},
        {"dossier.switches", "Les sélecteurs"},
        {"dossier.switches.position", "Position"},
        {"dossier.switches.parts", "Composants"},
        {"dossier.switches.freq", "Fréquence"},
        {"dossier.switches.fixed", "%1 : une seule position, %2 monté à demeure"},
        {"dossier.curves.fixed", "%1 fixe (%2)"},
        {"dossier.curves", "Courbes de réponse"},
        {"dossier.curves.caption",
         "Chaque bouton de niveau est balayé à 0, 25, 50, 75 et 100 %, les autres boutons au neutre, "
         "les sélecteurs à leur position en service ; un bouton de largeur ou de fréquence, à son "
         "minimum puis à son maximum. Réponse du réseau seul, avec la source et la charge prévues ; "
         "l'échelle est centrée sur %1 dB, la perte d'insertion compensée par le gain du plug-in."},
        {"dossier.curves.atMin", "%1 au minimum"},
        {"dossier.curves.range", "%1 à %2"},
        {"dossier.curves.atMax", "%1 au maximum"},
        {"dossier.curves.switchesAt", "Sélecteurs : %1"},
        {"dossier.curves.position", "%1 en position %2 (%3)"},
        {"dossier.settings", "Réglages mémorisés"},
        {"dossier.settings.caption", "La courbe de chaque réglage, et la position de ses commandes (0 à 100 %)."},
        {"dossier.settings.name", "Réglage"},
        {"dossier.notes", "Notes de montage"},
        {"dossier.notes.general",
         "Le réseau est entièrement passif : il ne demande aucune alimentation et ne fait "
         "qu'atténuer. Au neutre, il perd environ %1 dB à 1 kHz ; un étage de gain placé après lui "
         "doit rattraper cette perte d'insertion.\n"
         "Ne jamais brancher le réseau sur une entrée ou une sortie alimentée en 48 V (alimentation "
         "fantôme) : couper l'alimentation fantôme avant tout branchement. Une tension continue sur "
         "le réseau peut endommager les potentiomètres et produire des claquements violents.\n"
         "Les condensateurs sont non polarisés, de préférence à film ; une tolérance de 5 % ou mieux "
         "pour les condensateurs et de 1 % pour les résistances garde la réponse proche des courbes "
         "de ce dossier.\n"
         "Les courbes sont calculées avec la source et la charge prévues ; une autre impédance de "
         "source ou de charge les déplace. Le réseau doit être attaqué par une source basse "
         "impédance et chargé par une entrée haute impédance.\n"
         "Une valeur marquée « hors série » ne se trouve pas dans la série indiquée : l'obtenir par "
         "association de deux composants, ou revenir à la valeur de série la plus proche dans le "
         "plug-in."},
        {"dossier.notes.schematic", "Notes du schéma"},
        {"dossier.unit.hz", "Hz"},
        {"dossier.unit.khz", "kHz"},
        {"dossier.unit.db", "dB"},
    };
    // The table lives until the program's static objects are destroyed, so references to its texts
    // may be kept after the call, but not used from destructors that run later than that.
    return table;
}

}  // namespace qrn
