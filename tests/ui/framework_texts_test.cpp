// JUCE's own dialog texts in the interface language: the translation JUCE looks its English texts
// up in follows the text service, in both built-in languages, with JUCE's own placeholder kept.

#include "headless.h"

#include "ui/framework_texts.h"
#include "ui/strings.h"

#include <gtest/gtest.h>

namespace {

juce::String u8(const char* text) { return juce::String::fromUTF8(text); }

TEST(FrameworkTexts, JucesDialogTextsFollowTheInterfaceLanguage)
{
    struct Case { const char* language; const char* cancel; const char* save; const char* open; const char* ok; };
    const Case cases[] = {
        { "fr", "Annuler", "Enregistrer", "Ouvrir", "OK" },
        { "en", "Cancel", "Save", "Open", "OK" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        ui::Strings::get().setLanguage(c.language);
        ui::installFrameworkTexts();
        EXPECT_EQ(TRANS("Cancel"), u8(c.cancel));
        EXPECT_EQ(TRANS("OK"), u8(c.ok));
        // The file dialog's action button, as JUCE names it.
        juce::FileBrowserComponent saving(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                          {}, nullptr, nullptr);
        EXPECT_EQ(saving.getActionVerb(), u8(c.save));
        juce::FileBrowserComponent opening(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                           {}, nullptr, nullptr);
        EXPECT_EQ(opening.getActionVerb(), u8(c.open));
    }
    ui::Strings::get().setLanguage("fr");
    ui::installFrameworkTexts();
}

TEST(FrameworkTexts, EveryTextIsTranslatedInBothTablesWithJucesPlaceholderKept)
{
    for (const char* language : { "fr", "en" })
    {
        ui::Strings::get().setLanguage(language);
        for (const auto& entry : ui::frameworkTexts())
        {
            const auto text = ui::Strings::get().lookup(entry.key);
            SCOPED_TRACE(std::string(language) + " " + entry.key);
            EXPECT_FALSE(text.startsWith("[")) << "missing";
            // JUCE replaces FLNM with the file's name after translating.
            EXPECT_EQ(text.contains("FLNM"), juce::String(entry.original).contains("FLNM"));
        }
    }
    ui::Strings::get().setLanguage("fr");
}

} // namespace
