/*
 * Stateless rules for the texts and device types of the audio settings: relabelBufferSizes passes
 * combo box items through bufferSizeText, offerLiveDeviceTypes drops the types offersDeviceType
 * refuses, and the panel looks up the key emptyDevicesNote returns.
 */
#include "plugin/standalone_frame.h"

#include "ui/strings.h"

#include <algorithm>

namespace plugin::standalone {

std::optional<juce::String> bufferSizeText(const juce::String& frameworkText)
{
    // "<samples> samples (<milliseconds, one decimal> ms)"
    const auto text = frameworkText.trim();
    const auto samples = text.upToFirstOccurrenceOf(" samples (", false, false);
    const auto rest = text.fromFirstOccurrenceOf(" samples (", false, false);
    // Without the separator, samples is the whole text and rest is empty, so the last test refuses
    // it. "512 samples (10.7 ms)" splits into "512" and "10.7 ms)", and dropping four characters
    // leaves "10.7".
    if (samples.isEmpty() || !samples.containsOnly("0123456789") || !rest.endsWith(" ms)"))
        return std::nullopt;
    const auto ms = rest.dropLastCharacters(4);
    if (ms.isEmpty() || !ms.containsOnly("0123456789.") || ms.startsWithChar('.') || ms.endsWithChar('.') ||
        ms.indexOfChar('.') != ms.lastIndexOfChar('.'))
        return std::nullopt;
    const auto& texts = ui::Strings::get();
    auto msText = ms;
    const auto mark = texts.lookup("number.decimal");
    if (mark.isNotEmpty())
        msText = ms.replace(".", mark);
    return ui::Strings::replaceArgs(texts.lookup("audio.bufferSamples"), samples, msText);
}

bool offersDeviceType(const juce::String& typeName, int devices) { return typeName != "JACK" || devices > 0; }

const char* emptyDevicesNote(int deviceTypes, int outputDevices, int inputDevices)
{
    if (deviceTypes <= 0)
        return "audio.noDeviceType";
    // Tested before the single lists, or a type with no device at all would be reported as lacking
    // only an output.
    if (outputDevices <= 0 && inputDevices <= 0)
        return "audio.noDevice";
    if (outputDevices <= 0)
        return "audio.noOutputDevice";
    if (inputDevices <= 0)
        return "audio.noInputDevice";
    return "";
}

}  // namespace plugin::standalone
