#pragma once

// The Standalone's window: the editor in a frame of the interface's own drawing (title bar and
// buttons in the palette, fonts and language), a notice in the interface language while the audio
// input is muted, with the way to unmute beside it, and the audio settings in a panel themed like
// the editor's own. JUCE's StandalonePluginHolder keeps the audio and MIDI devices and writes the
// device settings and the plug-in's state into the application's settings; nothing else saves:
// the project files are the user's one way of keeping a piece of work.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
// The holder is a header of JUCE's own Standalone wrapper; its window class is not used.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "plugin/settings_store.h"
#include "plugin/standalone_look.h"
#include "plugin/standalone_x11.h"

#include <functional>
#include <memory>
#include <optional>

class QuarnelEditor;

namespace plugin::standalone {

// Where the Standalone keeps its settings: the file the framework's own Standalone kept
// (~/.config/Quarnel.settings on Linux), so that the devices, the input's muting, the plug-in's
// state and the window's place of earlier runs stay.
juce::File settingsFile();

// Across the top of the editor while the audio input is muted: why, and a button that unmutes.
class MuteBanner : public juce::Component {
public:
    MuteBanner();
    void retranslate();
    juce::String text() const { return message; }
    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onUnmute;
    juce::TextButton unmute;

private:
    juce::String message;
};

// The audio settings over the window's content: the framework's device selector (output, input,
// sample rate, buffer size) and the input's muting, on a card in the palette; Escape, the close
// button or a click beside the card closes it.
class AudioSettingsPanel : public juce::Component, private juce::ChangeListener {
public:
    AudioSettingsPanel(juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs, juce::Value muteInput,
                       bool offerMute);
    ~AudioSettingsPanel() override;

    void retranslate();
    juce::Rectangle<int> card() const;
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;

    // Why a list is empty (no sound card, no output, no input); empty when nothing is missing.
    juce::String note() const;

    std::function<void()> onClose;
    juce::AudioDeviceSelectorComponent selector;
    juce::ToggleButton mute;
    juce::TextButton close;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    juce::AudioDeviceManager& deviceManager;
    bool offersMute;
    static constexpr int kNoteHeight = 28;
    juce::Rectangle<int> noteArea;
};

// The framework writes its buffer sizes in English ("512 samples (10.7 ms)"): every list under
// `root` shows them in the interface language (bufferSizeText), the one selected included.
void relabelBufferSizes(juce::Component& root);

// Takes out of the device manager the device types the audio settings do not offer
// (offersDeviceType); when the type in use goes, the first one left is used.
void offerLiveDeviceTypes(juce::AudioDeviceManager& devices);

class StandaloneWindow : public juce::DocumentWindow {
public:
    // `settings` (not owned) keep the devices, the input's muting, the plug-in's state and the
    // window's place between runs.
    explicit StandaloneWindow(SettingsStore* settings);
    ~StandaloneWindow() override;

    // Writes the plug-in's state and the window's place into the settings, and the settings to
    // their file; a file that could not be written is left as it was, and a notice says so.
    void saveState();
    void openAudioSettings();
    void closeAudioSettings();

    juce::StandalonePluginHolder& holder() { return *pluginHolder; }
    QuarnelEditor* editor() const;
    MuteBanner& banner();
    AudioSettingsPanel* audioSettings() const;

    // What the close button and the window manager's close do; the application quits there.
    std::function<void()> onClose;

    void closeButtonPressed() override;
    void setName(const juce::String& name) override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    void paintOverChildren(juce::Graphics& g) override;

    // The window's size limits as the window manager is told them: the editor's, with the title bar
    // and the notice above it (none before the editor has its limits).
    SizeLimits sizeLimits();
    // Tells the window manager the limits again (after the framework's own hints replaced them, or
    // when the editor's changed).
    void publishLimits();

private:
    class Content;
    struct Constrainer : juce::ComponentBoundsConstrainer {
        void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                         const juce::Rectangle<int>& limits, bool top, bool left, bool bottom, bool right) override;
        StandaloneWindow* window = nullptr;
    };

    // The frame follows the language, the palette and the memory of the instance it holds, when
    // its editor says they changed.
    void followLook();
    void parentHierarchyChanged() override;
    Content* content() const;
    // Gives the name to the window's peer as UTF-8 when the peer or the name is new: JUCE makes a
    // new peer when the window's style changes.
    void nameThePeer();
    void saveSettings();
    // Gives the window back the place asked and the editor's size while the window manager maps it.
    void holdPlace();

    FrameLookAndFeel look;
    SettingsStore* store = nullptr;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    Constrainer constrainer;
    int seenRevision = -1;
    int seenPalette = -1;
    const juce::ComponentPeer* namedPeer = nullptr;
    juce::String peerName;
    // The place the window opened at (where it was left, or the screen's centre), held against the
    // window manager for a moment after the window shows: openbox now and then put the window in
    // the screen's corner as it mapped it (the window's size, asked while it still lay at the
    // corner before it was placed, reached it with the map).
    std::optional<juce::Point<int>> placeAsked;
    juce::uint32 shownAt = 0;
    // When the window last painted: the framework, painting after a pause, writes the window's
    // hints anew without the limits.
    juce::uint32 paintedAt = 0;
};

}  // namespace plugin::standalone
