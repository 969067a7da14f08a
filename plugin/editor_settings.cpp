// The settings another editor of the user wrote while this one is open: another instance's
// library (an LV2 and a VST3 in one host keep a copy each) or another process (the Standalone).
// What is taken is decided by ui::followSettings; this applies it to the editor's views.

#include "plugin/editor.h"

#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/window_plan.h"

void QuarnelEditor::followSettingsFile()
{
    const auto onFile = settingsFile.changedSettings(ui::Prefs::file().getFullPathName().toStdString());
    if (!onFile)
        return;
    const auto next = ui::followSettings(*onFile, savedPrefs, prefs);
    savedPrefs = next.base;
    if (next.changed.empty())
        return;
    const int zoomShown = prefs.zoom;
    prefs = next.mine;
    // The open panel's copy follows too: a choice made there next would bring its old values back.
    for (const auto key : next.changed)
        if (const auto* field = qrn::settingField(key))
            std::visit([&](auto member) { preferencesView.prefs.*member = prefs.*member; }, field->member);

    // The language, the palette and the zoom are every editor's of this library: set here, the
    // editors of this process follow them as they follow one of their own (followProcessWideState,
    // which also plans this window once for the zoom, as for another editor's choice).
    if (next.has("palette"))
        ui::setCurrentPalette(prefs.palette > 0 ? 1 : 0);
    if (next.has("language"))
        ui::Strings::get().setLanguage(ui::fromUtf8(prefs.language));
    if (next.has("zoom")) {
        ui::askedZoom.store(prefs.zoom);
        prefs.zoom = zoomShown;
    }
    if (next.has("resistors") || next.has("capacitors") || next.has("inductors"))
        processorRef.setSeries(plugin::seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors));
    if (next.has("curve") || next.has("reference") || next.has("phase") || next.has("other") || next.has("scaleDb")) {
        curveKey.reset();
        takeCurveLayers();
    }
    if (next.has("showStored") || next.has("controls") || next.has("response") || next.has("schematic") ||
        next.has("schematicShare")) {
        curveKey.reset();
        // As the view bar's buttons do: the window keeps its size, the views share it anew.
        window.follow(next.has("showStored") ? ui::WindowEvent::Kind::panel : ui::WindowEvent::Kind::views);
        repaint();
    }
    if (preferencesView.isVisible())
        preferencesView.repaint();
    updateNow();
}
