#pragma once

// JUCE draws some windows itself (alert windows, the file dialogs) and writes their buttons and
// labels in English through its translation mechanism. Those texts are mapped here to the
// interface language, so that a French interface never shows "Cancel" or "Save".

namespace ui {

// Makes JUCE translate its texts into the text service's current language. Process-wide, like the
// language itself; run again at every change of language.
void installFrameworkTexts();

}  // namespace ui
