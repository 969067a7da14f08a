#pragma once

// The plug-in's window. Every view lies in one content component scaled by the zoom of the
// settings; the editor lays them out, wires their callbacks to the processor's commands, and keeps
// them in step with the processor by pulling its state on a 30 Hz tick (it is never notified).
// Costly results (curves, switch frequencies, the front panel) are recomputed only when a key
// text built from everything they depend on changes. Message thread only, but for the frequency
// worker's thread.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "plugin/control_panel.h"
#include "plugin/processor.h"
#include "plugin/top_bar.h"
#include "ui/about_panel.h"
#include "ui/frequency_worker.h"
#include "ui/layout.h"
#include "ui/look_and_feel.h"
#include "ui/prefs.h"
#include "ui/prefs_panel.h"
#include "ui/resize_grip.h"
#include "ui/response_view.h"
#include "ui/view_bar.h"

class QuarnelEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit QuarnelEditor(QuarnelProcessor& processor);
    ~QuarnelEditor() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // Brings every view up to date from the processor's state; run by every tick and right after
    // every command a callback issues, so that a click shows its effect at once.
    void updateNow();
    // Refreshes what depends on the interface language, the palette and the active memory.
    void languageOrPaletteChanged();
    // Builds the front panel again when the description or what the panel shows of it changed.
    void rebuildFacadeIfNeeded();
    // The response view's curves, when their key changed.
    void updateCurve(const qrn::Setup& setup);

    void relayout();
    void toggleView(int index);  // 0 controls, 1 response, 2 schematic
    void openAbout();
    void openPreferences();
    void toggleSnapshots();
    void applySettings(const ui::Prefs& changed);

    // Marks the settings changed: they are saved after a quiet second, or when the editor closes.
    void settingsChanged();

    QuarnelProcessor& processorRef;
    ui::Prefs prefs;
    ui::QuarnelLookAndFeel lookAndFeel;
    ui::TopBar topBar;
    std::vector<std::unique_ptr<ui::SectionView>> sectionViews;
    std::array<int, 3> repaintCountdown{0, 0, 0};
    std::array<int, 2> lastLimits{-1, -1};
    ui::CurveView curveView;
    ui::Splitter splitter;
    // The schematic view takes its place here, between the splitter and the view bar, once it
    // exists; until then the schematic area stays empty.
    ui::ViewBar viewBar;
    ui::LayoutResult layout;
    std::vector<ui::FacadeSection> facadeSections;
    std::shared_ptr<const qrn::Schematic> facadeSchematic;
    juce::String facadeKey;
    juce::String curveKey;
    juce::String requestKey;
    // viewSchematic (the description whose stored zoom and centre the schematic view last took)
    // and the snapshot list come with their views.
    ui::PreferencesView preferencesView;
    ui::AboutView aboutView;
    std::unique_ptr<juce::FileChooser> fileChooser;
    // The value, source-and-load and title-block pop-overs come here with their views.
    std::unique_ptr<ui::ResizeGrip> resizeGrip;
    std::optional<qrn::Setup> audioPreview;
    int previewCounter = 0;
    // The watcher that closes an open pop-over on a press elsewhere (and ends its preview) is
    // registered here with the pop-overs.
    int generation = 0;
    ui::FrequencyWorker worker;
    int seenRevision = -1;
    int seenPalette = -1;
    std::array<float, 2> meterLevels{-100.0f, -100.0f};
    bool settingsDirty = false;
    int quietTicks = 0;
    bool resizingItself = false;
    bool constructing = true;
    std::array<float, 3> lastHeights{0.0f, 0.0f, 0.0f};
    juce::Component content;

private:
    float zoomScale() const;
    ui::LayoutInput layoutInput() const;
    void applyLayout(const ui::LayoutInput& input, const ui::LayoutResult& result, float scale);
    void updateSectionViews(const qrn::Schematic& schematic, const qrn::Setup& setup);
    void takeWorkerResult(const qrn::Schematic& schematic);
    void updateMeters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuarnelEditor)
};
