/*
 * Checks that localizedSchematic returns a copy whose texts are in the requested language while
 * the circuit stays equal to the source. The tests start from treble(), which parses the JSON
 * above through loadSchematic, so expected texts can be read off that literal. French is the base
 * language: its texts land in the plain fields, while the translations map holds texts by language
 * under key paths such as control|0|label. The copy keeps that map, which lets it be localized
 * again. schematicLanguages lists the codes found there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/description_reader.h"
#include "core/translation.h"

namespace qrn {
namespace {

// A treble control with its texts in French and English, some also in German, and a few plain
// texts that have no translation.
const char* kTreble = R"json({
  "format": 1,
  "points": [{"id": "in"}, {"id": "out"}, {"id": "gnd"}, {"id": "mid"}],
  "schematic": {
    "id": "treble",
    "name": {"fr": "Aigus", "en": "Treble", "de": "Höhen"},
    "description": "Étage passif",
    "notes": [{"fr": "Note un", "en": "Note one"}, "Note deux"],
    "input": "in", "output": "out", "ground": "gnd"
  },
  "wires": [
    {"id": "W1", "from": "mid", "to": "out", "label": {"fr": "pont", "en": "bridge"}},
    {"id": "W2", "from": "in", "to": "mid"}
  ],
  "components": [
    {"id": "C1", "type": "capacitor", "pins": ["in", "mid"], "value": 1e-8,
     "description": {"fr": "condensateur", "en": "capacitor"}},
    {"id": "P1", "type": "pot", "pins": ["mid", "out", "gnd"], "value": 100000},
    {"id": "P2", "type": "pot", "pins": ["mid", "out", "gnd"], "value": 100000}
  ],
  "controls": [
    {"parameter": "knob1", "elements": ["P1"],
     "label": {"fr": "Niveau", "en": "Level", "de": "Pegel"},
     "section": {"fr": "Aigus", "en": "Treble"},
     "hostName": {"fr": "Niveau aigus", "en": "Treble level"},
     "scale": ["0", {"fr": "max", "en": "full"}]},
    {"parameter": "knob2", "elements": ["P2"], "label": "Pente",
     "section": {"fr": "Aigus", "en": "Highs"}}
  ],
  "dossier": [
    {"title": {"fr": "Réponse", "en": "Response"},
     "series": [{"label": {"fr": "niveau", "en": "level"}, "sweep": "knob1"}]}
  ]
})json";

// A failed load is reported with EXPECT because gtest's ASSERT macros need a function returning
// void; the caller then goes on with whatever schematic the reader left.
Schematic treble()
{
    const LoadResult read = loadSchematic(kTreble);
    EXPECT_TRUE(read.ok) << read.error;
    return read.schematic;
}

TEST(LocalizedCopy, ReplacesEveryTranslatedTextAndNothingElse)
{
    const Schematic fr = treble();
    // Everything below compares against French as the base, so a different base stops the test
    // here.
    ASSERT_EQ(fr.name, "Aigus");
    const Schematic en = localizedSchematic(fr, "en");

    EXPECT_EQ(en.name, "Treble");
    EXPECT_EQ(en.description, "Étage passif");
    EXPECT_EQ(en.notes, (std::vector<std::string>{"Note one", "Note deux"}));
    EXPECT_EQ(en.wires[0].label, "bridge");
    // W2 has no label in the JSON, so the reader's fallback, the wire's id, must survive
    // localizing.
    EXPECT_EQ(en.wires[1].label, "W2");
    EXPECT_EQ(en.components[0].description, "capacitor");
    EXPECT_EQ(en.controls[0].label, "Level");
    EXPECT_EQ(en.controls[0].hostName, "Treble level");
    EXPECT_EQ(en.controls[0].scale, (std::vector<std::string>{"0", "full"}));
    EXPECT_EQ(en.controls[1].label, "Pente");
    EXPECT_EQ(en.dossier[0].title, "Response");
    EXPECT_EQ(en.dossier[0].series[0].label, "level");

    // Sections follow the first control that names them; the second keeps its own text.
    EXPECT_EQ(en.controls[0].section, "Treble");
    // Both controls share the French section Aigus, so the schematic has one section. Their
    // English texts differ, and the list takes Treble from control 0 while control 1 still says
    // Highs.
    EXPECT_EQ(en.controls[1].section, "Highs");
    EXPECT_EQ(en.sections, (std::vector<std::string>{"Treble"}));

    // The circuit itself is the same: only the texts differ.
    std::vector<Component> components = en.components;
    // The description is the one component text that changed. Putting the French back lets the
    // whole vector be compared, pins and values included.
    components[0].description = fr.components[0].description;
    EXPECT_EQ(components, fr.components);
    EXPECT_EQ(en.points, fr.points);
    EXPECT_EQ(en.translations, fr.translations);
    EXPECT_EQ(en.controlOfComponent, fr.controlOfComponent);
    EXPECT_EQ(en.drawing, fr.drawing);
}

TEST(LocalizedCopy, PartialLanguagesKeepTheBaseText)
{
    const Schematic de = localizedSchematic(treble(), "de");
    EXPECT_EQ(de.name, "Höhen");
    EXPECT_EQ(de.controls[0].label, "Pegel");
    // A missing German text falls back to the French base, not to the English one.
    EXPECT_EQ(de.controls[0].hostName, "Niveau aigus");
    EXPECT_EQ(de.wires[0].label, "pont");
    EXPECT_EQ(de.sections, (std::vector<std::string>{"Aigus"}));
}

TEST(LocalizedCopy, RoundTripThroughAnotherLanguage)
{
    const Schematic fr = treble();
    // The second call starts from English fields, so the French can only come back from the
    // translations map. Full equality also proves that sections are rebuilt as they were.
    const Schematic back = localizedSchematic(localizedSchematic(fr, "en"), "fr");
    EXPECT_EQ(back, fr);
}

TEST(LocalizedCopy, UnknownCodesAndUntranslatedDescriptionsCopyUnchanged)
{
    const Schematic fr = treble();
    EXPECT_EQ(localizedSchematic(fr, "it"), fr);
    EXPECT_EQ(localizedSchematic(fr, ""), fr);

    Schematic plain = fr;
    // With the map empty the French texts stay in the plain fields, but no path offers a
    // replacement, so even a known code gives an equal copy.
    plain.translations.clear();
    EXPECT_EQ(localizedSchematic(plain, "en"), plain);
    EXPECT_TRUE(schematicLanguages(plain).empty());
}

TEST(LocalizedCopy, MalformedKeyPathsChangeNothing)
{
    // Records not made by the reader may carry paths whose index or field matches nothing.
    Schematic s = treble();
    const Schematic before = s;
    // The paths fail in different ways: an index past the end (wire|2 with two wires), one that is
    // no number, an unknown field or root, or a path that stops short of its index, such as
    // control|0|scale.
    for (const char* path : {"notes|7", "notes|x", "notes|-1", "notes", "wire|2|label", "component|99|description",
                             "control|0|colour", "control|5|label", "control|0|scale|9", "control|0|scale",
                             "dossier|0|series|3|label", "dossier|1|title", "dossier|0", "unknown|0", ""})
        s.translations[path] = {{"en", "X"}};
    // Each bad path offers X as its English text, so a wrong match would show up in the fields
    // checked below. The valid paths beside them must still be applied.
    const Schematic en = localizedSchematic(s, "en");
    EXPECT_EQ(en.notes, (std::vector<std::string>{"Note one", "Note deux"}));
    EXPECT_EQ(en.wires[1].label, before.wires[1].label);
    EXPECT_EQ(en.controls[0].scale, (std::vector<std::string>{"0", "full"}));
    EXPECT_EQ(en.controls[0].label, "Level");
    EXPECT_EQ(en.dossier[0].title, "Response");
}

TEST(LocalizedCopy, LanguagesAreSortedAndUnique)
{
    // German covers only a few texts but is listed all the same: one translated text is enough.
    EXPECT_EQ(schematicLanguages(treble()), (std::vector<std::string>{"de", "en", "fr"}));
}

}  // namespace
}  // namespace qrn
