#include "texts/language_file.h"

#include <nlohmann/json.hpp>

namespace qrn {
namespace {

std::string asText(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return {};
    // Numbers, booleans, arrays and objects: their compact JSON text. dump() cannot throw here:
    // the parser only accepts valid UTF-8, and it cannot recurse deeply: nothing deeper than
    // kMaxDepth is kept.
    return value.dump();
}

// Writing a value out as text recurses once per nesting level, so a text of a hundred thousand "["
// would overflow the stack. A language file nests three levels (the file, "strings", a text); a
// value nested deeper than this is dropped while parsing, as if it were not there.
constexpr int kMaxDepth = 32;

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<LanguageFile> readLanguageFile(std::string_view json)
{
    // Language files come from the user's folder: any bytes at all may arrive here.
    if (json.size() > kMaxLanguageFileBytes)
        return std::nullopt;
    const auto shallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= kMaxDepth; };
    const auto doc = nlohmann::json::parse(json.begin(), json.end(), shallow, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;

    LanguageFile file;
    if (const auto code = doc.find("code"); code != doc.end())
        file.code = trimmed(asText(*code));
    if (file.code.empty() || file.code == "fr")
        return std::nullopt;

    if (const auto name = doc.find("language"); name != doc.end())
        file.name = asText(*name);
    if (file.name.empty())
        file.name = file.code;

    if (const auto strings = doc.find("strings"); strings != doc.end() && strings->is_object()) {
        file.hasStrings = true;
        for (const auto& [key, text] : strings->items()) file.strings[key] = asText(text);
    }
    return file;
}

}  // namespace qrn
