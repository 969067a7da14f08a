#include "plugin/standalone_window.h"

#include "plugin/editor.h"
#include "plugin/standalone_frame.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/strings.h"
#include "ui/window_place.h"

namespace plugin::standalone {
namespace {

using ui::Slot;

// The keys JUCE's own Standalone window kept its place under: a window placed by an earlier
// version opens where it was.
constexpr const char* kWindowX = "windowX";
constexpr const char* kWindowY = "windowY";
constexpr int kNoPlace = -100;

template <typename T>
void findAll(juce::Component& parent, std::vector<T*>& found)
{
    if (auto* item = dynamic_cast<T*>(&parent))
        found.push_back(item);
    for (auto* child : parent.getChildren()) findAll(*child, found);
}

}  // namespace

juce::File settingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options.getDefaultFile();
}

// ---- The notice that the input is muted ----

MuteBanner::MuteBanner()
{
    setOpaque(true);
    unmute.onClick = [this] {
        if (onUnmute)
            onUnmute();
    };
    addAndMakeVisible(unmute);
    retranslate();
}

void MuteBanner::retranslate()
{
    const auto& texts = ui::Strings::get();
    message = texts.lookup("audio.muted");
    unmute.setButtonText(texts.lookup("audio.unmute"));
    resized();
    repaint();
}

void MuteBanner::paint(juce::Graphics& g)
{
    const auto& p = ui::paletteOf(*this);
    auto r = getLocalBounds().toFloat();
    g.setColour(p[Slot::raised]);
    g.fillRect(r);
    g.setColour(p[Slot::outline]);
    g.fillRect(r.removeFromBottom(1.0f));
    // A small warning mark, then the message.
    const auto mark = juce::Rectangle<float>(14.0f, r.getCentreY() - 7.0f, 16.0f, 14.0f);
    juce::Path triangle;
    triangle.addTriangle(mark.getCentreX(), mark.getY(), mark.getRight(), mark.getBottom(), mark.getX(),
                         mark.getBottom());
    g.setColour(p[Slot::warning]);
    g.fillPath(triangle.createPathWithRoundedCorners(1.5f));
    auto textArea = r.withLeft(40.0f).withRight(static_cast<float>(unmute.getX()) - 12.0f);
    ui::drawText(g, message, ui::fonts::sans(13.0f), textArea, juce::Justification::centredLeft, p[Slot::text],
                 ui::Fit::ellipsis);
}

void MuteBanner::resized()
{
    const int width = static_cast<int>(std::ceil(ui::textWidth(unmute.getButtonText(), ui::fonts::sans(13.0f)))) + 28;
    auto r = getLocalBounds().withTrimmedBottom(1).reduced(8, 5);
    unmute.setBounds(r.removeFromRight(width));
}

// ---- The audio settings ----

AudioSettingsPanel::AudioSettingsPanel(juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs,
                                       juce::Value muteInput, bool offerMute)
    : selector(devices, 0, maxInputs, 0, maxOutputs, false, false, true, false),
      deviceManager(devices),
      offersMute(offerMute)
{
    setWantsKeyboardFocus(true);
    addAndMakeVisible(selector);
    mute.setClickingTogglesState(true);
    mute.getToggleStateValue().referTo(muteInput);
    if (offersMute)
        addAndMakeVisible(mute);
    close.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible(close);
    deviceManager.addChangeListener(this);
    retranslate();
}

AudioSettingsPanel::~AudioSettingsPanel() { deviceManager.removeChangeListener(this); }

void AudioSettingsPanel::retranslate()
{
    const auto& texts = ui::Strings::get();
    mute.setButtonText(texts.lookup("audio.muteInput"));
    close.setButtonText(texts.lookup("audio.close"));
    // The selector's own labels are the framework's texts, translated as they are made: it is
    // made again when the language changes under it.
    selector.sendLookAndFeelChange();
    relabelBufferSizes(selector);
    repaint();
}

juce::String AudioSettingsPanel::note() const
{
    int outputs = 0, inputs = 0;
    if (auto* type = deviceManager.getCurrentDeviceTypeObject()) {
        outputs = type->getDeviceNames(false).size();
        inputs = type->getDeviceNames(true).size();
    }
    const char* key = emptyDevicesNote(deviceManager.getAvailableDeviceTypes().size(), outputs, inputs);
    return *key == '\0' ? juce::String() : ui::Strings::get().lookup(key);
}

juce::Rectangle<int> AudioSettingsPanel::card() const
{
    constexpr int kWidth = 560;
    const int extra = 56 + (note().isNotEmpty() ? kNoteHeight : 0) + (offersMute ? 34 : 0) + 52;
    const int height = std::min(getHeight() - 24, selector.getHeight() + extra);
    return getLocalBounds().withSizeKeepingCentre(std::min(kWidth, getWidth() - 24), std::max(0, height));
}

void AudioSettingsPanel::paint(juce::Graphics& g)
{
    const auto& p = ui::paletteOf(*this);
    g.fillAll(p[Slot::windowBackground].withAlpha(0.6f));
    const auto c = card().toFloat();
    g.setColour(p[Slot::panel]);
    g.fillRoundedRectangle(c, 8.0f);
    g.setColour(p[Slot::outline]);
    g.drawRoundedRectangle(c.reduced(0.5f), 8.0f, 1.0f);
    ui::drawText(g, ui::Strings::get().lookup("audio.title"), ui::fonts::sans(15.0f, true),
                 c.reduced(24.0f, 0.0f).withTrimmedTop(18.0f).withHeight(22.0f), juce::Justification::centredLeft,
                 p[Slot::text]);
    if (const auto text = note(); text.isNotEmpty())
        ui::drawText(g, text, ui::fonts::sans(13.0f), noteArea.toFloat(), juce::Justification::centredLeft,
                     p[Slot::secondaryText]);
}

void AudioSettingsPanel::resized()
{
    auto c = card().reduced(16, 0);
    c.removeFromTop(56);
    auto buttons = c.removeFromBottom(52).withTrimmedBottom(12).withTrimmedTop(12);
    close.setBounds(buttons.removeFromRight(110));
    if (offersMute)
        mute.setBounds(c.removeFromBottom(34).withTrimmedLeft(8));
    noteArea = note().isNotEmpty() ? c.removeFromBottom(kNoteHeight).withTrimmedLeft(8) : juce::Rectangle<int>();
    // The selector sets its own height from what the device offers; only its width is ours.
    selector.setBounds(c.getX(), c.getY(), c.getWidth(), std::max(selector.getHeight(), 120));
}

bool AudioSettingsPanel::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey) {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void AudioSettingsPanel::mouseDown(const juce::MouseEvent& e)
{
    if (!card().contains(e.getPosition()) && onClose)
        onClose();
}

void AudioSettingsPanel::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The selector rebuilds its lists on the same change; relabel once it has.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<AudioSettingsPanel>(this)] {
        if (safe != nullptr) {
            relabelBufferSizes(safe->selector);
            safe->resized();
            safe->repaint();
        }
    });
}

void relabelBufferSizes(juce::Component& root)
{
    std::vector<juce::ComboBox*> boxes;
    findAll(root, boxes);
    for (auto* box : boxes) {
        // Asked before: a box whose shown text is not its item's any more says nothing is selected.
        const int selected = box->getSelectedId();
        bool relabelled = false;
        for (int i = 0; i < box->getNumItems(); ++i)
            if (const auto text = bufferSizeText(box->getItemText(i))) {
                box->changeItemText(box->getItemId(i), *text);
                relabelled = true;
            }
        // The box shows its selected item's text as it was when it was selected: a device that
        // runs (a JACK server's buffer) showed it in English.
        if (relabelled && selected != 0)
            box->setSelectedId(selected, juce::dontSendNotification);
    }
}

void offerLiveDeviceTypes(juce::AudioDeviceManager& devices)
{
    std::vector<juce::AudioIODeviceType*> dropped;
    for (auto* type : devices.getAvailableDeviceTypes()) {
        type->scanForDevices();
        const int found = type->getDeviceNames(false).size() + type->getDeviceNames(true).size();
        if (!offersDeviceType(type->getTypeName(), found))
            dropped.push_back(type);
    }
    const auto inUse = devices.getCurrentAudioDeviceType();
    bool inUseDropped = false;
    for (auto* type : dropped) {
        inUseDropped = inUseDropped || type->getTypeName() == inUse;
        devices.removeAudioDeviceType(type);
    }
    const auto& left = devices.getAvailableDeviceTypes();
    if ((inUseDropped || inUse.isEmpty()) && !left.isEmpty())
        devices.setCurrentAudioDeviceType(left.getFirst()->getTypeName(), true);
}

// ---- The window's content: the editor, the notice above it, the audio settings over both ----

class StandaloneWindow::Content : public juce::Component,
                                  private juce::ComponentListener,
                                  private juce::Value::Listener {
public:
    explicit Content(StandaloneWindow& w) : owner(w)
    {
        auto& processor = *owner.pluginHolder->processor;
        editor.reset(processor.createEditorIfNeeded());
        if (auto* quarnel = dynamic_cast<QuarnelEditor*>(editor.get()))
            quarnel->onAudioSettings = [this] { owner.openAudioSettings(); };
        editor->addComponentListener(this);
        addAndMakeVisible(*editor);
        banner.onUnmute = [this] { muted.setValue(false); };
        addChildComponent(banner);
        muted.referTo(owner.pluginHolder->getMuteInputValue());
        muted.addListener(this);
        followMuting();
    }

    ~Content() override
    {
        panel.reset();
        editor->removeComponentListener(this);
        owner.pluginHolder->processor->editorBeingDeleted(editor.get());
        editor.reset();
    }

    int bannerHeight() const { return banner.isVisible() ? kMuteBannerHeight : 0; }
    juce::ComponentBoundsConstrainer* editorConstrainer() const { return editor->getConstrainer(); }

    void openPanel()
    {
        if (panel == nullptr) {
            auto& holder = *owner.pluginHolder;
            int inputs = 0, outputs = 0;
            if (auto* bus = holder.processor->getBus(true, 0))
                inputs = std::max(0, bus->getDefaultLayout().size());
            if (auto* bus = holder.processor->getBus(false, 0))
                outputs = std::max(0, bus->getDefaultLayout().size());
            panel = std::make_unique<AudioSettingsPanel>(holder.deviceManager, inputs, outputs,
                                                         holder.getMuteInputValue(),
                                                         holder.getProcessorHasPotentialFeedbackLoop());
            panel->onClose = [this] { owner.closeAudioSettings(); };
            addChildComponent(*panel);
        }
        panel->setBounds(getLocalBounds());
        panel->setVisible(true);
        panel->toFront(true);
        panel->grabKeyboardFocus();
    }

    void closePanel()
    {
        if (panel == nullptr || !panel->isVisible())
            return;
        panel->setVisible(false);
        // Not deleted within its own button's click: a later message does it.
        juce::MessageManager::callAsync([safe = juce::Component::SafePointer<Content>(this)] {
            if (safe != nullptr && safe->panel != nullptr && !safe->panel->isVisible())
                safe->panel.reset();
        });
        editor->grabKeyboardFocus();
    }

    void retranslate()
    {
        banner.retranslate();
        if (panel != nullptr)
            panel->retranslate();
    }

    void resized() override
    {
        auto r = getLocalBounds();
        if (banner.isVisible())
            banner.setBounds(r.removeFromTop(kMuteBannerHeight));
        // The window manager's size goes to the editor as it is: the editor's window plan follows
        // it or asks for another (a size no one can have chosen), which this window then takes.
        if (followingEditor)
            editor->setTopLeftPosition(r.getTopLeft());
        else
            editor->setBounds(r);
        if (panel != nullptr)
            panel->setBounds(getLocalBounds());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    MuteBanner banner;
    std::unique_ptr<AudioSettingsPanel> panel;

private:
    void componentMovedOrResized(juce::Component&, bool, bool) override { fitEditor(); }

    void valueChanged(juce::Value&) override { followMuting(); }

    void followMuting()
    {
        const bool shown = owner.pluginHolder->getProcessorHasPotentialFeedbackLoop() &&
                           static_cast<bool>(muted.getValue());
        banner.setVisible(shown);
        fitEditor();
        resized();
    }

    // The content takes the editor's size, and the notice's height above it.
    void fitEditor()
    {
        const juce::ScopedValueSetter<bool> following(followingEditor, true);
        setSize(editor->getWidth(), editor->getHeight() + bannerHeight());
    }

    StandaloneWindow& owner;
    juce::Value muted;
    bool followingEditor = false;
};

// ---- The window ----

StandaloneWindow::StandaloneWindow(SettingsStore* settings)
    : juce::DocumentWindow("Quarnel", ui::table(ui::current.load(), 0)[Slot::windowBackground],
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setLookAndFeel(&look);
    setUsingNativeTitleBar(false);
    setTitleBarHeight(kTitleBarHeight);
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    constrainer.window = this;
    setConstrainer(&constrainer);
    store = settings;

    pluginHolder = std::make_unique<juce::StandalonePluginHolder>(settings, false);
    offerLiveDeviceTypes(pluginHolder->deviceManager);
    setContentOwned(new Content(*this), true);
    setResizable(true, false);

    std::optional<juce::Point<int>> saved;
    if (settings != nullptr) {
        const int x = settings->getIntValue(kWindowX, kNoPlace);
        const int y = settings->getIntValue(kWindowY, kNoPlace);
        if (x != kNoPlace && y != kNoPlace)
            saved = juce::Point<int>(x, y);
    }
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* display = displays.getPrimaryDisplay()) {
        auto area = display->userArea;
        if (saved)
            if (const auto* near = displays.getDisplayForPoint(*saved))
                area = near->userArea;
        ui::PlaceAsk opens;
        opens.why = ui::PlaceAsk::Why::opens;
        opens.window = getBounds();
        opens.place = saved;
        opens.userArea = area;
        setTopLeftPosition(ui::windowPlace(opens).getPosition());
        // Held whether it was kept or is the centre: the first window of a fresh home, too, was
        // put in the corner now and then.
        placeAsked = getPosition();
    }
    if (auto* quarnel = editor())
        setName(quarnel->windowTitle());
    nameThePeer();
    seenRevision = ui::Strings::get().revision();
    // The frame takes its instance's memory at once, not at the first tick.
    seenPalette = -1;
    followLook();
    if (auto* quarnel = editor()) {
        quarnel->onLookChanged = [this] { followLook(); };
        quarnel->onLimitsChanged = [this] { publishLimits(); };
    }
    // A settings file that could not be read is said once, when the window shows: the devices and
    // the state it held are not a silent loss.
    if (settings != nullptr)
        if (const auto notice = readingNotice(*settings))
            juce::MessageManager::callAsync([safe = juce::Component::SafePointer<StandaloneWindow>(this),
                                             key = notice->key, path = notice->file.getFullPathName()] {
                if (safe != nullptr)
                    if (auto* quarnel = safe->editor())
                        quarnel->showNotice(ui::Strings::get().tr(key, path));
            });
}

StandaloneWindow::~StandaloneWindow()
{
    if (auto* quarnel = editor()) {
        quarnel->onLookChanged = nullptr;
        quarnel->onLimitsChanged = nullptr;
    }
    if (auto* settings = pluginHolder->settings.get()) {
        settings->setValue(kWindowX, getX());
        settings->setValue(kWindowY, getY());
    }
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
    setLookAndFeel(nullptr);
}

StandaloneWindow::Content* StandaloneWindow::content() const { return dynamic_cast<Content*>(getContentComponent()); }

QuarnelEditor* StandaloneWindow::editor() const
{
    auto* c = content();
    return c != nullptr ? dynamic_cast<QuarnelEditor*>(c->editor.get()) : nullptr;
}

MuteBanner& StandaloneWindow::banner() { return content()->banner; }

AudioSettingsPanel* StandaloneWindow::audioSettings() const
{
    auto* c = content();
    return c != nullptr && c->panel != nullptr && c->panel->isVisible() ? c->panel.get() : nullptr;
}

void StandaloneWindow::saveState()
{
    pluginHolder->savePluginState();
    pluginHolder->saveAudioDeviceState();
    if (auto* settings = pluginHolder->settings.get()) {
        settings->setValue(kWindowX, getX());
        settings->setValue(kWindowY, getY());
    }
    saveSettings();
}

void StandaloneWindow::saveSettings()
{
    if (store == nullptr || store->saveIfNeeded())
        return;
    if (auto* quarnel = editor())
        quarnel->showNotice(ui::Strings::get().tr("settings.writeError", store->file().getFullPathName()));
}

void StandaloneWindow::openAudioSettings()
{
    if (auto* c = content())
        c->openPanel();
}

void StandaloneWindow::closeAudioSettings()
{
    if (auto* c = content())
        c->closePanel();
    // The devices chosen are kept at once, not only when the application quits.
    pluginHolder->saveAudioDeviceState();
    saveSettings();
}

void StandaloneWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    if (isVisible() && shownAt == 0)
        shownAt = juce::Time::getMillisecondCounter();
}

SizeLimits StandaloneWindow::sizeLimits()
{
    auto* c = content();
    auto* inner = c != nullptr ? c->editorConstrainer() : nullptr;
    if (inner == nullptr || inner->getMinimumWidth() <= 0)
        return {};
    const auto border = getContentComponentBorder().addedTo(juce::BorderSize<int>(c->bannerHeight(), 0, 0, 0));
    const int across = border.getLeftAndRight();
    const int down = border.getTopAndBottom();
    SizeLimits limits{inner->getMinimumWidth() + across, inner->getMinimumHeight() + down, 0, 0};
    // A host's editor has no maximum of its own (the framework's "none" is a huge one).
    constexpr int kNone = 1 << 24;
    if (inner->getMaximumWidth() < kNone && inner->getMaximumHeight() < kNone) {
        limits.maxWidth = inner->getMaximumWidth() + across;
        limits.maxHeight = inner->getMaximumHeight() + down;
    }
    return limits;
}

void StandaloneWindow::publishLimits()
{
    if (auto* peer = getPeer())
        publishSizeLimits(*peer, sizeLimits());
}

void StandaloneWindow::paintOverChildren(juce::Graphics& g)
{
    juce::DocumentWindow::paintOverChildren(g);
    // The framework lets its image of the window go after three seconds without a paint; making it
    // again, before this paint, it writes the window's hints anew (it places the window again,
    // against a window system that reported a stale place), without the limits.
    constexpr juce::uint32 kImageKeptMs = 2500;
    const auto now = juce::Time::getMillisecondCounter();
    if (paintedAt == 0 || now - paintedAt >= kImageKeptMs)
        publishLimits();
    paintedAt = now;
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    publishLimits();
    holdPlace();
}

void StandaloneWindow::moved()
{
    juce::DocumentWindow::moved();
    publishLimits();
    holdPlace();
}

void StandaloneWindow::holdPlace()
{
    if (!placeAsked || shownAt == 0)
        return;
    // Only the window manager's moves as it maps the window: a person's drag, or a moment gone, ends
    // the hold.
    constexpr juce::uint32 kHoldMs = 1500;
    if (juce::Time::getMillisecondCounter() - shownAt > kHoldMs ||
        juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()) {
        placeAsked.reset();
        return;
    }
    ui::PlaceAsk mapping;
    mapping.why = ui::PlaceAsk::Why::mapping;
    mapping.window = getBounds();
    mapping.place = placeAsked;
    const auto limits = sizeLimits();
    mapping.minimum = {limits.minWidth, limits.minHeight};
    if (auto* quarnel = editor(); quarnel != nullptr && content() != nullptr) {
        const auto asked = quarnel->windowState().asked;
        const auto border = getContentComponentBorder().addedTo(
            juce::BorderSize<int>(content()->bannerHeight(), 0, 0, 0));
        if (asked.x > 0 && asked.y > 0)
            mapping.asked = {asked.x + border.getLeftAndRight(), asked.y + border.getTopAndBottom()};
    }
    const auto target = ui::windowPlace(mapping);
    if (getBounds() != target)
        setBounds(target);
}

void StandaloneWindow::closeButtonPressed()
{
    saveState();
    if (onClose)
        onClose();
}

void StandaloneWindow::setName(const juce::String& name)
{
    juce::DocumentWindow::setName(name);
    nameThePeer();
}

void StandaloneWindow::nameThePeer()
{
    auto* peer = getPeer();
    if (peer == nullptr || (peer == namedPeer && peerName == getName()))
        return;
    namedPeer = peer;
    peerName = getName();
    setUtf8WindowName(*peer, peerName);
}

void StandaloneWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();
    // A new peer (the window shown, or its style changed) takes the name once the framework has made
    // and shown it: naming it here, inside the framework's making of it, hands the X input queued so
    // far to the framework in the middle of that (the window was then now and then never mapped).
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<StandaloneWindow>(this)] {
        if (safe != nullptr)
            safe->nameThePeer();
    });
}

void StandaloneWindow::followLook()
{
    nameThePeer();
    const int revision = ui::Strings::get().revision();
    // The frame paints in the memory of the instance it holds, as the editor inside does.
    auto* quarnel = editor();
    const int memory = quarnel != nullptr ? quarnel->lookAndFeel.memory() : 0;
    const int palette = ui::current.load() * 2 + memory;
    if (revision == seenRevision && palette == seenPalette)
        return;
    seenRevision = revision;
    seenPalette = palette;
    look.setMemory(memory);
    setBackgroundColour(look.palette()[Slot::windowBackground]);
    if (auto* c = content())
        c->retranslate();
    // The title bar's button tooltips are made with the buttons.
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    repaint();
}

void StandaloneWindow::Constrainer::checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                const juce::Rectangle<int>& limits, bool top, bool left, bool bottom,
                                                bool right)
{
    // The editor's limits decide, less what the frame and the notice take around it.
    auto* c = window != nullptr ? window->content() : nullptr;
    auto* inner = c != nullptr ? c->editorConstrainer() : nullptr;
    if (inner == nullptr) {
        ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, top, left, bottom, right);
        return;
    }
    juce::BorderSize<int> border;
    if (auto* peer = window->getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            border = *frame;
    border =
        border.addedTo(window->getContentComponentBorder()).addedTo(juce::BorderSize<int>(c->bannerHeight(), 0, 0, 0));
    const auto requested = bounds;
    border.subtractFrom(bounds);
    inner->checkBounds(bounds, border.subtractedFrom(previous), limits, top, left, bottom, right);
    border.addTo(bounds);
    bounds = bounds.withPosition(requested.getPosition());
    if (top && !bottom)
        bounds = bounds.withBottomY(previous.getBottom());
    if (!top && bottom)
        bounds = bounds.withY(previous.getY());
    if (left && !right)
        bounds = bounds.withRightX(previous.getRight());
    if (!left && right)
        bounds = bounds.withX(previous.getX());
}

}  // namespace plugin::standalone
