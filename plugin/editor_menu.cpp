// The main menu behind the top bar's menu button, the project open and save dialogs and the
// dossier export. Everything here runs on the message thread, the dossier writer included: the
// interface waits while the document is drawn.

#include "plugin/editor.h"

#include <BinaryData.h>

#include "core/file_replace.h"
#include "core/setup.h"
#include "session/host_state.h"
#include "session/project_json.h"
#include "dossier/dossier_assembly.h"
#include "dossier/dossier_writer.h"
#include "picture/renumber.h"
#include "ui/strings.h"
#include "ui/utf8_text.h"

#include <algorithm>
#include <string>

namespace {

using ui::fromUtf8;

// Ids must not be 0, which JUCE's popup menu returns when it is dismissed. The three view ids must
// stay consecutive and in the order of the view indices: fillMainMenu adds the index to
// kViewControlsId and mainMenuResult subtracts it again, so 1203 gives 1203 - 1201 = 2, the
// schematic.
enum MenuId : int {
    kOpenId = 1001,
    kSaveId = 1002,
    kSaveAsId = 1003,
    kDossierId = 1004,
    kAdoptSeriesId = 900,
    kResetCircuitId = 800,
    kRenumberId = 810,
    kCopyAToBId = 300,
    kCopyBToAId = 301,
    kViewControlsId = 1201,
    kViewResponseId = 1202,
    kViewSchematicId = 1203,
    kPreferencesId = 1100,
    kAudioSettingsId = 1110,
    kAboutId = 400,
};

// The length is passed explicitly because the embedded fonts are binary: a zero byte inside them
// would end a string built from the pointer alone.
std::string bytesOf(const char* data, int size) { return std::string(data, static_cast<std::size_t>(size)); }

// Today as the title block stores dates, from the local calendar; the digits are written by hand so
// that no locale can reach them.
std::string isoToday()
{
    // JUCE counts months from 0, hence the + 1: on 5 March 2024 getMonth() gives 2, and the result
    // is "2024-03-05". The padding keeps the fixed width of the ISO form.
    const auto now = juce::Time::getCurrentTime();
    return (juce::String(now.getYear()).paddedLeft('0', 4) + "-" + juce::String(now.getMonth() + 1).paddedLeft('0', 2) +
            "-" + juce::String(now.getDayOfMonth()).paddedLeft('0', 2))
        .toStdString();
}

// The alert is drawn with the editor's look and feel; its button is JUCE's "OK", translated.
void showError(juce::Component* editor, const char* titleKey, const juce::String& message)
{
    // Returns at once, before the user has answered, so the code after a call runs while the alert
    // is still up. The message must already be in the interface language; the title alone is
    // looked up here.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, ui::Strings::get().lookup(titleKey),
                                           message, {}, editor);
}

// JUCE's own file dialog, inside the editor's window: it takes the editor's look and feel and the
// interface language, which a system dialog would ignore.
std::unique_ptr<juce::FileChooser> fileDialog(juce::Component* editor, const char* titleKey, const juce::File& start,
                                              const juce::String& patterns)
{
    // The first false turns the system's dialog off, the second keeps file packages from being
    // treated as folders. The caller has to keep the returned chooser alive while its dialog is
    // open, which is why it goes into the fileChooser member: destroying it closes the dialog.
    return std::make_unique<juce::FileChooser>(ui::Strings::get().lookup(titleKey), start, patterns, false, false,
                                               editor);
}

// JUCE builds the dialog, and reads its colours, before the dialog lies in the editor's window, so
// from the default look and feel; once it is there, it takes the editor's again.
void themeDialogs(juce::Component& editor)
{
    // Has to run after launchAsync, which is what adds the dialog to the editor; called earlier,
    // it would find no dialog among the children and change nothing. Direct children are enough,
    // since the editor was given as the dialog's parent.
    for (auto* child : editor.getChildren())
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(child)) {
            // The background is given explicitly, from the editor's alert colour; the look and
            // feel change then goes down to the dialog's own children so that they restyle
            // themselves.
            dialog->setBackgroundColour(editor.findColour(juce::AlertWindow::backgroundColourId));
            dialog->sendLookAndFeelChange();
        }
}

// The extension a chosen file must carry (compared without case), given or put in place of another.
juce::File withExtension(const juce::File& file, const char* extension)
{
    // For ".quarnel", "Amp.QUARNEL" is kept as it is and "Amp" becomes "Amp.quarnel". What follows
    // the last dot counts as an extension, so "Amp.v2" also becomes "Amp.quarnel".
    return file.hasFileExtension(extension) ? file : file.withFileExtension(extension);
}

// Renumbering by drawing position would change some component's designator.
bool renumberingChanges(const qrn::Schematic& description, const qrn::Setup& setup)
{
    // Works out the new designators without applying them, then compares each with the one in
    // force at the same component index. One difference is enough to offer the command.
    const auto renumbered = qrn::renumberedRefs(description, setup);
    for (std::size_t i = 0; i < renumbered.size() && i < description.components.size(); ++i)
        if (renumbered[i] != qrn::refOf(description, setup, static_cast<int>(i)))
            return true;
    return false;
}

}  // namespace

// ---- The menu ----

void QuarnelEditor::fillMainMenu(juce::PopupMenu& menu)
{
    // Fills the menu afresh from the present state, so the enabled and ticked items are right as
    // of this call. The ids given here come back through mainMenuResult.
    const auto& texts = ui::Strings::get();
    menu.addItem(kOpenId, texts.lookup("menu.open"));
    menu.addItem(kSaveId, texts.lookup("menu.save"));
    menu.addItem(kSaveAsId, texts.lookup("menu.saveAs"));
    menu.addItem(kDossierId, texts.lookup("menu.dossier"));
    menu.addSeparator();

    // The circuit commands are offered only when they would change something; the tests run on
    // the processor's copies.
    const auto [description, setup] = processorRef.currentCircuit();
    const qrn::SeriesSet series = processorRef.currentSeries();
    // Without a circuit all three stay false, so the commands still appear but are greyed.
    bool outOfSeries = false, resettable = false, renumberable = false;
    if (description != nullptr) {
        outOfSeries = qrn::anyOutOfSeries(*description, setup, series);
        // The reset is tried on a second copy, because the untouched setup is needed for the
        // comparison and again for the renumbering test below.
        qrn::Setup reset = setup;
        qrn::resetCircuit(*description, reset);
        resettable = !qrn::sameStructure(reset, setup);
        renumberable = renumberingChanges(*description, setup);
    }
    menu.addItem(kAdoptSeriesId, texts.lookup("menu.adoptSeries"), outOfSeries);
    menu.addItem(kResetCircuitId, texts.lookup("menu.resetCircuit"), resettable);
    menu.addItem(kRenumberId, texts.lookup("menu.renumber"), renumberable);
    menu.addSeparator();

    menu.addItem(kCopyAToBId, texts.lookup("menu.copyAToB"));
    menu.addItem(kCopyBToAId, texts.lookup("menu.copyBToA"));
    menu.addSeparator();

    // The last view shown cannot be hidden.
    const bool shown[ui::View::kCount] = {prefs.controls, prefs.response, prefs.schematic};
    // With the response alone on show the count is 1, so its item is ticked but disabled while the
    // other two can be chosen. With two views shown the count is 2 and all three items are
    // enabled.
    const auto shownCount = std::count(std::begin(shown), std::end(shown), true);
    // Same order as the flags above and as the view ids, since one index serves all three.
    const char* const viewKeys[ui::View::kCount] = {"menu.view.controls", "menu.view.response", "menu.view.schematic"};
    for (int i = 0; i < ui::View::kCount; ++i)
        menu.addItem(kViewControlsId + i, texts.lookup(viewKeys[i]), !(shown[i] && shownCount == 1), shown[i]);
    menu.addSeparator();

    // Left out altogether, not greyed, when nobody has supplied the callback.
    if (onAudioSettings)
        menu.addItem(kAudioSettingsId, texts.lookup("menu.audioSettings"));
    menu.addItem(kPreferencesId, texts.lookup("menu.preferences"));
    menu.addItem(kAboutId, texts.lookup("about.windowTitle"));
}

// Carries out the chosen item. The commands that alter the circuit are followed by updateNow so
// that the views show the result at once; copying a memory repaints just the top bar. A dismissed
// menu gives 0 and falls through to the default.
void QuarnelEditor::mainMenuResult(int id)
{
    switch (id) {
    case kOpenId: chooseProjectToOpen(); break;
    case kSaveId: saveProject(false); break;
    case kSaveAsId: saveProject(true); break;
    case kDossierId: chooseDossierFile(); break;
    case kAdoptSeriesId:
        processorRef.adoptSeriesValues();
        updateNow();
        break;
    case kResetCircuitId:
        processorRef.resetCircuit();
        updateNow();
        break;
    case kRenumberId:
        processorRef.renumber();
        updateNow();
        break;
    case kCopyAToBId:
        // Memory A is index 0 and B is index 1; the source comes first, the destination second.
        processorRef.copyMemory(0, 1);
        topBar.repaint();
        break;
    case kCopyBToAId:
        processorRef.copyMemory(1, 0);
        topBar.repaint();
        break;
    case kViewControlsId:
    case kViewResponseId:
    case kViewSchematicId: toggleView(id - kViewControlsId); break;
    case kPreferencesId: openPreferences(); break;
    case kAudioSettingsId:
        // Tested again here because calling an empty std::function throws.
        if (onAudioSettings)
            onAudioSettings();
        break;
    case kAboutId: openAbout(); break;
    default: break;
    }
}

// ---- Project files ----

juce::String QuarnelEditor::projectName() const
{
    // The title block's title wins over the circuit's own name. With neither, the name is empty
    // and the proposed files consist of their extension alone.
    const auto block = processorRef.titleBlock();
    if (!block.title.empty())
        return fromUtf8(block.title);
    const auto description = processorRef.currentDescription();
    return description != nullptr ? fromUtf8(description->name) : juce::String();
}

juce::File QuarnelEditor::proposedProjectFile() const
{
    const auto current = processorRef.currentProjectFile();
    if (current != juce::File())
        return current;
    // A title may hold characters a file name cannot: "Fuzz/Tone" is proposed as
    // "FuzzTone.quarnel".
    return QuarnelProcessor::defaultProjectFolder().getChildFile(
        juce::File::createLegalFileName(projectName() + ".quarnel"));
}

// Proposes a place beside the project's file, but a name taken from projectName and not from that
// file: a project saved as "a.quarnel" with the title "Tone" proposes "Tone.pdf".
juce::File QuarnelEditor::proposedDossierFile() const
{
    const auto project = processorRef.currentProjectFile();
    const auto folder = project != juce::File() ? project.getParentDirectory()
                                                : QuarnelProcessor::defaultProjectFolder();
    return folder.getChildFile(juce::File::createLegalFileName(projectName() + ".pdf"));
}

// The error is written on failure alone; on success the caller's string is left as it was.
// Refreshing the views is the caller's part.
bool QuarnelEditor::openProjectFile(const juce::File& file, juce::String& error)
{
    std::string message;
    if (processorRef.openProjectFile(file, message))
        return true;
    error = fromUtf8(message);
    return false;
}

bool QuarnelEditor::saveProjectTo(const juce::File& chosen, juce::String& error)
{
    std::string message;
    // The file actually written may differ from the one chosen, so the notice names this one.
    const auto file = withExtension(chosen, ".quarnel");
    if (processorRef.saveProject(file, message)) {
        noticeSaved(file);
        return true;
    }
    error = fromUtf8(message);
    return false;
}

void QuarnelEditor::chooseProjectToOpen()
{
    // Created first so that the dialog has a folder to open in, even before a project has been
    // saved.
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    fileChooser = fileDialog(this, "project.openTitle", folder, "*.quarnel");
    fileChooser->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [editor = juce::Component::SafePointer<QuarnelEditor>(this)](const juce::FileChooser& chooser) {
            // The result is an empty File when the dialog is cancelled. The SafePointer becomes
            // null if the editor is deleted while the dialog is open, so it is tested before the
            // editor is used.
            const auto file = chooser.getResult();
            if (editor == nullptr || file == juce::File())
                return;
            juce::String error;
            if (!editor->openProjectFile(file, error))
                showError(editor, "project.errorTitle", error);
            editor->updateNow();
        });
    themeDialogs(*this);
}

// Saves straight to the current project file when there is one, and asks for a place otherwise or
// when saveAs is set.
void QuarnelEditor::saveProject(bool saveAs)
{
    // Runs before a place is chosen, so its effect on the title block stays even if the dialog is
    // then cancelled.
    processorRef.prefillTitleBlock(userDetails.author.toStdString(), userDetails.company.toStdString(),
                                   userDetails.contact.toStdString());
    const auto current = processorRef.currentProjectFile();
    if (!saveAs && current != juce::File()) {
        juce::String error;
        if (!saveProjectTo(current, error))
            showError(this, "project.errorTitle", error);
        return;
    }

    QuarnelProcessor::defaultProjectFolder().createDirectory();
    fileChooser = fileDialog(this, "project.saveTitle", proposedProjectFile(), "*.quarnel");
    fileChooser->launchAsync(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::warnAboutOverwriting,
        [editor = juce::Component::SafePointer<QuarnelEditor>(this)](const juce::FileChooser& chooser) {
            const auto file = chooser.getResult();
            if (editor == nullptr || file == juce::File())
                return;
            juce::String error;
            if (!editor->saveProjectTo(file, error))
                showError(editor, "project.errorTitle", error);
        });
    themeDialogs(*this);
}

// ---- Dossier ----

void QuarnelEditor::chooseDossierFile()
{
    const auto start = proposedDossierFile();
    start.getParentDirectory().createDirectory();
    fileChooser = fileDialog(this, "dossier.saveTitle", start, "*.pdf");
    fileChooser->launchAsync(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::warnAboutOverwriting,
        [editor = juce::Component::SafePointer<QuarnelEditor>(this)](const juce::FileChooser& chooser) {
            const auto chosen = chooser.getResult();
            if (editor == nullptr || chosen == juce::File())
                return;
            // Fixed here, before the export, so that the file written, the check that it exists
            // and the viewer all use the same path.
            const auto file = withExtension(chosen, ".pdf");
            juce::String error;
            if (editor->exportDossier(file, error)) {
                if (file.existsAsFile())
                    editor->openWrittenDossier(file);
            } else
                showError(editor, "dossier.errorTitle", error);
            // The title block may have a new creation date.
            editor->updateNow();
        });
    themeDialogs(*this);
}

// Gathers the processor's state, the preferences and the embedded files, draws the document into
// memory and then writes it in one go. The title block must be complete before it is copied into
// the content.
bool QuarnelEditor::exportDossier(const juce::File& file, juce::String& error)
{
    const auto description = processorRef.currentDescription();
    processorRef.prefillTitleBlock(userDetails.author.toStdString(), userDetails.company.toStdString(),
                                   userDetails.contact.toStdString());

    // An empty creation date becomes today's for good; an empty revision date only in this dossier.
    const std::string today = isoToday();
    if (processorRef.titleBlock().created.empty())
        processorRef.setTitleField(6, today);
    // Read again after the creation date was set, so that the copy carries it. The revision date
    // goes into this copy alone and never reaches the processor.
    auto block = processorRef.titleBlock();
    if (block.revised.empty())
        block.revised = today;

    qrn::DossierContent content;
    content.schematic = description;
    content.setup = processorRef.setupWithParameters();
    content.titleBlock = std::move(block);
    content.storedSettings = processorRef.storedSettings();
    content.gainDb = processorRef.outputGainDb();
    content.scaleDb = prefs.scaleDb;
    const auto series = plugin::seriesFromSettings(prefs.resistors, prefs.capacitors, prefs.inductors);
    content.series = {series.resistors, series.capacitors, series.inductors, qrn::Series::usuelles};

    const auto& texts = ui::Strings::get();
    // Both functions refer to the shared texts instead of copying them, so the dossier comes out
    // in the interface's current language.
    const qrn::DossierLanguage language{[&texts](std::string_view key) { return texts.lookup(key).toStdString(); },
                                        [&texts](const std::string& iso) { return texts.date(iso).toStdString(); }};
    qrn::DossierFiles files;
    files.logoSvg = bytesOf(BinaryData::orvelllogo_svg, BinaryData::orvelllogo_svgSize);
    files.fonts = {
        bytesOf(BinaryData::JostRegular_ttf, BinaryData::JostRegular_ttfSize),
        bytesOf(BinaryData::JostMedium_ttf, BinaryData::JostMedium_ttfSize),
        bytesOf(BinaryData::IBMPlexMonoRegular_ttf, BinaryData::IBMPlexMonoRegular_ttfSize),
        bytesOf(BinaryData::IBMPlexMonoMedium_ttf, BinaryData::IBMPlexMonoMedium_ttfSize),
        bytesOf(BinaryData::CourierPrimeRegular_ttf, BinaryData::CourierPrimeRegular_ttfSize),
        bytesOf(BinaryData::CourierPrimeBold_ttf, BinaryData::CourierPrimeBold_ttfSize),
    };
    // The content and the files are moved from here and must not be used afterwards.
    const qrn::DossierInput input = qrn::dossierInput(std::move(content), language, std::move(files));

    // The document is complete in memory before the disk is touched, so a failure while drawing
    // leaves an earlier dossier at that path as it was. A creation date set above stays set even
    // then.
    std::string bytes;
    const auto result = qrn::writeDossier(input, {}, &bytes);
    if (!result.ok) {
        error = fromUtf8(result.error);
        return false;
    }
    if (qrn::replaceFileWhole(file.getFullPathName().toStdString(), bytes) != qrn::ReplaceResult::written) {
        error = texts.tr("dossier.writeError", file.getFullPathName());
        return false;
    }
    return true;
}
