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
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/schematic.h"
#include "core/setup.h"
#include "plugin/document_opener.h"
#include "plugin/processor.h"
#include "plugin/editor_window.h"
#include "ui/about_view.h"
#include "ui/control_panel.h"
#include "ui/frequency_worker.h"
#include "ui/layout.h"
#include "ui/look_and_feel.h"
#include "ui/notice_view.h"
#include "ui/panel_scroller.h"
#include "ui/popovers.h"
#include "ui/prefs.h"
#include "ui/preferences_view.h"
#include "ui/repaint_rules.h"
#include "ui/resize_grip.h"
#include "ui/response_curves.h"
#include "ui/curve_view.h"
#include "ui/schematic_view.h"
#include "ui/settings_follow.h"
#include "ui/stored_view.h"
#include "ui/source_load_bubble.h"
#include "ui/text_bubble.h"
#include "ui/top_bar.h"
#include "ui/value_bubble.h"
#include "ui/view_bar.h"
#include "ui/wheel_gesture.h"
#include "ui/window_plan.h"

class QuarnelEditor : public juce::AudioProcessorEditor, public juce::Timer {
public:
    explicit QuarnelEditor(QuarnelProcessor& processor);
    ~QuarnelEditor() override;

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void parentHierarchyChanged() override;
    // The wheel over the window's background scrolls the page where the content scrolls.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // The display's slow watch: while the window is not on the screen (minimised, hidden by the
    // host, its window unmapped) it finds the window showing again, and then every view is brought
    // up to date once. While the window shows, the display's ticks come with the screen's vertical
    // blanks (plugin::EditorWindow). While the display runs, it also follows the settings file.
    void timerCallback() override;
    // One tick of the display, while the window is on the screen: keeps the processor's house,
    // follows the room on the screen, pulls the plug-in's state and repaints only what changed.
    void tick();
    // One step of the display, as a blank or the watch runs it: finds whether the window is on the
    // screen, and ticks while it is.
    void displayStep(bool atVBlank) { window.displayStep(atVBlank); }
    // The display's ticks run so far, for the tests.
    int displayTicks() const { return window.displayTicks(); }
    // Called when the language, the palette or the active memory changed, after the editor
    // followed them: the Standalone's frame follows them too.
    std::function<void()> onLookChanged;
    // Called when the window's resize limits changed: the Standalone's window tells the window
    // manager.
    std::function<void()> onLimitsChanged;

    // Brings every view up to date from the processor's state; run by every tick and right after
    // every command a callback issues, so that a click shows its effect at once.
    void updateNow();
    // Refreshes what depends on the interface language, the palette and the active memory.
    void languageOrPaletteChanged();
    // Builds the front panel again when the description or what the panel shows of it changed.
    void rebuildFacadeIfNeeded();
    // The response view's curves of the circuit as heard, when their key changed.
    void updateCurve(const qrn::Setup& heard);

    void relayout();
    void toggleView(int index);  // a ui::View index
    void openAbout();
    // Closes the three pop-overs as a press outside them does (the value and source-and-load
    // editors ending their previews).
    void closePopovers();
    void openPreferences();
    void toggleSnapshots();
    void applySettings(const ui::Prefs& changed);

    // Marks the settings changed: they are saved after a quiet second, or when the editor closes.
    void settingsChanged();
    // Writes this editor's changes since its last save over what the file holds now: other
    // instances share the file and keep their changes.
    void saveSettings();
    // The settings' author, company and contact become the details the title blocks are offered.
    void takeUserDetails();

private:
    // The editor's state, which the tests read through view().
    QuarnelProcessor& processorRef;
    ui::Prefs prefs;
    // The settings as this editor last read or wrote them: what differs from them in `prefs` is
    // this editor's own change.
    ui::Prefs savedPrefs;
    // The settings file as this editor last read it: another library or process of the user may
    // write it while this editor is open.
    ui::SettingsFileWatch settingsFile;
    // The user's details as they were when the preferences panel last closed, offered to the title
    // blocks. The settings follow every keystroke; a title block, filled only once, must take
    // neither a name half typed nor the author alone while the company is still to be typed, so
    // the details change only when the user is done with the whole panel.
    struct UserDetails {
        juce::String author, company, contact;
    };
    UserDetails userDetails;

public:
    // The editor's parts: the views a person acts on, as the constructor wires them.
    ui::QuarnelLookAndFeel lookAndFeel;
    ui::TopBar topBar;
    // What the front panel's views call, wired to the processor; every section view takes a copy.
    ui::PanelCalls panelCalls;
    std::vector<std::unique_ptr<ui::SectionView>> sectionViews;

private:
    std::array<int, 3> repaintCountdown{0, 0, 0};

public:
    ui::CurveView curveView;
    ui::Splitter splitter;
    ui::SchematicView schematicView;
    ui::ViewBar viewBar;

private:
    std::vector<ui::FacadeSection> facadeSections;
    std::shared_ptr<const qrn::Schematic> facadeSchematic;
    juce::String facadeKey;
    std::optional<ui::CurveKey> curveKey;
    std::optional<ui::RequestKey> requestKey;
    // The description whose stored zoom and centre the schematic view last took; compared by
    // address only, never followed.
    const qrn::Schematic* viewSchematic = nullptr;

public:
    ui::StoredView storedView;
    ui::PreferencesView preferencesView;
    ui::AboutView aboutView;
    std::unique_ptr<juce::FileChooser> fileChooser;
    ui::ValueBubble valueBubble;
    ui::SourceLoadBubble sourceLoadBubble;
    ui::TextBubble textBubble;
    std::unique_ptr<ui::ResizeGrip> resizeGrip;

    // Every pop-over, from which opening one closes the others, a press outside closes them and
    // closing ends their previews.
    ui::Popovers popovers;
    // Closes an open pop-over on a press anywhere else in the window (ending its preview).
    struct OutsideClicks : juce::MouseListener {
        explicit OutsideClicks(QuarnelEditor& owner) : editor(&owner) {}
        void mouseDown(const juce::MouseEvent& e) override;
        QuarnelEditor* editor;
    };
    OutsideClicks outsideClicks{*this};

private:
    // The window's wheel gesture, noted from every wheel event over the editor and its children
    // (a knob asks it whether the wheel is its own).
    ui::WheelGesture wheelGesture;
    struct WheelWatch : juce::MouseListener {
        explicit WheelWatch(QuarnelEditor& owner) : editor(&owner) {}
        void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
        {
            editor->wheelGesture.note(double(e.eventTime.toMilliseconds()));
        }
        QuarnelEditor* editor;
    };
    WheelWatch wheelWatch{*this};

    int generation = 0;
    ui::FrequencyWorker worker;
    int seenRevision = -1;
    int seenPalette = -1;
    std::array<float, 2> meterLevels{-100.0f, -100.0f};
    bool settingsDirty = false;
    // The last save could not write the file: what this copy holds goes out at the next save, at
    // the latest when the editor closes.
    bool settingsUnwritten = false;
    int quietTicks = 0;
    bool constructing = true;
    std::array<float, ui::View::kCount> lastHeights{0.0f, 0.0f, 0.0f};

public:
    // The top bar and the view bar stay in place, each scaled by the zoom; only the views between
    // them scroll, where the window is smaller than their minimum (or the snapshot panel makes
    // them wider): the scroller, in the views' area, shows `scrolled`, which holds the scaled
    // content, the top bar's room above it out of view.
    juce::Viewport scroller;
    juce::Component scrolled;
    juce::Component content;
    // Over the whole window, scaled by the zoom: the pop-overs, the panels and the menus open here,
    // in the part of the window the screen shows, whatever the views' scroll. It takes no click
    // itself. A panel lies in a scroller of its own, which scrolls it where it is larger than that
    // part, its bars inside the card.
    juce::Component overlay;
    ui::PanelScroller preferencesScroller, aboutScroller;
    // The part of the window the screen shows, in the overlay's coordinates (content units).
    juce::Rectangle<int> visiblePart() const { return window.visiblePart(); }

    // ---- Main menu, project files and dossier export (editor_menu.cpp) ----
    // Set by the Standalone, whose window holds the audio devices: the main menu then offers the
    // audio settings, which this opens. Plug-in hosts keep their own.
    std::function<void()> onAudioSettings;
    void fillMainMenu(juce::PopupMenu& menu);
    void mainMenuResult(int id);
    // Save: to the project file of this circuit and memory when it has one (and not save-as),
    // else through the save dialog.
    void saveProject(bool saveAs);
    // The dossier written whole to the file; false with the error text on failure.
    bool exportDossier(const juce::File& file, juce::String& error);
    void chooseProjectToOpen();
    void chooseDossierFile();
    // What the dialogs do with the file chosen; false with the message their alert shows.
    bool openProjectFile(const juce::File& file, juce::String& error);
    bool saveProjectTo(const juce::File& chosen, juce::String& error);
    // Where the save and dossier dialogs start; the name is the title block's title, else the
    // circuit's name.
    juce::String projectName() const;
    juce::File proposedProjectFile() const;
    juce::File proposedDossierFile() const;
    // ---- end of the main menu ----

    // ---- Saying what happened (editor_notices.cpp) ----
    ui::NoticeView notice;
    plugin::DocumentOpener dossierOpener;
    void showNotice(const juce::String& text);
    // A project written to the file: a notice names it, the window title follows.
    void noticeSaved(const juce::File& file);
    // The settings file could not be written (a full disk, a read-only file): a notice says so.
    void settingsNotSaved();
    // A dossier written to the file: a notice names it, and the system is asked to open it.
    void openWrittenDossier(const juce::File& file);
    // The system could not open the dossier: an alert says where it was written.
    void dossierNotOpened(const juce::File& file);
    // The Standalone's window title: the project file's name of the current circuit and memory
    // when it has one, then the product's name; the product's name alone otherwise.
    juce::String windowTitle() const;
    void updateWindowTitle();
    // ---- end of saying what happened ----

    // ---- Pop-overs, audio preview and snapshots (editor_callbacks.cpp) ----
    // The pop-overs open beside the box the view reports, in its own coordinates.
    void openValueEditor(int component, juce::Rectangle<float> box);
    void openSourceLoadEditor(juce::Rectangle<float> box);
    void openTitleEditor(int field, juce::Rectangle<float> box);
    // What a pop-over asks to hear (null ends the preview); ignored while it is hidden.
    void previewValue(const qrn::Setup* setup);
    void previewSourceLoad(const double* source, const double* load);
    void previewChanged();
    void recallSnapshot(int row);
    void addSnapshot();
    // The circuit chosen in the top bar's menu (its index in the list; any other index does
    // nothing): one that carries its own gain gets it, any other the gain that makes up its loss.
    void chooseCircuit(int index);
    // ---- end of the pop-overs, preview and snapshots ----

    // The room the window may take on the screen, in window pixels (ui::editorRoom); empty
    // without any display.
    juce::Rectangle<int> screenRoom() const { return ui::editorRoom(window.screenPlace()); }
    // The window's state, read-only, for the tests.
    const ui::WindowState& windowState() const { return window.state(); }

    // The editor's state, read-only, for the tests.
    struct View {
        int zoom;  // in force, per cent
        const ui::Prefs& prefs;
        const ui::LayoutResult& layout;
        const juce::Viewport& scroller;
        const ui::TopBar& topBar;
        const std::vector<std::unique_ptr<ui::SectionView>>& sections;
        const std::vector<ui::FacadeSection>& facadeSections;
        const juce::String& facadeKey;
        const std::optional<ui::CurveKey>& curveKey;
        bool settingsDirty;
        std::array<float, 2> meterLevels;
        bool constructing;
        // The front panel's knobs in order, across its sections; null past the last.
        const ui::Knob* knob(int index) const;
    };
    View view() const;

    // Whether the display runs, for the tests: false while the window is not on the screen.
    bool displayRuns() const { return window.display().awake; }
    // How many times the room on the screen was worked out again, for the tests: at rest, never.
    int roomCheckCount() const { return window.roomCheckCount(); }

    // How many times the layout ran, for the tests: a tick with nothing of this instance changed
    // must not run it.
    int relayoutCount() const { return window.relayoutCount(); }

private:
    // The constructor's steps, in their order: the children's names, the logo and which of them
    // take the keyboard; the settings' palette, language (the processor's too), look and feel,
    // series and response layers; the children in their stacking order; every view's callbacks;
    // the window at the size the settings remember.
    void nameChildren();
    void takeInterfaceSettings();
    void addChildren();
    void wireSchematicView();
    void wirePopovers();
    void wireTopBar();
    void wireFrontPanel();
    void wirePanels();  // the about and preferences panels and the snapshot list
    void wireResponseAndViewBar();
    void openAtStoredSize();
    // The response view's layers and scale as the settings say.
    void takeCurveLayers();

    float zoomScale() const;  // the zoom in force as a factor
    // The layout's input from the settings and the measured texts (its size is the plan's).
    ui::LayoutInput layoutInput() const;
    // The window's hooks into the editor (plugin::EditorWindow).
    plugin::EditorWindow::Hooks windowHooks();
    // Stores the chosen size in the settings.
    void storeChosenSize(juce::Point<int> size);
    // The views laid out as the window's plan for the window as it is.
    void layOut(const ui::WindowPlan& shown);
    void applyLayout(const ui::WindowPlan& shown, float scale);
    // A panel (the preferences, the about panel) over the part of the window the screen shows,
    // its card in the middle (ui::planPanel); the panel's scroller follows its visibility.
    void placePanel(juce::Component& panel, ui::PanelScroller& holder, juce::Point<int> card);
    // The open panels placed again over the part of the window the screen shows.
    void placeOpenPanels();
    struct PanelShown : juce::ComponentListener {
        explicit PanelShown(QuarnelEditor& owner) : editor(&owner) {}
        void componentVisibilityChanged(juce::Component& panel) override;
        QuarnelEditor* editor;
    };
    PanelShown panelShown{*this};

    // updateNow's steps: the instance's memory and the process-wide language and palette;
    // positions and links of the front panel; the frequency worker's request and answer; the
    // schematic view's stored zoom, undo buttons, series, title block and picture.
    void followProcessWideState();
    // What another editor (another library, another process) wrote to the settings file since
    // this one last read it: looked at on the slow watch while the display runs.
    void followSettingsFile();
    void updateSectionViews(const qrn::Schematic& schematic, const qrn::Setup& setup);
    void requestFrequencies(const std::shared_ptr<const qrn::Schematic>& description, const qrn::Setup& heard);
    void takeWorkerResult(const qrn::Schematic& schematic);
    void takeStoredZoom(const qrn::Schematic& schematic);
    void updateUndoButtons();
    void updateDrawingSeries();
    void updateTitleBlock();
    void updatePicture(const qrn::Schematic& schematic, const qrn::Setup& setup);
    void updateMeters();

    // The window's and the display's part: the window's state and its steps' effects, its place on
    // the screen, the native window's questions, the display's ticks and watch. Last, so that no
    // blank reaches an editor being taken apart.
    plugin::EditorWindow window{*this, windowHooks()};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuarnelEditor)
};
