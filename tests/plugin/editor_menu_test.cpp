// The main menu of the editor on a real processor, headless: its items and when they are offered,
// what the chosen items do, project files saved into and opened from the default folder (in the
// tests' own home), and the dossier written as a PDF. The file dialogs themselves need a display:
// the tests call what each dialog does with the file chosen.

#include "session_fixture.h"

#include "core/session.h"
#include "session/default_montage.h"
#include "session/project_json.h"
#include "session/session_json.h"
#include "plugin/editor.h"
#include "ui/strings.h"

#include "tests/full_disk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>

#include <string>
#include <vector>

namespace {

using qrn_test::benchProcessor;
using qrn_test::kitProcessor;

struct Item {
    int id = 0;  // 0 for a separator
    juce::String text;
    bool enabled = false, ticked = false;
};

// Fills a menu as the editor would for display, without showing it, and copies its entries in
// order. The result is a picture of one moment: after a command, call it again to see the new
// state.
std::vector<Item> menuOf(QuarnelEditor& editor)
{
    juce::PopupMenu menu;
    editor.fillMainMenu(menu);
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        // A separator becomes an empty Item, so its id 0 and empty text can be compared like those
        // of the other entries.
        items.push_back(item.isSeparator ? Item{} : Item{item.itemID, item.text, item.isEnabled, item.isTicked});
    }
    return items;
}

// The pointer is into the vector given, so that vector has to outlive it. It is null for an
// unknown id, and id 0 finds the first separator.
const Item* find(const std::vector<Item>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Builds the menu anew on each call, so it sees the effect of the last command. An item that is
// absent counts as not enabled; that the items are present is checked by the test of their order.
bool enabled(QuarnelEditor& editor, int id)
{
    // Kept in a local, since find returns a pointer into it.
    const auto items = menuOf(editor);
    const auto* item = find(items, id);
    return item != nullptr && item->enabled;
}

// An editor on fresh settings: the controls and the response shown, the schematic hidden.
struct MenuWindow {
    // Declared ahead of the editor, which works on it and has to be destroyed first.
    std::unique_ptr<QuarnelProcessor> p;
    std::unique_ptr<QuarnelEditor> editor;

    explicit MenuWindow(std::unique_ptr<QuarnelProcessor> processor = kitProcessor()) : p(std::move(processor))
    {
        // Without the file the editor starts from its default settings, on which the ticks
        // expected of the view items rest.
        ui::Prefs::file().deleteFile();
        ui::Strings::get().setLanguage("fr");
        editor = std::make_unique<QuarnelEditor>(*p);
    }
    ~MenuWindow()
    {
        editor.reset();
        ui::Prefs::file().deleteFile();
        // Removes the project folder's parent with all it holds. Each test therefore starts with
        // no project folder, and those that write a file there themselves create it first.
        QuarnelProcessor::defaultProjectFolder().getParentDirectory().deleteRecursively();
    }
    qrn::Setup setup() const { return p->currentSetup(); }
    // setComponent takes value, taper and dcr together, so the present taper and dcr are passed
    // back and only the value changes. Both lists may be shorter than the component count; a
    // component beyond their end gets lin and 0.
    void editValue(int component, double value)
    {
        const auto s = setup();
        p->setComponent(component, value,
                        s.tapers.size() > std::size_t(component) ? s.tapers[std::size_t(component)] : qrn::Taper::lin,
                        s.dcr.size() > std::size_t(component) ? s.dcr[std::size_t(component)] : 0.0);
    }
};

std::string readAll(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    // Built from pointer and size, because a PDF may contain zero bytes and a plain C string would
    // stop at the first.
    return std::string(static_cast<const char*>(data.getData()), data.getSize());
}

TEST(MainMenu, ItemsInOrderWithTheirFrenchTexts)
{
    MenuWindow w(benchProcessor());
    const auto items = menuOf(*w.editor);
    // Ids and texts in the order shown. The ids are also what mainMenuResult takes, so the numbers
    // used in the tests below are these.
    const std::vector<std::pair<int, const char*>> expected = {
        {1001, "Ouvrir un projet…"},
        {1002, "Enregistrer le projet"},
        {1003, "Enregistrer le projet sous…"},
        {1004, "Exporter le dossier technique…"},
        {0, ""},
        {900, "Adopter les valeurs de série"},
        {800, "Revenir au circuit d'origine"},
        {810, "Renuméroter les repères"},
        {0, ""},
        {300, "Copier A vers B"},
        {301, "Copier B vers A"},
        {0, ""},
        {1201, "Commandes"},
        {1202, "Réponse"},
        {1203, "Schéma"},
        {0, ""},
        {1100, "Préférences…"},
        {400, "À propos"},
    };
    // Stops the test on a different count, since the loop indexes both lists with the same i.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, expected[i].first) << "item " << i;
        EXPECT_EQ(items[i].text, juce::String::fromUTF8(expected[i].second)) << "item " << i;
    }
    // These do not depend on the circuit's state. The commands 900, 800 and 810 do, and the views'
    // items too; they have tests of their own.
    for (int id : {1001, 1002, 1003, 1004, 300, 301, 1100, 400}) EXPECT_TRUE(find(items, id)->enabled) << id;
}

TEST(MainMenu, CircuitCommandsAreOfferedOnlyWhenTheyWouldChangeSomething)
{
    MenuWindow w(benchProcessor());
    // The bench's values all lie in E24 and E12, its designators are as drawn.
    EXPECT_FALSE(enabled(*w.editor, 900));
    EXPECT_FALSE(enabled(*w.editor, 800));

    // 10100 lies between the E24 values 10000 and 11000. Adopting the series takes the nearer,
    // 10000, which is also the drawn value, so a single command leaves neither 900 nor 800
    // anything to do.
    w.editValue(0, 10100.0);  // R1 off the E24 series
    EXPECT_TRUE(enabled(*w.editor, 900));
    EXPECT_TRUE(enabled(*w.editor, 800));

    w.editor->mainMenuResult(900);
    EXPECT_DOUBLE_EQ(w.setup().values[0], 10000.0);
    EXPECT_FALSE(enabled(*w.editor, 900));
    EXPECT_FALSE(enabled(*w.editor, 800)) << "back at the description's value";

    // Only the knob and switch positions moved: nothing to reset.
    qrn_test::setParameter(*w.p, "knob1", 0.1f);
    EXPECT_FALSE(enabled(*w.editor, 800));

    // 1.5 is itself an E12 value, so this component departs from the drawing without leaving its
    // series; the reset brings it back to 1e-8.
    w.editValue(1, 1.5e-8);
    ASSERT_TRUE(enabled(*w.editor, 800));
    w.editor->mainMenuResult(800);
    EXPECT_DOUBLE_EQ(w.setup().values[1], 1e-8);
}

TEST(MainMenu, RenumberingIsOfferedWhenADesignatorWouldChange)
{
    MenuWindow w;
    // The kit's own designators do not all follow its drawing; once renumbered, nothing is left to do.
    EXPECT_TRUE(enabled(*w.editor, 810));
    w.editor->mainMenuResult(810);
    ASSERT_FALSE(enabled(*w.editor, 810));
    // The list of designators may be shorter than the component list, so it is resized before
    // entry 0 is written.
    w.p->editStructure([](const qrn::Schematic& d, qrn::Setup& s) {
        s.refs.resize(d.components.size());
        s.refs[0] = "R99";
        return true;
    });
    ASSERT_TRUE(enabled(*w.editor, 810));
    // The second renumbering replaces the R99 just set, which leaves the command nothing more to
    // do, and it can be undone like any other change of the circuit.
    w.editor->mainMenuResult(810);
    EXPECT_NE(w.setup().refs[0], "R99");
    EXPECT_FALSE(enabled(*w.editor, 810));
    EXPECT_TRUE(w.p->canUndo());
}

TEST(MainMenu, TheOnlyViewShownIsTickedAndCannotBeHidden)
{
    MenuWindow w(benchProcessor());
    auto items = menuOf(*w.editor);
    struct Expect {
        int id;
        bool enabled, ticked;
    };
    // With two views shown, either may be hidden, so both are enabled and ticked; the schematic is
    // hidden, hence offered without a tick.
    for (const auto e : {Expect{1201, true, true}, Expect{1202, true, true}, Expect{1203, true, false}}) {
        EXPECT_EQ(find(items, e.id)->enabled, e.enabled) << e.id;
        EXPECT_EQ(find(items, e.id)->ticked, e.ticked) << e.id;
    }

    w.editor->mainMenuResult(1201);  // hide the controls: the response alone remains
    EXPECT_FALSE(w.editor->view().prefs.controls);
    // The menu is read again, because items still holds the state from before the command.
    items = menuOf(*w.editor);
    // The response is now the last view shown: it keeps its tick but is disabled, so the window
    // cannot be left empty. The other two can be shown again.
    for (const auto e : {Expect{1201, true, false}, Expect{1202, false, true}, Expect{1203, true, false}}) {
        EXPECT_EQ(find(items, e.id)->enabled, e.enabled) << e.id;
        EXPECT_EQ(find(items, e.id)->ticked, e.ticked) << e.id;
    }
    // The same command shows a hidden view and hides a shown one.
    w.editor->mainMenuResult(1203);
    EXPECT_TRUE(w.editor->view().prefs.schematic);
}

TEST(MainMenu, CopiesOneMemoryOntoTheOtherAndOpensThePanels)
{
    MenuWindow w(benchProcessor());
    // Memory A is live at the start, so this edit goes to A and command 300 has to carry the live
    // value over to B.
    w.editValue(0, 12000.0);
    w.editor->mainMenuResult(300);
    {
        // B is read from a copy of the session instead of being selected, which keeps A live
        // during the check. The copy is held in a local because entry refers into it.
        const qrn::Session session = w.p->view().workbench().session();
        const auto& entry = session.schematics.at(w.p->currentDescription()->id);
        EXPECT_DOUBLE_EQ(entry.memories[1].setup.values[0], 12000.0) << "B holds A's value";
    }
    w.p->selectMemory(1);
    // B must differ from A again before the copy back, otherwise the check on A would pass without
    // any copy: A holds 12000 until the command and 15000 after it.
    w.editValue(0, 15000.0);
    w.editor->mainMenuResult(301);  // B onto A, while B is live
    w.p->selectMemory(0);
    EXPECT_DOUBLE_EQ(w.setup().values[0], 15000.0);

    EXPECT_FALSE(w.editor->preferencesView.isVisible());
    w.editor->mainMenuResult(1100);
    EXPECT_TRUE(w.editor->preferencesView.isVisible());
    // The preferences lie in a scroller that fills the visible part of the editor.
    EXPECT_EQ(w.editor->preferencesScroller.getBounds(), w.editor->visiblePart());
    w.editor->mainMenuResult(400);
    EXPECT_TRUE(w.editor->aboutView.isVisible());
    w.editor->mainMenuResult(12345);  // unknown: nothing
}

TEST(ProjectFiles, TheSaveDialogProposesALegalNameInTheDefaultFolder)
{
    MenuWindow w;
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    // The fixture's destructor deletes this folder's parent recursively, so it matters that it
    // lies inside the tests' home and not in the user's own.
    EXPECT_TRUE(folder.isAChildOf(juce::File(juce::String(qrn_test::testHome().c_str())))) << folder.getFullPathName();
    const auto name = juce::String::fromUTF8(w.p->currentDescription()->name.c_str());
    // Without a title, the proposed name is the circuit's, passed through createLegalFileName.
    EXPECT_EQ(w.editor->proposedProjectFile(), folder.getChildFile(juce::File::createLegalFileName(name + ".quarnel")));
    EXPECT_EQ(w.editor->proposedDossierFile(), folder.getChildFile(juce::File::createLegalFileName(name + ".pdf")));

    // A title takes the place of the circuit's name. Its slash and colon cannot stay in a file
    // name and are dropped, so 3/4 becomes 34.
    w.p->setTitleField(0, "Égaliseur 3/4: essai");
    const auto proposed = w.editor->proposedProjectFile();
    EXPECT_EQ(proposed.getParentDirectory(), folder);
    EXPECT_FALSE(proposed.getFileName().containsAnyOf("/:")) << proposed.getFileName();
    EXPECT_TRUE(proposed.getFileName().startsWith(juce::String::fromUTF8("Égaliseur 34")));
    EXPECT_TRUE(proposed.hasFileExtension("quarnel"));

    // Once saved elsewhere, the dialogs start at that file and beside it.
    const auto elsewhere =
        juce::File(juce::String(qrn_test::testHome().c_str())).getChildFile("ailleurs/essai.quarnel");
    juce::String error;
    // The folder is not created here: the save has to create it on the way to the file.
    ASSERT_TRUE(w.editor->saveProjectTo(elsewhere, error)) << error;
    EXPECT_EQ(w.editor->proposedProjectFile(), elsewhere);
    EXPECT_EQ(w.editor->proposedDossierFile().getParentDirectory(), elsewhere.getParentDirectory());
    // Removed by hand, as the destructor clears the default project folder's parent and this
    // folder was named by the test.
    elsewhere.getParentDirectory().deleteRecursively();
}

TEST(ProjectFiles, SavedThenOpenedBringsTheMemoryBack)
{
    MenuWindow w(benchProcessor());
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    // The value tells the states apart: 22000 goes into the first saves, 33000 into the save
    // without a dialog, and 47000 is live when the file is opened again.
    w.editValue(0, 22000.0);
    w.p->setTitleField(0, "Banc d'essai");
    w.p->addStoredSetting("Premier");

    // Chosen without extension: saved with ".quarnel"; a ".QUARNEL" one is kept as it is.
    juce::String error;
    ASSERT_TRUE(w.editor->saveProjectTo(folder.getChildFile("banc"), error)) << error;
    const auto file = folder.getChildFile("banc.quarnel");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(w.p->currentProjectFile(), file);
    ASSERT_TRUE(w.editor->saveProjectTo(folder.getChildFile("copie.QUARNEL"), error)) << error;
    EXPECT_TRUE(folder.getChildFile("copie.QUARNEL").existsAsFile());
    // The copy made itself the current project file, so banc.quarnel is saved once more; the
    // menu's save below then writes to it.
    ASSERT_TRUE(w.editor->saveProjectTo(file, error));

    // Once a circuit and memory have a file, "save" writes it without asking.
    w.editValue(0, 33000.0);
    w.editor->mainMenuResult(1002);
    std::string id, message;
    // The file is read back with the parser rather than through the editor, so the check rests on
    // what is on disk.
    ASSERT_TRUE(qrn::projectSchematicId(readAll(file), id, message)) << message;
    qrn::Montage saved;
    qrn::TitleBlock block;
    ASSERT_TRUE(qrn::projectFromJson(*w.p->currentDescription(), readAll(file), saved, block, message)) << message;
    EXPECT_DOUBLE_EQ(saved.setup.values[0], 33000.0);
    EXPECT_EQ(block.title, "Banc d'essai");

    // The value and the snapshot are both changed after the save, so that the opening has to
    // restore the one and bring back the other.
    w.editValue(0, 47000.0);
    w.p->deleteStoredSetting(0);
    ASSERT_TRUE(w.editor->openProjectFile(file, error)) << error;
    EXPECT_DOUBLE_EQ(w.setup().values[0], 33000.0);
    ASSERT_EQ(w.p->storedSettings().size(), 1u);
    EXPECT_EQ(w.p->storedSettings()[0].name, "Premier");
    EXPECT_EQ(w.p->currentProjectFile(), file);
    // One undo takes back the opening and returns the value that was live just before it.
    w.p->undo();
    EXPECT_DOUBLE_EQ(w.setup().values[0], 47000.0) << "opening a project can be undone";
}

TEST(ProjectFiles, ASaveSaysWhereAndTheTitleNamesTheFileOfTheMemory)
{
    MenuWindow w(benchProcessor());
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    auto& editor = *w.editor;
    EXPECT_EQ(editor.windowTitle(), "Quarnel");

    // A save that fails says nothing of success: the alert is the only word.
    const auto notAFolder = folder.getChildFile("fichier");
    // A plain file stands where the path needs a folder. Creating anything below it fails whatever
    // rights the user has, even for root, which a read-only folder would not ensure.
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    juce::String error;
    EXPECT_FALSE(editor.saveProjectTo(notAFolder.getChildFile("banc"), error));
    EXPECT_FALSE(editor.notice.isVisible());
    // The title keeps the bare product name: a failed save must not make its path the current
    // project file.
    EXPECT_EQ(editor.windowTitle(), "Quarnel");

    struct Case {
        const char* language;
        const char* chosen;
        const char* saved;
        const char* said;
    };
    const Case cases[] = {
        {"fr", "banc", "banc.quarnel", "Projet enregistré : "},
        {"en", "copie.QUARNEL", "copie.QUARNEL", "Project saved: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ui::Strings::get().setLanguage(c.language);
        // Hidden by hand, so that in the second round the notice can be visible only because of
        // that round's save.
        editor.notice.setVisible(false);
        ASSERT_TRUE(editor.saveProjectTo(folder.getChildFile(c.chosen), error)) << error;
        // The notice and the title name the file really written, with the extension added if the
        // chosen name had none.
        const auto file = folder.getChildFile(c.saved);
        EXPECT_TRUE(editor.notice.isVisible());
        EXPECT_EQ(editor.notice.text(), juce::String::fromUTF8(c.said) + file.getFullPathName());
        EXPECT_TRUE(editor.visiblePart().contains(editor.notice.getBounds()));
        EXPECT_EQ(editor.windowTitle(), juce::String(c.saved) + juce::String::fromUTF8(" \u2014 Quarnel"));
    }
    ui::Strings::get().setLanguage("fr");

    // The title names the file of the memory shown: B has none yet.
    w.p->selectMemory(1);
    // The file belongs to a memory, not to the window: selecting B drops the name from the title,
    // and going back to A restores the last file saved.
    EXPECT_EQ(editor.windowTitle(), "Quarnel");
    w.p->selectMemory(0);
    EXPECT_EQ(editor.windowTitle(), juce::String::fromUTF8("copie.QUARNEL \u2014 Quarnel"));
}

TEST(ProjectFiles, AFileThatCannotBeOpenedLeavesEverythingAsItWas)
{
    MenuWindow w(benchProcessor());
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    w.editValue(0, 22000.0);
    // A copy of the setup and the edit count, taken after the edit. Comparing both at the end
    // shows that the refused files changed no value and left no counted edit either.
    const auto before = w.setup();
    const int counter = w.p->editCount();

    const auto kit = w.p->currentDescription();
    // Here kit holds the current description, which is the bench's, with the id "banc". The
    // project is valid apart from the id replaced below, so the refusal can come from the unknown
    // circuit alone.
    auto unknown = qrn::projectToJson(*kit, qrn::defaultMontage(*kit), {}, "test");
    const auto at = unknown.rfind("\"banc\"");  // the project's own id, after the memory's
    ASSERT_NE(at, std::string::npos);
    // Six characters are replaced: the four letters and their two quotes. The search ran from the
    // end because the same id also occurs earlier, with the memory.
    unknown.replace(at, 6, "\"pédale\"");

    struct Case {
        const char* name;
        std::string text;  // written to the file; empty: no file at all
        std::string message;
    };
    // From an unknown circuit to a project without a montage, each case is refused at a different
    // point. A missing file is reported like unreadable content, so those two messages are the
    // same.
    const Case cases[] = {
        {"inconnu.quarnel", unknown, "Ce projet est fait sur le schéma « pédale », que ce plug-in ne connaît pas."},
        {"illisible.quarnel", "{ pas du json",
         "Ce fichier n'est pas un projet de Quarnel : son contenu est illisible."},
        {"absent.quarnel", "", "Ce fichier n'est pas un projet de Quarnel : son contenu est illisible."},
        {"autre.quarnel", "{\"kind\": \"autre\"}", "Ce fichier n'est pas un projet de Quarnel."},
        {"sans-montage.quarnel", "{\"format\": 1, \"kind\": \"quarnel-project\", \"schematic\": {\"id\": \"banc\"}}",
         "Ce projet n'a pas de montage."},
    };
    for (const auto& c : cases) {
        const auto file = folder.getChildFile(c.name);
        if (!c.text.empty()) {
            ASSERT_TRUE(file.replaceWithData(c.text.data(), c.text.size()));
        }
        juce::String error;
        EXPECT_FALSE(w.editor->openProjectFile(file, error)) << c.name;
        EXPECT_EQ(error, juce::String::fromUTF8(c.message.c_str())) << c.name;
    }
    EXPECT_EQ(w.setup(), before);
    EXPECT_EQ(w.p->editCount(), counter);
    // An empty File means that the memory has no project file: a refused opening must not set one.
    EXPECT_EQ(w.p->currentProjectFile(), juce::File());
}

// A project of empty snapshots, as a hostile file holds them, opens through the editor and is
// saved back as small as it came, in the host's state and in the project the user saves: these
// once came back whole, a hundred times the file.
TEST(ProjectFiles, AProjectOfEmptySnapshotsIsSavedBackAsSmallAsItCame)
{
    MenuWindow w;
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    // State and project of an untouched processor serve as the base. The limits below add them to
    // twice the text's size, so the fixed part of each output is not charged to the snapshots.
    juce::MemoryBlock freshState;
    w.p->getStateInformation(freshState);
    juce::String error;
    ASSERT_TRUE(w.editor->saveProjectTo(folder.getChildFile("neuf.quarnel"), error)) << error;
    const auto freshProject = std::size_t(folder.getChildFile("neuf.quarnel").getSize());

    // Each ",{}" adds 3 bytes until the text reaches 1 MiB, which makes about 349,000 empty
    // snapshots in one list.
    std::string text = R"({"format":1,"kind":"quarnel-project","montage":{"storedSettings":[{})";
    while (text.size() < (std::size_t(1) << 20)) text += ",{}";
    text += R"(]},"schematic":{"id":")" + w.p->currentDescription()->id + "\"}}";
    const auto file = folder.getChildFile("vides.quarnel");
    ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));
    ASSERT_TRUE(w.editor->openProjectFile(file, error)) << error;
    // The opening succeeds but keeps no more snapshots than a memory may hold; the rest of the
    // list is dropped.
    EXPECT_EQ(w.p->storedSettings().size(), qrn::kMaxSnapshotsPerMemory);

    juce::MemoryBlock state;
    w.p->getStateInformation(state);
    // Empty entries written out with all their fields would far exceed this, so the limit also
    // holds the stored form to something close to what came in.
    EXPECT_LE(state.getSize(), 2 * text.size() + freshState.getSize());
    ASSERT_TRUE(w.editor->saveProjectTo(folder.getChildFile("resave.quarnel"), error)) << error;
    EXPECT_LE(std::size_t(folder.getChildFile("resave.quarnel").getSize()), 2 * text.size() + freshProject);
}

TEST(ProjectFiles, AProjectOfAnotherCircuitSwitchesToIt)
{
    MenuWindow w;
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    // The second circuit of the processor's list, which is not the one shown at the start.
    const auto shelf = w.p->descriptionList()[1];
    auto montage = qrn::defaultMontage(*shelf);
    // A gain set apart from the default shows that the project's montage arrived along with its
    // circuit.
    montage.gain = 3.0;
    const auto text = qrn::projectToJson(*shelf, montage, {}, "test");
    const auto file = folder.getChildFile("autre.quarnel");
    folder.createDirectory();
    ASSERT_TRUE(file.replaceWithText(juce::String::fromUTF8(text.c_str())));

    juce::String error;
    ASSERT_TRUE(w.editor->openProjectFile(file, error)) << error;
    // Compares pointers: the processor must show its own description with that id, not a second
    // one made from the file.
    EXPECT_EQ(w.p->currentDescription(), shelf);
    auto* gain = w.p->hostParameter(plugin::kGainId);
    EXPECT_NEAR(gain->convertFrom0to1(gain->getValue()), 3.0, 1e-4);
}

TEST(Dossier, ExportWritesAPdfAndDatesAnEmptyCreation)
{
    MenuWindow w;
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile("dossier.pdf");
    // Both dates have to be empty beforehand, or the export would have no creation date to fill
    // in.
    ASSERT_TRUE(w.p->titleBlock().created.empty());
    ASSERT_TRUE(w.p->titleBlock().revised.empty());

    const auto now = juce::Time::getCurrentTime();
    // getMonth() counts from 0, hence the + 1. Month and day are padded to two digits, so that 5
    // March ends in 03-05 as in the stored ISO form.
    const std::string today = (juce::String(now.getYear()) + "-" + juce::String(now.getMonth() + 1).paddedLeft('0', 2) +
                               "-" + juce::String(now.getDayOfMonth()).paddedLeft('0', 2))
                                  .toStdString();
    juce::String error;
    ASSERT_TRUE(w.editor->exportDossier(file, error)) << error;
    const auto first = readAll(file);
    // A PDF begins with these five characters.
    EXPECT_EQ(first.substr(0, 5), "%PDF-");
    EXPECT_EQ(w.p->titleBlock().created, today) << "the creation date stays in the title block";
    EXPECT_TRUE(w.p->titleBlock().revised.empty()) << "the revision date is the dossier's only";

    // A set creation date is kept; a second export replaces the file whole.
    w.p->setTitleField(6, "2020-01-31");
    w.p->addStoredSetting("Réglage 1");
    ASSERT_TRUE(w.editor->exportDossier(file, error)) << error;
    EXPECT_EQ(w.p->titleBlock().created, "2020-01-31");
    const auto second = readAll(file);
    EXPECT_EQ(second.substr(0, 5), "%PDF-");
    EXPECT_NE(second, first);
    // The end marker is sought in the last 8 bytes alone. A document cut short would lack it
    // there, and so would a shorter one written over the start of a longer file.
    EXPECT_NE(second.find("%%EOF", second.size() - 8), std::string::npos) << "the whole document";
}

TEST(Dossier, AWrittenDossierSaysWhereAndAFailedOpeningToo)
{
    MenuWindow w(benchProcessor());
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile("dossier.pdf");
    juce::String error;
    ASSERT_TRUE(w.editor->exportDossier(file, error)) << error;

    std::vector<juce::File> notOpened;
    // Takes the place of the handler that reports a failed opening, so the test collects the files
    // instead of facing an alert.
    w.editor->dossierOpener.onFailed = [&](const juce::File& f) { notOpened.push_back(f); };
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a viewer opens it" : "nothing opens it");
        notOpened.clear();
        // The standard commands true and false stand in for the viewer: they exit at once, the
        // first with success and the second with failure.
        w.editor->dossierOpener.useCommand({opens ? "true" : "false"});
        w.editor->openWrittenDossier(file);
        // The notice is expected in both rounds, since the dossier is written whether or not
        // anything opens it.
        EXPECT_TRUE(w.editor->notice.isVisible());
        EXPECT_EQ(w.editor->notice.text(),
                  juce::String::fromUTF8("Dossier technique écrit : ") + file.getFullPathName());
        // The command runs as a process of its own, so its end is waited for by polling by hand,
        // for at most 500 times 10 ms, or 5 seconds.
        for (int i = 0; i < 500 && w.editor->dossierOpener.watching(); ++i) {
            juce::Thread::sleep(10);
            w.editor->dossierOpener.poll();
        }
        EXPECT_EQ(notOpened, opens ? std::vector<juce::File>{} : std::vector<juce::File>{file});
    }
    // The message is checked straight from the strings, as the handler that would show it was
    // replaced above.
    EXPECT_EQ(ui::Strings::get().tr("dossier.openError", file.getFullPathName()),
              juce::String::fromUTF8("Aucune application n'a pu ouvrir le dossier technique. Il est écrit ici : ") +
                  file.getFullPathName());
}

TEST(Dossier, AFileThatCannotBeWrittenNamesItsPath)
{
    MenuWindow w(benchProcessor());
    const auto folder = QuarnelProcessor::defaultProjectFolder();
    folder.createDirectory();
    const auto notAFolder = folder.getChildFile("fichier");
    // A file where a folder is needed, so that the write fails whatever the user's rights.
    ASSERT_TRUE(notAFolder.replaceWithText("x"));
    const auto file = notAFolder.getChildFile("dossier.pdf");
    juce::String error;
    EXPECT_FALSE(w.editor->exportDossier(file, error));
    EXPECT_EQ(error, juce::String::fromUTF8("Le fichier n'a pas pu être écrit : ") + file.getFullPathName());
    // The file standing in the way must survive the attempt with its content unchanged.
    EXPECT_EQ(notAFolder.loadFileAsString(), "x");
}

// A dossier goes over an older one only whole: a full disk or a read-only file keeps the old one,
// and a replaced one keeps its mode.
TEST(Dossier, AFailedWriteKeepsTheOldDossierAndAWrittenOneItsMode)
{
    MenuWindow w(benchProcessor());
    const auto folder = QuarnelProcessor::defaultProjectFolder().getChildFile("dossiers");
    // The mask keeps the permission bits and drops the file type, so the result compares with the
    // cases' modes. A file that cannot be read by stat gives 0, which matches none of them.
    const auto modeOf = [](const juce::File& f) {
        struct stat st {};
        return ::stat(f.getFullPathName().toRawUTF8(), &st) == 0 ? (st.st_mode & 07777) : 0u;
    };
    struct Case {
        const char* name;
        bool fullDisk;
        unsigned mode;
        bool written;
    };
    // The second case needs a deliberate refusal: renaming a new file over an old one asks for
    // rights on the folder, not on the file, so mode 0444 would not prevent it. The third shows
    // that the new file does not fall back to a default mode.
    const Case cases[] = {
        {"a full disk", true, 0644, false},
        {"a read-only dossier", false, 0444, false},
        {"a dossier its owner alone reads", false, 0600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each round from an empty folder, with no dossier of another mode left over. The
        // disk, if there is one, is set up on this path afterwards.
        folder.deleteRecursively();
        std::unique_ptr<qrn_test::FullDisk> disk;
        if (c.fullDisk) {
            disk = std::make_unique<qrn_test::FullDisk>(folder.getFullPathName().toStdString());
            if (!disk->mounted()) {
                std::cout << "[ note ] no tmpfs could be mounted (not root): the full disk left out\n";
                // Skips this case alone; the other two need no special rights and still run.
                continue;
            }
        }
        ASSERT_TRUE(folder.createDirectory());
        const auto file = folder.getChildFile("dossier.pdf");
        ASSERT_TRUE(file.replaceWithText("ancien dossier"));
        ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), c.mode), 0);
        // Filled after the old dossier was written and its mode set, so the export is the first
        // write to meet the full disk.
        if (disk)
            disk->fill();
        juce::String error;
        EXPECT_EQ(w.editor->exportDossier(file, error), c.written) << error;
        if (c.written)
            EXPECT_EQ(readAll(file).substr(0, 5), "%PDF-");
        else
            EXPECT_TRUE(readAll(file) == "ancien dossier") << "the old dossier was replaced";
        // Checked after failures too: a refused export must not have changed the old file's mode
        // on the way.
        EXPECT_EQ(modeOf(file), c.mode);
        int others = 0;
        // Counts whatever is in the folder besides the dossier, leaving out the entry named
        // .filler. The comparison adds 1 for each such entry, and none may remain after a success
        // or a failure.
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
            others += entry.getFile() != file && entry.getFile().getFileName() != ".filler";
        EXPECT_EQ(others, 0) << "a temporary file was left";
        ::chmod(file.getFullPathName().toRawUTF8(), 0644);
        // Let go before the next round, or the cleanup after the loop, deletes the folder it was
        // set up on.
        disk.reset();
    }
    folder.deleteRecursively();
}

}  // namespace
