#pragma once

// The Standalone's frame around the editor, as plain rules: the heights of its title bar and of the
// notice that the audio input is muted (the window's size is the editor's plus these), the buffer
// sizes of the audio settings in the interface language, which device types they offer and what
// they say when a list is empty.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace plugin::standalone {

// The title bar the Standalone draws above the editor, in window pixels.
constexpr int kTitleBarHeight = 30;
// The notice across the top of the editor while the audio input is muted.
constexpr int kMuteBannerHeight = 36;

// A buffer size as the framework's device selector writes it ("512 samples (10.7 ms)"), written in
// the interface language with its decimal mark; nullopt for any other text.
std::optional<juce::String> bufferSizeText(const juce::String& frameworkText);

// Whether the audio settings offer a device type that lists `devices` devices (outputs and inputs).
// JACK's devices are the clients of a running server: without a server it lists none and could
// never play, so it is offered only while a server runs. Any other type is offered even empty, so
// that the settings can say why there is nothing to choose.
bool offersDeviceType(const juce::String& typeName, int devices);

// The key of the text that says why the audio settings' lists are empty: no device type at all, no
// device of the type chosen (no sound card), no output or no input; empty when both lists hold a
// device.
const char* emptyDevicesNote(int deviceTypes, int outputDevices, int inputDevices);

}  // namespace plugin::standalone
