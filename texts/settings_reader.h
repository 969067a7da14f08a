#pragma once

#include <string>
#include <string_view>

namespace ui {

// The settings file's values in plain C++ (texts in UTF-8), with the defaults that a missing or
// unusable member keeps. ui::Prefs is made from it; the reader has no JUCE so that it can be fuzzed
// on its own.
struct SettingsValues {
    int palette = 0;  // 0 "graphite", 1 "ambre"
    std::string language = "fr";
    bool curve = true;
    bool reference = true;
    bool phase = false;
    bool other = true;
    bool showStored = false;
    std::string author;   // at most 200 characters (code points)
    std::string company;  // at most 200 characters
    std::string contact;  // at most 300 characters
    int zoom = 100;       // 100, 125 or 150
    int scaleDb = 12;     // 6, 12, 18 or 24
    int width = 1280;     // 400..8000
    int height = 800;     // 300..8000
    bool controls = true;
    bool response = true;
    bool schematic = false;
    float schematicShare = 0.45f;  // strictly between 0.05 and 0.95
    int resistors = 24;            // 12, 24, 48 or 96
    int capacitors = 12;           // 6, 12 or 24
    int inductors = 0;             // 12 or 0 (free)
};

// Reads the bytes of a settings file: UTF-8 (a leading byte-order mark skipped) or UTF-16 with its
// byte-order mark, holding one JSON object. Every member that passes its check is taken; anything
// else (bytes that are no such text, text that is no JSON object, a member of the wrong type or out
// of range) keeps its default. Never throws.
SettingsValues readSettings(std::string_view bytes);

}  // namespace ui
