// The dialogs JUCE draws for the editor, opened through the editor's own menu actions on a real
// display: the dossier's save dialog and the alert that reports a failed export. Both take the
// editor's look and feel (the palette, not JUCE's #263238) and speak the interface language.

#include "on_screen.h"

#include "ui/palette.h"
#include "ui/strings.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using qrn_test::OnScreen;
using qrn_test::pump;
using qrn_test::pumpUntil;
using ui::Slot;

template <typename T>
T* findInside(juce::Component& parent)
{
    if (auto* found = dynamic_cast<T*>(&parent))
        return found;
    for (auto* child : parent.getChildren())
        if (auto* found = findInside<T>(*child))
            return found;
    return nullptr;
}

std::vector<juce::String> buttonTexts(juce::Component& parent)
{
    std::vector<juce::String> texts;
    if (auto* button = dynamic_cast<juce::TextButton*>(&parent))
        texts.push_back(button->getButtonText());
    for (auto* child : parent.getChildren())
        for (auto& text : buttonTexts(*child)) texts.push_back(text);
    return texts;
}

bool has(const std::vector<juce::String>& texts, const char* text)
{
    return std::find(texts.begin(), texts.end(), juce::String::fromUTF8(text)) != texts.end();
}

juce::AlertWindow* shownAlert()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            if (alert->isShowing())
                return alert;
    return nullptr;
}

TEST(Dialogs, TheDossierDialogAndItsErrorAreThemedAndInFrench)
{
    qrn_test::removeSettings();
    OnScreen screen(qrn_test::benchProcessor());
    auto& editor = *screen.editor;
    const auto& palette = editor.lookAndFeel.palette();

    editor.chooseDossierFile();
    juce::FileChooserDialogBox* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (dialog = findInside<juce::FileChooserDialogBox>(editor)) != nullptr; }));
    pump(200);
    EXPECT_EQ(&dialog->getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ(dialog->getBackgroundColour(), palette[Slot::panel]);
    auto* browser = findInside<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    auto* name = findInside<juce::TextEditor>(*browser);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->findColour(juce::TextEditor::backgroundColourId), palette[Slot::raised]);
    const auto buttons = buttonTexts(*dialog);
    EXPECT_TRUE(has(buttons, "Enregistrer"));
    EXPECT_TRUE(has(buttons, "Annuler"));
    EXPECT_TRUE(has(buttons, "Nouveau dossier"));
    EXPECT_FALSE(has(buttons, "Save"));
    EXPECT_FALSE(has(buttons, "Cancel"));

    // A name under a plain file cannot be written: the export fails and says so in an alert.
    const auto blocker = browser->getRoot().getChildFile("blocked");
    ASSERT_TRUE(blocker.replaceWithText("a file, not a folder"));
    name->setText("blocked/dossier.pdf", juce::sendNotification);
    pump(100);
    // The save button is the one that reads "Enregistrer".
    std::function<juce::TextButton*(juce::Component&)> findSave = [&](juce::Component& c) -> juce::TextButton* {
        if (auto* b = dynamic_cast<juce::TextButton*>(&c); b != nullptr && b->getButtonText() == "Enregistrer")
            return b;
        for (auto* child : c.getChildren())
            if (auto* b = findSave(*child))
                return b;
        return nullptr;
    };
    auto* save = findSave(*dialog);
    ASSERT_NE(save, nullptr);
    save->triggerClick();

    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (alert = shownAlert()) != nullptr; }));
    EXPECT_EQ(&alert->getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ(alert->findColour(juce::AlertWindow::backgroundColourId), palette[Slot::panel]);
    EXPECT_EQ(alert->getName(), ui::Strings::get().lookup("dossier.errorTitle"));
    EXPECT_TRUE(has(buttonTexts(*alert), "OK"));
    alert->exitModalState(0);
    pump(100);
    blocker.deleteFile();
    qrn_test::removeSettings();
}

TEST(Dialogs, TheProjectDialogSpeaksEnglishInAnEnglishInterface)
{
    qrn_test::writeSettings(R"({"format": 1, "language": "en"})");
    {
        OnScreen screen(qrn_test::benchProcessor());
        auto& editor = *screen.editor;
        editor.chooseProjectToOpen();
        juce::FileChooserDialogBox* dialog = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = findInside<juce::FileChooserDialogBox>(editor)) != nullptr; }));
        const auto buttons = buttonTexts(*dialog);
        EXPECT_TRUE(has(buttons, "Open"));
        EXPECT_TRUE(has(buttons, "Cancel"));
        EXPECT_FALSE(has(buttons, "Ouvrir"));
        editor.fileChooser.reset();
    }
    ui::Strings::get().setLanguage("fr");
    qrn_test::removeSettings();
}

}  // namespace
