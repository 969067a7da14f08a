#pragma once

#include <juce_core/juce_core.h>

#include "texts/settings.h"

namespace ui {

// A settings file is a few hundred bytes; a larger one than this is not ours and is not read whole.
inline constexpr juce::int64 kMaxSettingsFileSize = 1 << 20;

// The settings (texts/settings.h) as the interface keeps them: one JSON file, QRN.settings in the
// folder Orvell of the application-data folder; every member is checked on its own and one that
// fails keeps its default.
struct Prefs : qrn::Settings {
    Prefs() = default;
    Prefs(const qrn::Settings& s) : qrn::Settings(s) {}

    // The settings file; its folder is not created here.
    static juce::File file();
    // The defaults overwritten by every member of the file that passes its check. Never fails.
    static Prefs load();

    juce::String toJson() const;
    // Creates the folder if needed and replaces the file whole through a temporary file beside it.
    // False when the file could not be written (a full disk, a read-only file or folder): the old
    // file is then as it was.
    [[nodiscard]] bool save() const;

    // See qrn::mergedSettings: what one instance writes over what the others wrote.
    static Prefs merged(const Prefs& onFile, const Prefs& base, const Prefs& mine);

    bool operator==(const Prefs& other) const { return qrn::sameSettings(*this, other); }
    bool operator!=(const Prefs& other) const { return !(*this == other); }
};

// A UTF-8 text of the settings as the framework's text, and back.
juce::String fromUtf8(const std::string& text);

}  // namespace ui
