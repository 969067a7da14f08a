/*
 * Keeps the built-in French table and the embedded English JSON in step with each other and with
 * the keys the program looks up. The checks form a chain: the hand-kept list kAllKeys fixes the
 * keys of the French table, and the French table fixes the keys and placeholders of the English
 * one. English is parsed here directly from the embedded data, so faults in it show without the
 * text service in between; only the last test goes through ui::Strings. Adding or removing a key
 * therefore means changing the list, both languages and the expected count together.
 */
#include "headless.h"

#include "texts/dossier_texts.h"
#include "ui/french_texts.h"
#include "ui/strings.h"
#include "u8_text.h"

#include <BinaryData.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// Every key the interface and the dossier look up, by group: a key lost from the table would show
// as "[key]" on screen or in the PDF.
const char* const kAllKeys[] = {
    "language.name",
    "number.decimal",
    "app.title",
    "top.gain",
    "top.compensate",
    "top.memoryA",
    "top.memoryB",
    "top.schematicMenu",
    "top.sourceLoadMenu",
    "top.stored",
    "preset.activeKit",
    "preset.ideal",
    "preset.modernLine",
    "preset.vintage600",
    "preset.instrument",
    "preset.custom",
    "preset.values",
    "preset.customEntry",
    "menu.palette",
    "menu.palette.graphite",
    "menu.palette.ambre",
    "menu.language",
    "menu.copyAToB",
    "menu.copyBToA",
    "menu.about",
    "menu.open",
    "menu.save",
    "menu.saveAs",
    "menu.preferences",
    "menu.licenceAbout",
    "menu.adoptSeries",
    "menu.series",
    "menu.series.resistors",
    "menu.series.capacitors",
    "menu.series.inductors",
    "menu.series.free",
    "menu.resetCircuit",
    "menu.view.controls",
    "menu.view.response",
    "menu.view.schematic",
    "menu.dossier",
    "menu.renumber",
    "about.title",
    "about.text",
    "about.ok",
    "about.windowTitle",
    "about.version",
    "about.creditsTitle",
    "about.licence",
    "about.credits",
    "about.notices",
    "about.back",
    "curve.title",
    "curve.scale",
    "curve.cursor",
    "layer.curve",
    "layer.reference",
    "layer.phase",
    "layer.exact",
    "layer.series",
    "axis.kilo",
    "unit.hz",
    "unit.khz",
    "unit.mhz",
    "unit.db",
    "unit.degree",
    "unit.ohm",
    "unit.kohm",
    "unit.mohm",
    "unit.infinite",
    "link.linked",
    "link.unlinked",
    "view.controls",
    "view.response",
    "view.schematic",
    "schematic.title",
    "schematic.none",
    "schematic.fit",
    "schematic.input",
    "schematic.output",
    "schematic.wire.open",
    "schematic.wire.closed",
    "schematic.undo",
    "schematic.redo",
    "schematic.mode.exact",
    "schematic.mode.series",
    "schematic.position.on",
    "schematic.position.off",
    "schematic.position.last",
    "schematic.originalRef",
    "prefs.title",
    "prefs.language",
    "prefs.palette",
    "prefs.zoom",
    "prefs.zoomLimited",
    "prefs.resistors",
    "prefs.capacitors",
    "prefs.inductors",
    "prefs.userTitle",
    "prefs.author",
    "prefs.company",
    "prefs.contact",
    "prefs.close",
    "dialog.ok",
    "dialog.cancel",
    "dialog.yes",
    "dialog.no",
    "dialog.open",
    "dialog.save",
    "dialog.choose",
    "dialog.file",
    "dialog.newFolder",
    "dialog.parentFolder",
    "dialog.fileExists",
    "dialog.fileExistsName",
    "dialog.overwriteQuestion",
    "dialog.overwrite",
    "dialog.folderName",
    "dialog.createFolder",
    "dialog.folderFailed",
    "dialog.home",
    "dialog.documents",
    "dialog.desktop",
    "dialog.music",
    "dialog.pictures",
    "dialog.hardDrive",
    "menu.audioSettings",
    "audio.title",
    "audio.close",
    "audio.muteInput",
    "audio.muted",
    "audio.unmute",
    "audio.bufferSamples",
    "audio.deviceType",
    "audio.device",
    "audio.output",
    "audio.input",
    "audio.sampleRate",
    "audio.bufferSize",
    "audio.activeOutputs",
    "audio.activeInputs",
    "audio.noOutputs",
    "audio.noInputs",
    "audio.none",
    "audio.test",
    "audio.testTip",
    "audio.controlPanel",
    "audio.controlPanelTip",
    "audio.resetDevice",
    "audio.resetDeviceTip",
    "audio.openError",
    "audio.noDeviceType",
    "audio.noDevice",
    "audio.noOutputDevice",
    "audio.noInputDevice",
    "frame.minimise",
    "frame.close",
    "project.openTitle",
    "project.saveTitle",
    "project.errorTitle",
    "project.saved",
    "settings.writeError",
    "settings.setAside",
    "settings.keptUnreadable",
    "stored.title",
    "stored.empty1",
    "stored.empty2",
    "stored.empty3",
    "stored.empty4",
    "stored.add",
    "stored.delete",
    "stored.up",
    "stored.down",
    "stored.update",
    "stored.defaultName",
    "kind.resistor",
    "kind.capacitor",
    "kind.inductor",
    "kind.pot",
    "series.usual",
    "series.free",
    "value.series",
    "value.apply",
    "value.origin",
    "value.law",
    "value.dcr",
    "value.outOfSeries",
    "value.error.unreadable",
    "value.error.unreadablePot",
    "value.error.small",
    "value.error.large",
    "sl.title",
    "sl.source",
    "sl.load",
    "sl.sourceRange",
    "sl.loadRange",
    "titleblock.title",
    "titleblock.description",
    "titleblock.author",
    "titleblock.company",
    "titleblock.site",
    "titleblock.revision",
    "titleblock.created",
    "titleblock.revised",
    "titleblock.schematic",
    "titleblock.dateHint",
    "titleblock.dateError",
    "titleblock.dateAuto",
    "titleblock.bubble",
    "titleblock.hint",
    "date.format",
    "file.byte",
    "file.bytes",
    "file.kilobytes",
    "file.megabytes",
    "file.gigabytes",
    "file.terabytes",
    "param.gain",
    "param.bypass",
    "param.knobFree",
    "param.switchFree",
    "param.named",
    "dossier.saveTitle",
    "dossier.errorTitle",
    "dossier.writeError",
    "dossier.written",
    "dossier.openError",
    "dossier.document",
    "dossier.footer",
    "dossier.produced",
    "dossier.page",
    "dossier.sourceLoad",
    "dossier.source",
    "dossier.load",
    "dossier.loadInfinite",
    "dossier.schematicPage",
    "dossier.input",
    "dossier.output",
    "dossier.parts",
    "dossier.parts.refs",
    "dossier.parts.qty",
    "dossier.parts.value",
    "dossier.parts.series",
    "dossier.parts.outOfSeries",
    "dossier.parts.usual",
    "dossier.parts.free",
    "dossier.parts.total",
    "dossier.kind.resistor",
    "dossier.kind.pot",
    "dossier.kind.capacitor",
    "dossier.kind.inductor",
    "dossier.dcr",
    "dossier.switches",
    "dossier.switches.position",
    "dossier.switches.parts",
    "dossier.switches.freq",
    "dossier.switches.fixed",
    "dossier.curves.fixed",
    "dossier.curves",
    "dossier.curves.caption",
    "dossier.curves.atMin",
    "dossier.curves.range",
    "dossier.curves.atMax",
    "dossier.curves.switchesAt",
    "dossier.curves.position",
    "dossier.settings",
    "dossier.settings.caption",
    "dossier.settings.name",
    "dossier.notes",
    "dossier.notes.general",
    "dossier.notes.schematic",
    "dossier.unit.hz",
    "dossier.unit.khz",
    "dossier.unit.db",
};

// The placeholders of a text, as a sorted multiset ("%1", "%2", "%3").
std::multiset<juce::String> placeholders(const juce::String& text)
{
    // A multiset ignores order but counts repeats: a translation may move %2 before %1, but it may
    // not drop one of two %1.
    std::multiset<juce::String> found;
    // Each round looks for the next "%" after the current one. A "%" at the very end stops the
    // loop, as nothing can follow it. Only one digit is taken, and a "%" before anything else is
    // skipped: "±%1 dB" yields "%1", while "(0 to 100 %)" yields nothing because a parenthesis
    // follows the sign.
    for (int i = text.indexOfChar('%'); i >= 0 && i + 1 < text.length(); i = text.indexOfChar(i + 1, '%'))
        if (juce::CharacterFunctions::isDigit(text[i + 1]))
            found.insert(text.substring(i, i + 2));
    return found;
}

ui::TextTable embeddedEnglish()
{
    // The checks in this function are non-fatal because it has to return a table. If parsing
    // fails, the failure is reported in the calling test, which then goes on with an empty table.
    juce::var json;
    EXPECT_TRUE(juce::JSON::parse(juce::String::fromUTF8(BinaryData::en_json, BinaryData::en_jsonSize), json).wasOk());
    EXPECT_EQ(json["language"].toString(), "English");
    EXPECT_EQ(json["code"].toString(), "en");
    ui::TextTable table;
    // The pointer is null when "strings" is missing or is not an object; the table then stays
    // empty and the callers' own checks fail.
    if (auto* strings = json["strings"].getDynamicObject())
        for (const auto& p : strings->getProperties()) {
            // Checked before the conversion because toString() would quietly turn a number or a
            // boolean into text and hide the wrong type.
            EXPECT_TRUE(p.value.isString()) << p.name.toString();
            table[p.name.toString().toStdString()] = p.value.toString();
        }
    return table;
}

TEST(FrenchTable, HoldsExactlyTheKeysTheInterfaceAndDossierLookUp)
{
    const auto& french = ui::builtInFrench();
    // Equal counts plus the presence of each listed key prove that both sets are the same, so a
    // stray key in the French table is caught too. This only holds while the list has no
    // duplicates: a key listed twice would leave room for an unlisted one. Both numbers change
    // with each key added or removed.
    EXPECT_EQ(std::size(kAllKeys), 274u);
    EXPECT_EQ(french.size(), 274u);
    for (const char* key : kAllKeys) EXPECT_EQ(french.count(key), 1u) << key;
}

TEST(FrenchTable, DossierTextsAreTheDossierGroupAndMergedUnchanged)
{
    const auto& dossier = qrn::dossierFrenchText();
    // These entries are also part of the 274 of the full table, so a new text for the dossier
    // writer raises both counts.
    EXPECT_EQ(dossier.size(), 47u);
    const auto& french = ui::builtInFrench();
    for (const auto& [key, text] : dossier) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        EXPECT_EQ(key.rfind("dossier.", 0), 0u) << key;
        // Fatal so that the at() below is not reached with a missing key, where it would throw.
        ASSERT_EQ(french.count(key), 1u) << key;
        EXPECT_EQ(french.at(key).toStdString(), text) << key;
    }
    // The three dossier keys of the interface (dialog titles, write error) are not the writer's.
    EXPECT_EQ(dossier.count("dossier.saveTitle"), 0u);
    EXPECT_EQ(dossier.count("dossier.writeError"), 0u);
}

TEST(FrenchTable, TextsAreExact)
{
    struct Case {
        const char* key;
        const char* french;
        const char* english;
    };
    // A sample of the texts easiest to damage: accents, the signs Ω, ∞, ± and …, typographic
    // quotes, a line break, and the double space in "curve.cursor". "number.decimal" and
    // "date.format" matter beyond display, since they hold the decimal sign and the date pattern
    // of each language.
    const Case cases[] = {
        {"language.name", "Français", "English"},
        {"number.decimal", ",", "."},
        {"date.format", "JJ/MM/AAAA", "MM/DD/YYYY"},
        {"preset.vintage600", "600 Ω d'époque", "Vintage 600 Ω"},
        {"preset.customEntry", "Personnalisé…", "Custom…"},
        {"curve.cursor", "%1  %2", "%1  %2"},
        {"curve.scale", "±%1 dB", "±%1 dB"},
        {"unit.ohm", "Ω", "Ω"},
        {"unit.infinite", "∞", "∞"},
        {"stored.empty2", "« + » mémorise le réglage en cours ;", "“+” stores the current setting;"},
        {"schematic.position.last", "%1, position %2 : la dernière position active, qui ne se désactive pas",
         "%1, position %2: the last active position, which cannot be disabled"},
        {"value.error.unreadable", "Illisible : par exemple 4k7, 47n, 2,2u, 100mH",
         "Unreadable: for example 4k7, 47n, 2.2u, 100mH"},
        {"about.text", "Version %1, livraison de développement %2.\nOrvell.",
         "Version %1, development build %2.\nOrvell."},
        {"sl.loadRange", "de 500 Ω à ∞ (inf)", "from 500 Ω to ∞ (inf)"},
        {"param.knobFree", "Bouton %1 (libre)", "Knob %1 (unused)"},
        {"dossier.switches.fixed", "%1 : une seule position, %2 monté à demeure",
         "%1: a single position, %2 permanently fitted"},
        {"dossier.curves.position", "%1 en position %2 (%3)", "%1 in position %2 (%3)"},
        {"dossier.settings.caption", "La courbe de chaque réglage, et la position de ses commandes (0 à 100 %).",
         "The curve of each snapshot, and the position of its controls (0 to 100 %)."},
    };
    const auto& french = ui::builtInFrench();
    // Kept in a local because each call parses the whole JSON again.
    const auto english = embeddedEnglish();
    for (const auto& c : cases) {
        EXPECT_EQ(french.at(c.key), u8(c.french)) << c.key;
        EXPECT_EQ(english.at(c.key), u8(c.english)) << c.key;
    }
    // Five paragraphs, one placeholder.
    EXPECT_EQ(french.at("dossier.notes.general").retainCharacters("\n").length(), 4);
    EXPECT_EQ(english.at("dossier.notes.general").retainCharacters("\n").length(), 4);
    EXPECT_TRUE(french.at("dossier.notes.general").startsWith(u8("Le réseau est entièrement passif")));
}

TEST(EnglishFile, TranslatesEveryKeyWithTheSamePlaceholders)
{
    const auto english = embeddedEnglish();
    const auto& french = ui::builtInFrench();
    // Left non-fatal so that, when the sizes differ, the loops below still run and name the key at
    // fault.
    EXPECT_EQ(english.size(), french.size());
    for (const auto& [key, text] : french) {
        const auto found = english.find(key);
        // Fatal because the iterator is dereferenced right after; end() must not get that far.
        ASSERT_NE(found, english.end()) << "no English text for " << key;
        // The text service treats an empty translation as valid and does not fall back to French,
        // so an empty text here would show as a blank.
        EXPECT_TRUE(found->second.isNotEmpty()) << key;
        // A placeholder missing from one language would lose its value on screen, and an extra one
        // would have nothing meant for it. For "about.text" both sides must give %1 and %2.
        EXPECT_EQ(placeholders(found->second), placeholders(text)) << key;
    }
    // Looks from the other side, so that a misspelt English key is named and not merely noticed
    // through the sizes.
    for (const auto& entry : english)
        EXPECT_EQ(french.count(entry.first), 1u) << "English key unknown to French: " << entry.first;
}

TEST(FrenchTable, LooksUpThroughTheTextServiceWithPlaceholdersKept)
{
    auto& s = ui::Strings::get();
    s.setLanguage("fr");
    // A plain lookup has to return the text untouched, with its %1 and %2 still in place, because
    // replacement is a separate step left to the caller.
    for (const auto& [key, text] : ui::builtInFrench()) EXPECT_EQ(s.lookup(key), text) << key;
    // The dossier writer replaces %3 itself; the service's replacements leave it.
    EXPECT_EQ(ui::Strings::replaceArgs(s.lookup("dossier.curves.position"), "Aigu", "2"),
              u8("Aigu en position 2 (%3)"));
    // The two spaces between the placeholders survive, and the ASCII hyphen of the argument is
    // inserted as given, not turned into a typographic minus.
    EXPECT_EQ(ui::Strings::replaceArgs(s.lookup("curve.cursor"), "1 kHz", "-3 dB"), "1 kHz  -3 dB");
}

}  // namespace
