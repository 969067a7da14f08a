#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qrn {

// What a language file holds: { "language": display name, "code": code, "strings": { key: text } }.
// Texts are UTF-8. The reader is plain C++ (no JUCE) so that it can be fuzzed on its own.
struct LanguageFile {
    std::string code;                            // white space removed at both ends; never "" or "fr"
    std::string name;                            // the "language" member, or the code when that is empty
    bool hasStrings = false;                     // "strings" is an object
    std::map<std::string, std::string> strings;  // key -> text, empty unless hasStrings
};

// A language file holds a few hundred texts: a few tens of kilobytes. Larger files are no language
// file and are neither read nor parsed (as the settings file).
inline constexpr std::size_t kMaxLanguageFileBytes = std::size_t(1) << 20;

// Reads one language file's text. Nothing (std::nullopt) when the text is not a JSON object or its
// code is empty or "fr": French is built in and no file may replace it. A member that is not a
// string ("code", "language", a text) is taken as its JSON text. Nothing for a text larger than
// kMaxLanguageFileBytes. Never throws.
std::optional<LanguageFile> readLanguageFile(std::string_view json);

}  // namespace qrn
