#include "plugin/editor.h"

#include <BinaryData.h>

#include "core/version.h"
#include "ui/facade.h"
#include "ui/fonts.h"
#include "ui/framework_texts.h"
#include "ui/palette.h"
#include "ui/placement.h"
#include "ui/response_curves.h"
#include "ui/strings.h"
#include "ui/utf8_text.h"

#include <algorithm>
#include <cmath>

namespace {

using ui::fromUtf8;

constexpr float kInactiveAlpha = 0.38f;

bool sameFrequencies(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;  // a NaN counts as a change
    return true;
}

}  // namespace

// ---- Construction and destruction ----

// The processor's editor is made here, beside it, so that the processor links without the
// interface (the fuzz targets build the processor alone).
juce::AudioProcessorEditor* QuarnelProcessor::createEditor() { return new QuarnelEditor(*this); }

QuarnelEditor::QuarnelEditor(QuarnelProcessor& processor)
    : juce::AudioProcessorEditor(processor),
      processorRef(processor),
      prefs(ui::Prefs::load()),
      savedPrefs(prefs),
      userDetails{ui::fromUtf8(prefs.author), ui::fromUtf8(prefs.company), ui::fromUtf8(prefs.contact)},
      topBar(*processor.hostParameter(plugin::kGainId))
{
    // The window paints in its own instance's memory from its first paint.
    lookAndFeel.setMemory(processorRef.liveMemory());
    nameChildren();
    worker.startThread(juce::Thread::Priority::low);
    takeInterfaceSettings();
    addChildren();

    wireSchematicView();
    wirePopovers();
    wireTopBar();
    wireFrontPanel();
    wirePanels();
    wireResponseAndViewBar();

    // Opening the editor does not count as a language or palette change.
    seenRevision = ui::Strings::get().revision();
    seenPalette = ui::current.load();

    rebuildFacadeIfNeeded();
    openAtStoredSize();
    updateNow();
    startTimerHz(ui::kWatchHz);
    window.start();
}

void QuarnelEditor::nameChildren()
{
    topBar.setName("TopBar");
    if (auto logo = juce::Drawable::createFromImageData(BinaryData::orvelllogo_svg, BinaryData::orvelllogo_svgSize)) {
        // The maker's logo is drawn black; the bar shows it white.
        logo->replaceColour(juce::Colours::black, juce::Colours::white);
        topBar.logo = std::move(logo);
    }

    curveView.setName("CurveView");
    splitter.setName("Splitter");
    splitter.setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    schematicView.setName("SchematicView");
    viewBar.setName("ViewBar");
    // The editor takes the keyboard focus a click on its background gives, so that the undo keys
    // reach it from there too.
    setWantsKeyboardFocus(true);
    storedView.setName("StoredView");
    preferencesView.setName("PreferencesView");
    preferencesView.setWantsKeyboardFocus(true);
    aboutView.setName("AboutView");
    aboutView.setWantsKeyboardFocus(true);
    valueBubble.setName("ValueBubble");
    valueBubble.setWantsKeyboardFocus(true);
    sourceLoadBubble.setName("SourceLoadBubble");
    sourceLoadBubble.setWantsKeyboardFocus(true);
    sourceLoadBubble.setSize(330, 172);
    textBubble.setName("TextBubble");
    textBubble.setWantsKeyboardFocus(true);
    textBubble.setSize(420, 118);
}

void QuarnelEditor::takeInterfaceSettings()
{
    ui::setCurrentPalette(prefs.palette > 0 ? 1 : 0);
    ui::Strings::get().setLanguage(ui::fromUtf8(prefs.language));
    // The zoom too is every editor's, as the file says it: the editor that chose it wrote it at once.
    ui::askedZoom.store(prefs.zoom);
    // The circuits' own texts (names, sections, scale texts) follow the interface language from the
    // first paint: the processor may have been made before the settings named the language.
    processorRef.useLanguage(ui::Strings::get().current().toStdString());
    ui::installFrameworkTexts();
    lookAndFeel.refresh();
    setLookAndFeel(&lookAndFeel);
    processorRef.setSeries(plugin::seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors));
    takeCurveLayers();
}

void QuarnelEditor::takeCurveLayers()
{
    curveView.layers = {.curve = prefs.curve,
                        .reference = prefs.reference,
                        .phase = prefs.phase,
                        .scaleDb = prefs.scaleDb,
                        .other = prefs.other};
    curveView.repaint();
}

void QuarnelEditor::addChildren()
{
    // Later ones above earlier ones; the front panel's sections go behind them all as they are
    // built. The content and the overlay take no click themselves.
    content.setInterceptsMouseClicks(false, true);
    scrolled.setInterceptsMouseClicks(false, true);
    scrolled.addAndMakeVisible(content);
    scroller.setName("Scroller");
    scroller.setViewedComponent(&scrolled, false);
    scroller.setScrollBarsShown(true, true);
    // The keyboard focus stays with the editor and its views (the undo keys).
    scroller.setWantsKeyboardFocus(false);
    addAndMakeVisible(scroller);
    content.addAndMakeVisible(curveView);
    content.addChildComponent(splitter);
    content.addChildComponent(schematicView);
    content.addChildComponent(storedView);
    addAndMakeVisible(topBar);
    addAndMakeVisible(viewBar);

    overlay.setName("Overlay");
    overlay.setInterceptsMouseClicks(false, true);
    addAndMakeVisible(overlay);
    overlay.addChildComponent(valueBubble);
    overlay.addChildComponent(sourceLoadBubble);
    overlay.addChildComponent(textBubble);
    const std::pair<juce::Viewport*, juce::Component*> panels[] = {{&aboutScroller, &aboutView},
                                                                   {&preferencesScroller, &preferencesView}};
    for (const auto& [holder, panel] : panels) {
        holder->setViewedComponent(panel, false);
        panel->setVisible(false);  // the scroller shows what it is given
        holder->setWantsKeyboardFocus(false);
        overlay.addChildComponent(*holder);
        panel->addComponentListener(&panelShown);
    }
    overlay.addChildComponent(notice);
    lookAndFeel.menuLayer = &overlay;

    addMouseListener(&outsideClicks, true);
    addMouseListener(&wheelWatch, true);
}

void QuarnelEditor::PanelShown::componentVisibilityChanged(juce::Component& panel)
{
    // A hidden panel's scroller would still take the clicks meant for the views under it.
    for (auto* holder : {&editor->aboutScroller, &editor->preferencesScroller})
        if (holder->getViewedComponent() == &panel)
            holder->setVisible(panel.isVisible());
}

void QuarnelEditor::wireSchematicView()
{
    schematicView.onViewChanged = [this](const qrn::SchematicView& view) { processorRef.setSchematicView(view); };
    schematicView.wheelGesture = &wheelGesture;
    schematicView.onWireClicked = [this](int wire) {
        processorRef.toggleWire(wire);
        updateNow();
    };
    schematicView.onPositionClicked = [this](int slot, int position) {
        processorRef.togglePosition(slot, position);
        updateNow();
    };
    schematicView.onUndo = [this] {
        processorRef.undo();
        updateNow();
    };
    schematicView.onRedo = [this] {
        processorRef.redo();
        updateNow();
    };
    schematicView.onComponentClicked = [this](int component, juce::Rectangle<float> box) {
        openValueEditor(component, box);
    };
    schematicView.onTitleFieldClicked = [this](int field, juce::Rectangle<float> box) { openTitleEditor(field, box); };
    schematicView.onSeriesMode = [this](bool on) {
        processorRef.setSeriesMode(on);
        updateNow();
    };
}

void QuarnelEditor::wireTopBar()
{
    // What the bar shows, asked for whenever it paints or opens a menu.
    topBar.readShown = [this] {
        ui::TopBar::Shown shown;
        if (const auto description = processorRef.currentDescription())
            shown.circuitName = fromUtf8(description->name);
        const qrn::Setup setup = processorRef.currentSetup();
        shown.source = setup.source;
        shown.load = setup.load;
        shown.memory = processorRef.liveMemory();
        return shown;
    };
    topBar.readCircuits = [this] {
        ui::TopBar::Circuits circuits;
        const auto list = processorRef.descriptionList();
        const auto current = processorRef.currentDescription();
        for (std::size_t i = 0; i < list.size(); ++i) {
            circuits.names.add(fromUtf8(list[i]->name));
            if (list[i] == current)
                circuits.current = static_cast<int>(i);
        }
        return circuits;
    };

    topBar.display = &window.display();
    topBar.onCircuitChosen = [this](int index) { chooseCircuit(index); };
    topBar.onSourceLoadChosen = [this](double source, double load) { processorRef.setSourceLoad(source, load); };
    topBar.onCompensate = [this] { processorRef.compensate(); };
    topBar.onMemoryChosen = [this](int slot) { processorRef.selectMemory(slot); };
    topBar.onClearClip = [this] { processorRef.clearClip(); };
    topBar.onCustomSourceLoad = [this](juce::Rectangle<float> box) { openSourceLoadEditor(box); };
    topBar.onAbout = [this] { openAbout(); };
    topBar.onToggleSnapshots = [this] { toggleSnapshots(); };
    topBar.onFillMainMenu = [this](juce::PopupMenu& menu) { fillMainMenu(menu); };
    topBar.onMainMenuResult = [this](int id) { mainMenuResult(id); };
}

void QuarnelEditor::wireFrontPanel()
{
    // A cell or a link button moves host parameters or the link at once; the panel shows the new
    // positions and links at the next update.
    panelCalls.knobParameter = [this](const juce::String& id) { return processorRef.hostParameter(id); };
    panelCalls.onPositionChosen = [this](int slot, int position) { processorRef.setSwitchPosition(slot, position); };
    panelCalls.onLinkToggled = [this](int link, bool on) { processorRef.setLinked(link, on); };
    panelCalls.wheel = &wheelGesture;
    panelCalls.display = &window.display();
}

void QuarnelEditor::wirePanels()
{
    aboutView.onClose = [this] { popovers.close(aboutView); };
    dossierOpener.onFailed = [this](const juce::File& file) { dossierNotOpened(file); };
    preferencesView.onChange = [this](const ui::Prefs& changed) { applySettings(changed); };
    preferencesView.onClose = [this] { popovers.close(preferencesView); };

    storedView.onRecall = [this](int row) { recallSnapshot(row); };
    storedView.onRename = [this](int row, const juce::String& name) {
        processorRef.renameStoredSetting(row, name.toStdString());
        updateNow();
    };
    storedView.onReplace = [this](int row) {
        processorRef.updateStoredSetting(row);
        updateNow();
    };
    storedView.onMove = [this](int from, int to) {
        processorRef.moveStoredSetting(from, to);
        storedView.setList(processorRef.storedSettings());
    };
    storedView.onDelete = [this](int row) {
        processorRef.deleteStoredSetting(row);
        const auto list = processorRef.storedSettings();
        storedView.setList(list);
        storedView.select(std::min(row, static_cast<int>(list.size()) - 1));
    };
    storedView.onAdd = [this] { addSnapshot(); };
}

void QuarnelEditor::wireResponseAndViewBar()
{
    curveView.onLayersChanged = [this](const ui::CurveView::Layers& layers) {
        prefs.curve = layers.curve;
        prefs.reference = layers.reference;
        prefs.phase = layers.phase;
        prefs.other = layers.other;
        prefs.scaleDb = layers.scaleDb;
        curveKey.reset();
        settingsChanged();
    };
    viewBar.onToggle = [this](int index) { toggleView(index); };
    splitter.onDrag = [this](float y) {
        if (const auto share = ui::splitterShare(window.state().shown.layout, y)) {
            prefs.schematicShare = *share;
            relayout();
        }
    };
    splitter.onDragEnd = [this] { settingsChanged(); };
}

void QuarnelEditor::openAtStoredSize()
{
    setResizable(true, false);
    resizeGrip = std::make_unique<ui::ResizeGrip>(this, getConstrainer());
    addAndMakeVisible(*resizeGrip);
    resizeGrip->setAlwaysOnTop(true);
    resizeGrip->onReleased = [this] { window.gripReleased(); };

    // The stored size is the window's, whatever the zoom; the plan sizes the window from it.
    window.open({static_cast<double>(prefs.width), static_cast<double>(prefs.height)},
                scroller.getScrollBarThickness());
    constructing = false;
}

QuarnelEditor::~QuarnelEditor()
{
    stopTimer();
    window.stop();
    removeMouseListener(&outsideClicks);
    removeMouseListener(&wheelWatch);
    aboutView.removeComponentListener(&panelShown);
    preferencesView.removeComponentListener(&panelShown);
    lookAndFeel.menuLayer = nullptr;
    if (settingsDirty || settingsUnwritten)
        saveSettings();
    setLookAndFeel(nullptr);
    // Members go in reverse order: the content first, then the worker (which waits for its
    // thread), the views and the look and feel last. A running audio preview stays in force in
    // the processor.
}

void QuarnelEditor::paint(juce::Graphics& g)
{
    // The window system shows the window again (an expose): the display wakes at once rather than
    // at its next watch.
    window.exposed();
    g.fillAll(lookAndFeel.palette()[ui::Slot::windowBackground]);
}

bool QuarnelEditor::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code > 255)
        return false;
    const int flags = key.getModifiers().withoutMouseButtons().getRawFlags();
    const int command = juce::ModifierKeys::commandModifier;
    const int commandShift = command | juce::ModifierKeys::shiftModifier;
    const bool z = code == 'z' || code == 'Z';
    const bool y = code == 'y' || code == 'Y';

    if (z && flags == command)
        processorRef.undo();
    else if ((y && flags == command) || (z && flags == commandShift))
        processorRef.redo();
    else
        return false;
    updateNow();
    return true;
}

void QuarnelEditor::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The gaps between the views lie on the editor itself, not in the scrolled content.
    if (!scroller.useMouseWheelMoveIfNeeded(e.getEventRelativeTo(&scroller), wheel))
        juce::AudioProcessorEditor::mouseWheelMove(e, wheel);
}

void QuarnelEditor::parentHierarchyChanged() { window.hierarchyChanged(constructing); }

void QuarnelEditor::takeUserDetails()
{
    userDetails = {ui::fromUtf8(prefs.author), ui::fromUtf8(prefs.company), ui::fromUtf8(prefs.contact)};
}

void QuarnelEditor::settingsChanged()
{
    settingsDirty = true;
    quietTicks = 0;
}

void QuarnelEditor::saveSettings()
{
    // The file may hold what other instances changed since this editor read it: only this editor's
    // own changes go over it. The language and the palette in force are there already: the editor
    // that chose them wrote them at once.
    settingsDirty = false;
    settingsUnwritten = !ui::Prefs::merged(ui::Prefs::load(), savedPrefs, prefs).save();
    if (settingsUnwritten) {
        // The old file is kept. The copy as last written stays the base, so that every change since
        // then goes out at the next save.
        settingsNotSaved();
        return;
    }
    savedPrefs = prefs;
}

// ---- Pop-overs and panels ----

void QuarnelEditor::OutsideClicks::mouseDown(const juce::MouseEvent& e) { editor->popovers.pressed(e.eventComponent); }

void QuarnelEditor::closePopovers() { popovers.closeAll(); }

void QuarnelEditor::placePanel(juce::Component& panel, ui::PanelScroller& holder, juce::Point<int> card)
{
    // The panel dims the whole part shown and centres its card there; where the card does not fit
    // it, the panel is as large as the card with its margins, and scrolls in its scroller.
    const auto visible = visiblePart();
    holder.setBounds(visible);
    holder.place(ui::planPanel({visible.getWidth(), visible.getHeight()}, card, holder.getScrollBarThickness()));
    holder.setVisible(panel.isVisible());
}

void QuarnelEditor::placeOpenPanels() { popovers.placeShownPanels(); }

void QuarnelEditor::openAbout()
{
    popovers.open(aboutView, [this] { aboutView.showNotices(false); });
}

void QuarnelEditor::openPreferences()
{
    popovers.open(preferencesView, [this] {
        preferencesView.prefs = prefs;
        preferencesView.makeFields();
        preferencesView.authorField->setText(ui::fromUtf8(prefs.author), juce::dontSendNotification);
        preferencesView.companyField->setText(ui::fromUtf8(prefs.company), juce::dontSendNotification);
        preferencesView.contactField->setText(ui::fromUtf8(prefs.contact), juce::dontSendNotification);
        preferencesView.colourFields(lookAndFeel.palette());
    });
}

void QuarnelEditor::applySettings(const ui::Prefs& changed)
{
    // The window's size is the editor's own: the panel's copy of it dates from its opening and
    // would bring back a size the window left since (a zoom there and back).
    const int width = prefs.width;
    const int height = prefs.height;
    // The language and the palette are every instance's. Both copies, the editor's and the
    // panel's, follow the ones in force (followProcessWideState): the panel's record holds another
    // language or palette only when the user chose it here.
    const bool languageChosen = changed.language != prefs.language;
    const bool paletteChosen = changed.palette != prefs.palette;
    const bool zoomChosen = changed.zoom != prefs.zoom;
    // The Standalone's window, where it lies before a zoom resizes it.
    const auto before = window.ownWindowBounds();
    prefs = changed;
    prefs.width = width;
    prefs.height = height;
    settingsChanged();

    // A zoom the user chooses is every editor's, and scales this window as the user's choice.
    if (zoomChosen) {
        ui::askedZoom.store(prefs.zoom);
        window.follow(ui::WindowEvent::Kind::zoomChosen);
    }

    ui::setCurrentPalette(prefs.palette > 0 ? 1 : 0);
    ui::Strings::get().setLanguage(ui::fromUtf8(prefs.language));
    // Another instance opened or made from now on reads the language and the palette from the
    // file: they are written at once, not after a quiet second.
    if (languageChosen || paletteChosen || zoomChosen)
        saveSettings();
    processorRef.setSeries(plugin::seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors));

    languageOrPaletteChanged();
    updateNow();
    preferencesView.repaint();

    // A zoom that resized the window leaves it where it was centred, on the screen; the panel's
    // dimming covers the part of the window the screen shows where it now lies.
    if (window.placeAfterZoom(before))
        placeOpenPanels();
}

void QuarnelEditor::toggleSnapshots()
{
    if (prefs.showStored && !prefs.controls)
        prefs.controls = true;
    else if (prefs.showStored)
        prefs.showStored = false;
    else {
        prefs.showStored = true;
        prefs.controls = true;
    }
    settingsChanged();
    // The panel takes its room from the views: the window keeps its size and its one minimum.
    window.follow(ui::WindowEvent::Kind::panel);
    // The panel opens at the views' top left, in view; closed, it leaves no sideways offset.
    scroller.setViewPosition(0, prefs.showStored ? 0 : scroller.getViewPositionY());
    repaint();
}

// ---- Layout ----

QuarnelEditor::View QuarnelEditor::view() const
{
    return {window.state().shown.zoom,
            prefs,
            window.state().shown.layout,
            scroller,
            topBar,
            sectionViews,
            facadeSections,
            facadeKey,
            curveKey,
            settingsDirty,
            meterLevels,
            constructing};
}

const ui::Knob* QuarnelEditor::View::knob(int index) const
{
    for (const auto& section : sections)
        for (const auto* k : section->knobs)
            if (index-- == 0)
                return k;
    return nullptr;
}

float QuarnelEditor::zoomScale() const { return static_cast<float>(window.state().shown.zoom) / 100.0f; }

ui::LayoutInput QuarnelEditor::layoutInput() const
{
    ui::LayoutInput in;
    in.sections = facadeSections;
    in.showControls = prefs.controls;
    in.showResponse = prefs.response;
    in.showSchematic = prefs.schematic;
    in.schematicShare = prefs.schematicShare;
    in.showStored = prefs.showStored && prefs.controls;

    const auto& texts = ui::Strings::get();
    in.titleWidth = ui::textWidth(texts.lookup("app.title"), ui::fonts::sans(15.0f, true, 3.0f));
    in.compensateWidth = ui::textWidth(texts.lookup("top.compensate"), ui::fonts::sans(12.0f));
    in.gainLabelWidth = ui::textWidth(texts.lookup("top.gain"), ui::fonts::sans(10.0f, false, 1.5f));
    in.storedWidth = ui::textWidth(texts.lookup("top.stored"), ui::fonts::sans(12.0f));
    return in;
}

void QuarnelEditor::relayout() { window.follow(ui::WindowEvent::Kind::views); }

plugin::EditorWindow::Hooks QuarnelEditor::windowHooks()
{
    plugin::EditorWindow::Hooks hooks;
    hooks.layoutInput = [this] { return layoutInput(); };
    hooks.askedZoom = [this] { return prefs.zoom; };
    hooks.setLimits = [this](const ui::WindowPlan& limits) {
        setResizeLimits(limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    };
    hooks.limitsChanged = [this] {
        if (onLimitsChanged)
            onLimitsChanged();
    };
    hooks.store = [this](juce::Point<int> size) { storeChosenSize(size); };
    hooks.layOut = [this](const ui::WindowPlan& shown) { layOut(shown); };
    hooks.placePanels = [this] { placeOpenPanels(); };
    hooks.keys = [this](const juce::KeyPress& key) { return keyPressed(key); };
    hooks.keepsHouse = [this](bool on) { processorRef.displayKeepsHouse(on); };
    hooks.caughtUp = [this] {
        // The levels heard while hidden are past: the meters start again from what plays now.
        for (int channel = 0; channel < 2; ++channel) processorRef.takePeak(channel);
        // What changed while nothing was drawn (a knob or the gain a host moved) shows at once.
        repaint();
    };
    hooks.stopped = [this] {
        // Nobody edits a hidden window: its unsaved settings go out at once.
        if (settingsDirty)
            saveSettings();
    };
    hooks.tick = [this] { tick(); };
    return hooks;
}

void QuarnelEditor::layOut(const ui::WindowPlan& shown)
{
    const int limited = shown.limited ? shown.zoom : 0;
    if (preferencesView.limitedZoom != limited) {
        preferencesView.limitedZoom = limited;
        preferencesView.repaint();
    }
    scroller.setBounds(shown.viewsArea);
    scrolled.setSize(shown.scrolledWidth, shown.scrolledHeight);
    applyLayout(shown, zoomScale());
}

void QuarnelEditor::applyLayout(const ui::WindowPlan& shown, float scale)
{
    const auto& input = shown.layoutInput;
    const auto& result = shown.layout;
    // The views scroll with the content, the top bar's room above them out of view.
    content.setTransform(juce::AffineTransform::scale(scale).translated(0.0f, static_cast<float>(-shown.barHeight)));
    content.setBounds(0, 0, static_cast<int>(std::ceil(input.width)), static_cast<int>(std::ceil(input.height)));

    // The bars stay in place, as wide as the window.
    const auto& bars = shown.bars;
    topBar.setTransform(juce::AffineTransform::scale(scale));
    topBar.setBounds(ui::roundedForChild(bars.bar));
    topBar.layout = bars;
    topBar.repaint();
    viewBar.setTransform(
        juce::AffineTransform::scale(scale).translated(0.0f, static_cast<float>(getHeight() - shown.viewBarHeight)));
    viewBar.setBounds(0, 0, ui::roundedForChild(bars.viewBarArea).getWidth(), static_cast<int>(ui::kViewBarHeight));
    overlay.setTransform(juce::AffineTransform::scale(scale));
    overlay.setBounds(0, 0, static_cast<int>(std::ceil(static_cast<float>(getWidth()) / scale)),
                      static_cast<int>(std::ceil(static_cast<float>(getHeight()) / scale)));

    for (std::size_t i = 0; i < sectionViews.size(); ++i) {
        auto& view = *sectionViews[i];
        const bool visible = prefs.controls && i < result.sections.size();
        view.setVisible(visible);
        if (visible)
            view.place(result.sections[i]);
    }

    curveView.setVisible(prefs.response);
    curveView.setBounds(ui::roundedForChild(result.responseArea));
    schematicView.setVisible(prefs.schematic);
    schematicView.setBounds(ui::roundedForChild(result.schematicArea));

    placeOpenPanels();

    const bool storedShown = result.storedPanel.getWidth() > 0.0f && result.storedPanel.getHeight() > 0.0f;
    storedView.setVisible(storedShown);
    if (storedShown)
        storedView.setBounds(ui::roundedForChild(result.storedPanel));
    if (topBar.storedShown != storedShown) {
        topBar.storedShown = storedShown;
        topBar.repaint();
    }

    splitter.setVisible(prefs.response && prefs.schematic);
    splitter.setBounds(ui::roundedForChild(result.splitterArea));
    const bool views[ui::View::kCount] = {prefs.controls, prefs.response, prefs.schematic};
    if (!std::equal(std::begin(views), std::end(views), std::begin(viewBar.shown))) {
        std::copy(std::begin(views), std::end(views), std::begin(viewBar.shown));
        viewBar.repaint();
    }
    repaint();
}

void QuarnelEditor::resized()
{
    // A size the editor did not set itself: the user's drag of the grip, the window manager's size
    // of the editor's own window, or a host's answer.
    window.sized(resizeGrip != nullptr && resizeGrip->isMouseButtonDown(), constructing);
    repaintCountdown = {3, 9, 18};
}

void QuarnelEditor::toggleView(int index)
{
    using ui::View;
    if (index < 0 || index >= View::kCount)
        return;
    bool shown[View::kCount] = {prefs.controls, prefs.response, prefs.schematic};
    const bool was = shown[index];
    shown[index] = !shown[index];
    if (!shown[View::controls] && !shown[View::response] && !shown[View::schematic])
        return;

    const auto& layout = window.state().shown.layout;
    const float heights[View::kCount] = {layout.controlsHeight, layout.responseArea.getHeight(),
                                         layout.schematicArea.getHeight()};
    // A view shown again asks for the height it had when it was hidden (300 the first time).
    const auto i = static_cast<std::size_t>(index);
    if (was)
        lastHeights[i] = heights[i];
    const float asked = lastHeights[i] > 0.0f ? lastHeights[i] : 300.0f;

    prefs.controls = shown[View::controls];
    prefs.response = shown[View::response];
    prefs.schematic = shown[View::schematic];

    if (!was && index != View::controls && shown[View::response] && shown[View::schematic]) {
        // The view shown takes its height from the band the other one had alone, less the splitter.
        const float band = layout.viewsHeight - ui::kSplitterHeight;
        const float hs = index == View::schematic ? asked : band - asked;
        if (band > 0.0f)
            prefs.schematicShare = std::clamp(hs / band, 0.05f, 0.95f);
    }
    settingsChanged();
    curveKey.reset();

    // The window keeps its size and its zoom: the views that remain take the room, a view shown
    // takes its share of it, and the window grows only as far as the new minimum needs.
    relayout();
}

// ---- Timer ----

void QuarnelEditor::timerCallback()
{
    if (window.display().awake)
        followSettingsFile();
    window.watchStep();
}

void QuarnelEditor::tick()
{
    // First, so that a switch a host moved shows with its linked one and its circuit at this tick.
    if (window.keepingHouse())
        processorRef.housekeep();

    for (auto& countdown : repaintCountdown)
        if (countdown > 0 && --countdown == 0)
            repaint();

    window.tick();

    updateNow();
    updateMeters();

    if (settingsDirty) {
        const int quiet = quietTicks++;
        if (quiet >= 30)
            saveSettings();
    }
}

void QuarnelEditor::updateMeters()
{
    for (int channel = 0; channel < 2; ++channel) {
        const float peak = processorRef.takePeak(channel);
        const float level = peak > 1e-6f ? 20.0f * std::log10(peak) : -120.0f;
        auto& shown = meterLevels[static_cast<std::size_t>(channel)];
        shown = std::max(shown - 1.5f, level);
    }
    const auto* bus = processorRef.getBus(false, 0);
    const bool stereo = bus != nullptr && bus->getNumberOfChannels() >= 2;
    const bool clip = processorRef.clipped();

    // A level the meter shows no differently from what it drew (steady, or below its bottom)
    // paints nothing.
    const float length = topBar.layout.meter.getWidth();
    if (!ui::meterMoved(topBar.meterDb[0], meterLevels[0], length) &&
        !ui::meterMoved(topBar.meterDb[1], meterLevels[1], length) && stereo == topBar.stereo && clip == topBar.clipLit)
        return;
    topBar.meterDb[0] = meterLevels[0];
    topBar.meterDb[1] = meterLevels[1];
    topBar.stereo = stereo;
    topBar.clipLit = clip;

    // Only the meters and the clip light are repainted, not the whole bar.
    topBar.repaintMeters();
}

// ---- Update loop ----

void QuarnelEditor::updateNow()
{
    followProcessWideState();
    rebuildFacadeIfNeeded();

    const qrn::Setup setup = processorRef.setupWithParameters();
    const auto description = processorRef.currentDescription();
    if (description == nullptr)
        return;
    updateSectionViews(*description, setup);
    // The curve and the switches' frequencies show the circuit as heard (a previewed candidate in
    // place of the applied values); the drawing and the panel show the circuit as applied.
    const qrn::Setup heard = processorRef.setupToHear();
    updateCurve(heard);
    requestFrequencies(description, heard);
    takeWorkerResult(*description);

    takeStoredZoom(*description);
    updateUndoButtons();
    // The list replaces the shown one only when it differs.
    storedView.setList(processorRef.storedSettings());
    updateDrawingSeries();
    updateTitleBlock();
    updateWindowTitle();
    updatePicture(*description, setup);
    // Only the zones whose circuit, source and load or memory changed.
    topBar.refreshShown();
}

void QuarnelEditor::followProcessWideState()
{
    // The memory is this instance's: the host or a snapshot may have changed it since the last
    // tick. The language and the palette are process-wide: another instance may have changed them.
    const int memory = processorRef.liveMemory() > 0 ? 1 : 0;
    if (lookAndFeel.memory() != memory) {
        lookAndFeel.setMemory(memory);
        languageOrPaletteChanged();
    }
    auto& texts = ui::Strings::get();
    if (texts.revision() != seenRevision || ui::current.load() != seenPalette) {
        // This editor's copy and its open panel show them as they are in force, so that a change of
        // another setting here does not bring back the old ones.
        prefs.language = texts.current().toStdString();
        prefs.palette = ui::current.load();
        preferencesView.prefs.language = prefs.language;
        preferencesView.prefs.palette = prefs.palette;
        languageOrPaletteChanged();
    }
    // So is the zoom asked: the window plans itself once for another editor's choice, and keeps
    // it out of the settings it writes (it is not this editor's change).
    if (const int zoom = ui::askedZoom.load(); zoom > 0 && zoom != prefs.zoom) {
        savedPrefs.zoom = zoom;
        preferencesView.prefs.zoom = zoom;
        preferencesView.repaint();
        prefs.zoom = zoom;
        window.follow(ui::WindowEvent::Kind::zoomFollowed);
    }
}

void QuarnelEditor::storeChosenSize(juce::Point<int> size)
{
    if (size.x != prefs.width || size.y != prefs.height) {
        prefs.width = size.x;
        prefs.height = size.y;
        settingsChanged();
    }
}

void QuarnelEditor::requestFrequencies(const std::shared_ptr<const qrn::Schematic>& description,
                                       const qrn::Setup& heard)
{
    const auto key = ui::requestKey(*description, processorRef.editCount(), heard, prefs.resistors, prefs.capacitors,
                                    prefs.inductors);
    if (key == requestKey)
        return;
    requestKey = key;
    ++generation;
    worker.post(description, qrn::heardSetup(*description, heard, processorRef.currentSeries()), generation);
}

void QuarnelEditor::takeStoredZoom(const qrn::Schematic& schematic)
{
    // Restored only when the description changes, never while the user zooms.
    if (&schematic == viewSchematic)
        return;
    viewSchematic = &schematic;
    schematicView.view = processorRef.schematicView();
    schematicView.repaint();
}

void QuarnelEditor::updateUndoButtons()
{
    const bool undoable = processorRef.canUndo();
    const bool redoable = processorRef.canRedo();
    if (undoable == schematicView.canUndo && redoable == schematicView.canRedo)
        return;
    schematicView.canUndo = undoable;
    schematicView.canRedo = redoable;
    schematicView.repaint();
}

void QuarnelEditor::updateDrawingSeries()
{
    // The series the drawing's value labels are checked against.
    const auto chosen = plugin::seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors);
    const std::array<qrn::Series, 3> drawingSeries{chosen.resistors, chosen.capacitors, chosen.inductors};
    if (drawingSeries == schematicView.series)
        return;
    schematicView.series = drawingSeries;
    if (schematicView.schematic != nullptr) {
        schematicView.rebuild();
        schematicView.repaint();
    }
}

void QuarnelEditor::updateTitleBlock()
{
    // The title block takes the user's details once per circuit; the drawing shows it with the
    // generator text.
    processorRef.prefillTitleBlock(userDetails.author.toStdString(), userDetails.company.toStdString(),
                                   userDetails.contact.toStdString());
    const auto block = processorRef.titleBlock();
    static const juce::String generator(qrn::kProductText);
    if (block == schematicView.titleBlock && generator == schematicView.productText)
        return;
    schematicView.titleBlock = block;
    schematicView.productText = generator;
    if (schematicView.schematic != nullptr) {
        schematicView.rebuild();
        schematicView.updateTooltip();
        schematicView.repaint();
    }
}

void QuarnelEditor::updatePicture(const qrn::Schematic& schematic, const qrn::Setup& setup)
{
    // Only while the drawing is shown: showing it again brings it up to date.
    if (!prefs.schematic)
        return;
    const auto picture = ui::pictureKey(&schematic, processorRef.editCount(), setup);
    const bool otherCircuit = &schematic != schematicView.schematic;
    if (!otherCircuit && picture == schematicView.pictureKey)
        return;
    schematicView.schematic = &schematic;
    schematicView.setup = setup;
    schematicView.pictureKey = picture;
    schematicView.rebuild();
    if (otherCircuit) {
        schematicView.hoverHit = -1;
        schematicView.tooltip.clear();
    }
    schematicView.updateTooltip();
    schematicView.repaint();
}

void QuarnelEditor::updateSectionViews(const qrn::Schematic& schematic, const qrn::Setup& setup)
{
    for (auto& view : sectionViews) {
        for (auto* column : view->columns) {
            const int p = qrn::effectivePosition(schematic, setup, column->switchIndex);
            if (p != column->position) {
                column->position = p;
                column->repaint();
                view->repaintLinksOf(column);
            }
        }
        for (std::size_t i = 0; i < view->linkButtons.size() && i < view->linkPairs.size(); ++i) {
            auto* button = view->linkButtons[i];
            const int link = schematic.linkOfSwitch(view->linkPairs[i].first->switchIndex);
            // As the sound takes it: a link the setup has no flag for keeps the description's state.
            const bool linked = qrn::linkIsSet(schematic, setup, link);
            if (linked != button->linked) {
                button->linked = linked;
                view->repaintLink(i);
            }
        }
    }
}

void QuarnelEditor::takeWorkerResult(const qrn::Schematic& schematic)
{
    ui::FrequencyWorker::Result result;
    int answered = -1;
    if (!worker.take(result, answered) || answered != generation)
        return;

    const auto inactive = [&](int control) {
        return control >= 0 && static_cast<std::size_t>(control) < result.active.size() &&
               !result.active[static_cast<std::size_t>(control)];
    };
    for (auto& view : sectionViews) {
        for (auto* column : view->columns) {
            const auto index = static_cast<std::size_t>(column->switchIndex);
            if (column->switchIndex < 0 || index >= result.frequencies.size())
                continue;
            if (!sameFrequencies(result.frequencies[index], column->frequencies)) {
                column->frequencies = result.frequencies[index];
                column->repaint();
            }
            const bool off = inactive(schematic.switchControl(column->switchIndex));
            if (off != column->inactive) {
                column->inactive = off;
                column->setAlpha(off ? kInactiveAlpha : 1.0f);
                column->repaint();
            }
        }
        for (auto* knob : view->knobs) {
            const bool off = inactive(schematic.knobControl(knob->slot));
            if (off != knob->inactive) {
                knob->inactive = off;
                knob->setAlpha(off ? kInactiveAlpha : 1.0f);
            }
        }
    }
}

void QuarnelEditor::languageOrPaletteChanged()
{
    auto& texts = ui::Strings::get();
    seenRevision = texts.revision();
    seenPalette = ui::current.load();
    lookAndFeel.refresh();
    ui::installFrameworkTexts();
    processorRef.useLanguage(texts.current().toStdString());
    processorRef.refreshParameterNames();
    if (!constructing)
        rebuildFacadeIfNeeded();
    curveKey.reset();
    // Labels and texts of the drawing depend on the language.
    schematicView.pictureKey.reset();
    if (schematicView.schematic != nullptr) {
        schematicView.rebuild();
        schematicView.updateTooltip();
    }
    schematicView.repaint();
    if (preferencesView.isVisible())
        preferencesView.colourFields(lookAndFeel.palette());
    relayout();
    for (auto* child : getChildren()) child->repaint();
    for (auto* child : content.getChildren()) child->repaint();
    for (auto* child : overlay.getChildren()) child->repaint();
    repaint();
    if (onLookChanged)
        onLookChanged();
}

void QuarnelEditor::rebuildFacadeIfNeeded()
{
    const auto [description, setup] = processorRef.currentCircuit();
    if (description == nullptr)
        return;
    auto sections = ui::facadeSections(*description, setup);
    auto key = ui::facadeKey(sections);
    if (description == facadeSchematic && key == facadeKey)
        return;

    facadeSchematic = description;
    facadeKey = key;
    facadeSections = std::move(sections);

    while (!sectionViews.empty()) sectionViews.pop_back();  // last first, with their children
    for (const auto& section : facadeSections) {
        auto view = std::make_unique<ui::SectionView>(panelCalls, *description, section);
        content.addChildComponent(*view, 0);  // behind every other child
        sectionViews.push_back(std::move(view));
    }
    // The new columns have no frequencies yet and the curves may depend on the new description.
    requestKey.reset();
    curveKey.reset();
    relayout();
}

void QuarnelEditor::updateCurve(const qrn::Setup& heard)
{
    if (!prefs.response)
        return;

    const auto description = processorRef.currentDescription();
    if (description == nullptr)
        return;
    const double gainDb = processorRef.outputGainDb();
    const bool withReference = curveView.layers.reference;
    const auto key = ui::curveKey(description.get(), processorRef.editCount(), gainDb, withReference, heard,
                                  prefs.resistors, prefs.capacitors, prefs.inductors);
    if (key == curveKey)
        return;
    curveKey = key;

    auto curves = ui::computeResponseCurves(*description, heard, processorRef.currentSeries(), gainDb, withReference);
    curveView.data.frequencies = std::move(curves.frequencies);
    curveView.data.curve = std::move(curves.curve);
    curveView.data.phase = std::move(curves.phase);
    curveView.data.reference = std::move(curves.reference);
    curveView.data.curveValid = curves.curveValid;
    curveView.data.referenceValid = curves.referenceValid;
    curveView.data.other = std::move(curves.other);
    curveView.hasOther = curves.hasOther;
    curveView.otherIsExact = curves.otherIsExact;
    curveView.repaint();
}
