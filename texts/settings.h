#pragma once

// What the interface keeps for the user from one session to the next, and the one description of
// it: every field is named once below, in `settingFields()`, with its key in the settings file,
// its check and its merge group; the default is the record's initialiser. The reader, the writer,
// the merge of several instances' copies, the comparison and the preferences panel's zoom and
// series choices follow from that table, so that a field added there is read, written, merged and
// compared without another line elsewhere. Plain C++ (texts in UTF-8), so that the reader can be
// fuzzed on its own.

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qrn {

// The window's size when the settings remember none.
inline constexpr int kDefaultWindowWidth = 1280;
inline constexpr int kDefaultWindowHeight = 800;

struct Settings {
    int palette = 0;  // 0 "graphite", 1 "ambre"
    std::string language = "fr";
    bool curve = true;  // response graph layers
    bool reference = true;
    bool phase = false;
    bool other = true;
    bool showStored = false;            // the snapshot panel is open
    std::string author;                 // at most 200 characters (code points)
    std::string company;                // at most 200 characters
    std::string contact;                // at most 300 characters
    int zoom = 100;                     // 100, 125 or 150 %
    int scaleDb = 12;                   // 6, 12, 18 or 24
    int width = kDefaultWindowWidth;    // 400..8000
    int height = kDefaultWindowHeight;  // 300..8000
    bool controls = true;               // views shown; never all three hidden
    bool response = true;
    bool schematic = false;
    float schematicShare = 0.45f;  // strictly between 0.05 and 0.95
    int resistors = 24;            // E12, E24, E48, E96
    int capacitors = 12;           // E6, E12, E24
    int inductors = 0;             // 12 for E12, 0 for free
};

// How a field is read from its JSON member and written back.
enum class SettingKind {
    flag,          // a JSON boolean
    choice,        // a whole number among `allowed`
    range,         // a whole number within allowed[0]..allowed[1]
    named,         // a text among `names`, stored as the value beside it; written by name
    series,        // "E" and a number among `allowed` ("E24"); written so
    text,          // any JSON value as text, cut to `limit` code points
    nonEmptyText,  // a JSON string that is not empty, unchanged
    share,         // a number strictly between allowed[0] and allowed[1] hundredths
};

// Fields that change together: a window's size goes as one, and so do the three views with the
// schematic's share (views taken from two instances could hide all three).
enum class MergeGroup { alone, windowSize, views };

struct SettingName {
    int value;
    const char* name;
};

struct SettingField {
    const char* object;  // the JSON object holding the member; nullptr at the top level
    const char* key;
    std::variant<bool Settings::*, int Settings::*, std::string Settings::*, float Settings::*> member;
    SettingKind kind;
    std::vector<int> allowed;
    std::vector<SettingName> names;  // the default's name first
    std::size_t limit = 0;
    MergeGroup group = MergeGroup::alone;
};

// The fields in the order the file holds them (after its "format" member).
std::span<const SettingField> settingFields();
// The field of a key (e.g. "zoom"); nullptr for a key no field has.
const SettingField* settingField(std::string_view key);

// A field's value as the file writes it.
using SettingJsonValue = std::variant<bool, int, double, std::string>;
SettingJsonValue settingJsonValue(const SettingField& field, const Settings& settings);

// Whether two records hold the same value in one field: texts byte for byte, the share within
// 0.0001.
bool sameSetting(const SettingField& field, const Settings& a, const Settings& b);
bool sameSettings(const Settings& a, const Settings& b);

// Several instances share the file, each with its own copy. What one writes is `onFile` (the file
// as it is now) with every merge group in which `mine` differs from `base` (the copy as that
// instance last read or wrote it) taken from `mine`: a field it did not change keeps what another
// instance wrote there.
Settings mergedSettings(const Settings& onFile, const Settings& base, const Settings& mine);

// Reads the bytes of a settings file: UTF-8 (a leading byte-order mark skipped) or UTF-16 with its
// byte-order mark, holding one JSON object. Every member that passes its check is taken; anything
// else (bytes that are no such text, text that is no JSON object, a member of the wrong type or out
// of range) keeps its default. Never throws.
Settings readSettings(std::string_view bytes);

}  // namespace qrn
