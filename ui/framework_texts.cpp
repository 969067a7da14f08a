#include "ui/framework_texts.h"

#include "ui/strings.h"

#include <juce_core/juce_core.h>

namespace ui {
namespace {

struct FrameworkText {
    const char* original;  // as JUCE writes it
    const char* key;       // the text service's key that translates it
};

// JUCE's texts that the plug-in's dialogs can show, each with its key.
constexpr FrameworkText kTexts[]{
    {"OK", "dialog.ok"},
    {"Cancel", "dialog.cancel"},
    {"Yes", "dialog.yes"},
    {"No", "dialog.no"},
    {"Open", "dialog.open"},
    {"Save", "dialog.save"},
    {"Choose", "dialog.choose"},
    {"file:", "dialog.file"},
    {"New Folder", "dialog.newFolder"},
    {"Go up to parent directory", "dialog.parentFolder"},
    {"File already exists", "dialog.fileExists"},
    // JUCE puts the file's name in place of FLNM after translating.
    {"There's already a file called: FLNM", "dialog.fileExistsName"},
    {"Are you sure you want to overwrite it?", "dialog.overwriteQuestion"},
    {"Overwrite", "dialog.overwrite"},
    {"Please enter the name for the folder", "dialog.folderName"},
    {"Create Folder", "dialog.createFolder"},
    {"Couldn't create the folder!", "dialog.folderFailed"},
    {"Home folder", "dialog.home"},
    {"Documents", "dialog.documents"},
    {"Desktop", "dialog.desktop"},
    {"Music", "dialog.music"},
    {"Pictures", "dialog.pictures"},
    {"Hard Drive", "dialog.hardDrive"},
    // The Standalone's audio settings (the device selector).
    {"Audio device type:", "audio.deviceType"},
    {"Device:", "audio.device"},
    {"Output:", "audio.output"},
    {"Input:", "audio.input"},
    {"Sample rate:", "audio.sampleRate"},
    {"Audio buffer size:", "audio.bufferSize"},
    {"Active output channels:", "audio.activeOutputs"},
    {"Active input channels:", "audio.activeInputs"},
    {"(no audio output channels found)", "audio.noOutputs"},
    {"(no audio input channels found)", "audio.noInputs"},
    {"none", "audio.none"},
    {"Test", "audio.test"},
    {"Plays a test tone", "audio.testTip"},
    {"Control Panel", "audio.controlPanel"},
    {"Opens the device's own control panel", "audio.controlPanelTip"},
    {"Reset Device", "audio.resetDevice"},
    {"Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel",
     "audio.resetDeviceTip"},
    {"Error when trying to open audio device!", "audio.openError"},
};

// A text quoted the way JUCE's translation files are read back.
juce::String quoted(const juce::String& text)
{
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n") + "\"";
}

}  // namespace

void installFrameworkTexts()
{
    const auto& texts = Strings::get();
    juce::String mappings = "language: " + texts.current() + "\n";
    for (const auto& entry : kTexts)
        mappings << quoted(entry.original) << " = " << quoted(texts.lookup(entry.key)) << "\n";
    juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(mappings, false));
}

}  // namespace ui
