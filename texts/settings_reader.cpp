#include "texts/settings_reader.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "texts/utf8.h"

namespace ui {
namespace {

using Json = nlohmann::json;

bool isOneOf(int value, std::initializer_list<int> allowed)
{
    for (const int a : allowed)
        if (value == a)
            return true;
    return false;
}

// UTF-16 after its byte-order mark, as UTF-8; nothing when a surrogate stands unpaired. An odd last
// byte is ignored.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unit = [&](size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < units; ++i) {
        std::uint32_t c = unit(i);
        if (c >= 0xdc00 && c <= 0xdfff)
            return std::nullopt;
        if (c >= 0xd800 && c <= 0xdbff) {
            if (i + 1 >= units)
                return std::nullopt;
            const auto low = unit(i + 1);
            if (low < 0xdc00 || low > 0xdfff)
                return std::nullopt;
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            ++i;
        }
        qrn::appendUtf8(out, c);
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A decimal number at the start of a text: blanks skipped, an optional sign, then the digits up to
// the first other character; no digit reads as 0. A long run of digits is held at a bound instead
// of overflowing.
int leadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t(1) << 40);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// A JSON value as a whole number, the way the settings have always been read: a number truncated,
// a text by its leading digits, a boolean as 1 or 0. Anything else, and a number that does not fit
// an int, gives 0, which no member accepts.
int wholeNumber(const Json& v)
{
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            return u <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(u) : 0;
        }
        const auto i = v.get<std::int64_t>();
        return i >= INT_MIN && i <= INT_MAX ? static_cast<int>(i) : 0;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) && std::abs(d) <= 2.0e9 ? static_cast<int>(d) : 0;
    }
    if (v.is_string())
        return leadingInteger(v.get_ref<const std::string&>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return 0;
}

// A JSON value as a double: a number as it is, a text by the number it begins with, a boolean as 1
// or 0, anything else 0.
double realNumber(const Json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    if (!v.is_string())
        return 0.0;
    std::string_view text = v.get_ref<const std::string&>();
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double d = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), d);
    return result.ec == std::errc() ? d : 0.0;
}

// A JSON value as text: a string as it is, a number in plain digits, a boolean as 1 or 0, anything
// else as the empty text.
std::string textOf(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    char buffer[64];
    std::to_chars_result written{};
    if (v.is_number_unsigned())
        written = std::to_chars(buffer, buffer + sizeof buffer, v.get<std::uint64_t>());
    else if (v.is_number_integer())
        written = std::to_chars(buffer, buffer + sizeof buffer, v.get<std::int64_t>());
    else if (v.is_number_float())
        written = std::to_chars(buffer, buffer + sizeof buffer, v.get<double>());
    else if (v.is_boolean())
        return v.get<bool>() ? "1" : "0";
    else
        return {};
    return written.ec == std::errc() ? std::string(buffer, written.ptr) : std::string();
}

// The first `count` code points of a UTF-8 text (the parser has checked that it is UTF-8).
std::string firstCharacters(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && seen++ == count)
            return text.substr(0, i);
    return text;
}

const Json* member(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

void takeBool(const Json& object, const char* name, bool& field)
{
    if (const auto* v = member(object, name); v != nullptr && v->is_boolean())
        field = v->get<bool>();
}

// "E24" -> 24; -1 for anything that is not a text beginning with the letter E.
int seriesNumber(const Json* v)
{
    if (v == nullptr || !v->is_string())
        return -1;
    const auto& text = v->get_ref<const std::string&>();
    return !text.empty() && text.front() == 'E' ? leadingInteger(std::string_view(text).substr(1)) : -1;
}

void readMembers(const Json& json, SettingsValues& s)
{
    if (const auto* v = member(json, "palette");
        v != nullptr && v->is_string() && v->get_ref<const std::string&>() == "ambre")
        s.palette = 1;

    if (const auto* v = member(json, "language");
        v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty())
        s.language = v->get<std::string>();

    if (const auto* layers = member(json, "layers"); layers != nullptr && layers->is_object()) {
        takeBool(*layers, "curve", s.curve);
        takeBool(*layers, "reference", s.reference);
        takeBool(*layers, "phase", s.phase);
        takeBool(*layers, "other", s.other);
    }

    takeBool(json, "showStored", s.showStored);

    if (const auto* v = member(json, "zoom"); v != nullptr && isOneOf(wholeNumber(*v), {100, 125, 150}))
        s.zoom = wholeNumber(*v);

    if (const auto* user = member(json, "user"); user != nullptr && user->is_object()) {
        const auto text = [&](const char* name, size_t limit) {
            const auto* v = member(*user, name);
            return v == nullptr ? std::string() : firstCharacters(textOf(*v), limit);
        };
        s.author = text("author", 200);
        s.company = text("company", 200);
        s.contact = text("contact", 300);
    }

    if (const auto* v = member(json, "scaleDb"); v != nullptr && isOneOf(wholeNumber(*v), {6, 12, 18, 24}))
        s.scaleDb = wholeNumber(*v);

    if (const auto* v = member(json, "width"); v != nullptr)
        if (const int w = wholeNumber(*v); w >= 400 && w <= 8000)
            s.width = w;
    if (const auto* v = member(json, "height"); v != nullptr)
        if (const int h = wholeNumber(*v); h >= 300 && h <= 8000)
            s.height = h;

    if (const auto* views = member(json, "views"); views != nullptr && views->is_object()) {
        takeBool(*views, "controls", s.controls);
        takeBool(*views, "response", s.response);
        takeBool(*views, "schematic", s.schematic);
        if (!s.controls && !s.response && !s.schematic)
            s.response = true;
    }

    if (const auto* series = member(json, "series"); series != nullptr && series->is_object()) {
        if (const int n = seriesNumber(member(*series, "resistors")); isOneOf(n, {12, 24, 48, 96}))
            s.resistors = n;
        if (const int n = seriesNumber(member(*series, "capacitors")); isOneOf(n, {6, 12, 24}))
            s.capacitors = n;
        const auto* inductors = member(*series, "inductors");
        s.inductors = inductors != nullptr && inductors->is_string() &&
                              inductors->get_ref<const std::string&>() == "E12"
                          ? 12
                          : 0;
    }

    if (const auto* v = member(json, "schematicShare"); v != nullptr)
        if (const double share = realNumber(*v); share > 0.05 && share < 0.95)
            s.schematicShare = static_cast<float>(share);
}

}  // namespace

SettingsValues readSettings(std::string_view bytes)
{
    SettingsValues s;

    std::optional<std::string> utf16;
    if (bytes.size() >= 2 &&
        ((bytes[0] == '\xff' && bytes[1] == '\xfe') || (bytes[0] == '\xfe' && bytes[1] == '\xff'))) {
        utf16 = fromUtf16(bytes.substr(2), bytes[0] == '\xfe');
        if (!utf16)
            return s;
        bytes = *utf16;
    } else if (bytes.substr(0, 3) == "\xef\xbb\xbf")
        bytes.remove_prefix(3);

    // The parser builds and frees its tree without recursing, and refuses bytes that are no UTF-8,
    // so whatever the file holds ends here or in a JSON object.
    const auto json = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return s;
    readMembers(json, s);
    return s;
}

}  // namespace ui
