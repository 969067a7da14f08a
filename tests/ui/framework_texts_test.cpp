// JUCE's own dialog texts in the interface language: the translation JUCE looks its English texts
// up in follows the text service, in both built-in languages, with JUCE's own placeholder kept.

#include "headless.h"

#include "ui/framework_texts.h"
#include "ui/strings.h"
#include "u8_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameworkTexts, JucesDialogTextsFollowTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        const char* cancel;
        const char* save;
        const char* open;
        const char* ok;
    };
    const Case cases[] = {
        {"fr", "Annuler", "Enregistrer", "Ouvrir", "OK"},
        {"en", "Cancel", "Save", "Open", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ui::Strings::get().setLanguage(c.language);
        ui::installFrameworkTexts();
        EXPECT_EQ(TRANS("Cancel"), u8(c.cancel));
        EXPECT_EQ(TRANS("OK"), u8(c.ok));
        // The file dialog's action button, as JUCE names it.
        juce::FileBrowserComponent saving(
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, {}, nullptr, nullptr);
        EXPECT_EQ(saving.getActionVerb(), u8(c.save));
        juce::FileBrowserComponent opening(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, {}, nullptr, nullptr);
        EXPECT_EQ(opening.getActionVerb(), u8(c.open));
    }
    ui::Strings::get().setLanguage("fr");
    ui::installFrameworkTexts();
}

TEST(FrameworkTexts, EveryDialogTextIsTranslatedInBothTablesWithJucesPlaceholderKept)
{
    // What JUCE's alert windows and file dialogs write through its translation mechanism.
    const char* const originals[] = {
        "OK",
        "Cancel",
        "Yes",
        "No",
        "Open",
        "Save",
        "Choose",
        "file:",
        "New Folder",
        "Go up to parent directory",
        "File already exists",
        "There's already a file called: FLNM",
        "Are you sure you want to overwrite it?",
        "Overwrite",
        "Please enter the name for the folder",
        "Create Folder",
        "Couldn't create the folder!",
        "Home folder",
        "Documents",
        "Desktop",
        "Music",
        "Pictures",
        "Hard Drive",
    };
    for (const char* language : {"fr", "en"}) {
        ui::Strings::get().setLanguage(language);
        ui::installFrameworkTexts();
        const auto* mappings = juce::LocalisedStrings::getCurrentMappings();
        ASSERT_NE(mappings, nullptr);
        for (const char* original : originals) {
            SCOPED_TRACE(std::string(language) + " " + original);
            EXPECT_TRUE(mappings->getMappings().containsKey(original)) << "not mapped";
            const auto text = mappings->translate(original);
            EXPECT_FALSE(text.startsWith("[")) << "no text for its key";
            // JUCE replaces FLNM with the file's name after translating.
            EXPECT_EQ(text.contains("FLNM"), juce::String(original).contains("FLNM"));
        }
    }
    ui::Strings::get().setLanguage("fr");
    ui::installFrameworkTexts();
}

}  // namespace
