// Saying what happened where nothing else shows it: a short notice after a project is saved, a
// dossier written or the settings not written, the place of a dossier no application could open,
// and the project's file name in the Standalone's window title.

#include "plugin/editor.h"

#include "ui/strings.h"

void QuarnelEditor::showNotice(const juce::String& text) { notice.show(text, content.getLocalBounds()); }

void QuarnelEditor::noticeSaved(const juce::File& file)
{
    showNotice(ui::Strings::get().tr("project.saved", file.getFullPathName()));
    updateWindowTitle();
}

void QuarnelEditor::settingsNotSaved()
{
    showNotice(ui::Strings::get().tr("settings.writeError", ui::Prefs::file().getFullPathName()));
}

void QuarnelEditor::openWrittenDossier(const juce::File& file)
{
    showNotice(ui::Strings::get().tr("dossier.written", file.getFullPathName()));
    dossierOpener.open(file);
}

void QuarnelEditor::dossierNotOpened(const juce::File& file)
{
    // An alert rather than a notice: the user is waiting for a viewer, and must learn where the
    // document is even when looking away for a while.
    juce::AlertWindow::showMessageBoxAsync(
        juce::MessageBoxIconType::InfoIcon, ui::Strings::get().lookup("dossier.errorTitle"),
        ui::Strings::get().tr("dossier.openError", file.getFullPathName()), {}, this);
}

juce::String QuarnelEditor::windowTitle() const
{
    const auto file = processorRef.currentProjectFile();
    const auto product = processorRef.getName();
    return file == juce::File() ? product : file.getFileName() + juce::String::fromUTF8(" \u2014 ") + product;
}

void QuarnelEditor::updateWindowTitle()
{
    // Only the Standalone's window is the plug-in's to name; a host names its own windows.
    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    auto* window = dynamic_cast<juce::DocumentWindow*>(getTopLevelComponent());
    if (window == nullptr)
        return;
    const auto title = windowTitle();
    if (window->getName() != title)
        window->setName(title);
}
