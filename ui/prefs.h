#pragma once

#include <juce_core/juce_core.h>

namespace ui {

// What the interface keeps for the user from one session to the next, whatever the project or the
// host. One JSON file, QRN.settings in the folder Orvell of the application-data folder; every
// member is checked on its own and one that fails keeps its default.
struct Prefs {
    int palette = 0;  // 0 "graphite", 1 "ambre"
    juce::String language = "fr";
    bool curve = true;  // response graph layers
    bool reference = true;
    bool phase = false;
    bool other = true;
    bool showStored = false;  // the snapshot panel is open
    juce::String author;      // at most 200 characters
    juce::String company;     // at most 200 characters
    juce::String contact;     // at most 300 characters
    int zoom = 100;           // 100, 125 or 150 %
    int scaleDb = 12;         // 6, 12, 18 or 24
    int width = 1280;         // 400..8000
    int height = 800;         // 300..8000
    bool controls = true;     // views shown; never all three hidden
    bool response = true;
    bool schematic = false;
    float schematicShare = 0.45f;  // strictly between 0.05 and 0.95
    int resistors = 24;            // E12, E24, E48, E96
    int capacitors = 12;           // E6, E12, E24
    int inductors = 0;             // 12 for E12, 0 for free

    // The settings file; its folder is not created here.
    static juce::File file();
    // The defaults overwritten by every member of the file that passes its check. Never fails.
    static Prefs load();

    juce::String toJson() const;
    // Creates the folder if needed and replaces the file whole through a temporary file beside it,
    // so that a failed write leaves the old file as it was.
    void save() const;

    // Several instances share the file, each with its own copy. What one writes is `onFile` (the
    // file as it is now) with every field in which `mine` differs from `base` (the copy as that
    // instance last read or wrote it) taken from `mine`: a field it did not change keeps what
    // another instance wrote there. The width and the height go as one (a window's size), and so
    // do the three views with the share (views taken from two instances could hide all three).
    static Prefs merged(const Prefs& onFile, const Prefs& base, const Prefs& mine);

    bool operator==(const Prefs& other) const;
    bool operator!=(const Prefs& other) const { return !(*this == other); }
};

}  // namespace ui
