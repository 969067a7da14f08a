#include "texts/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "texts/utf8.h"

namespace qrn {
namespace {

using Json = nlohmann::json;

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

// "E24" -> 24; -1 for anything that is not a text beginning with the letter E.
int seriesNumber(const Json* v)
{
    if (v == nullptr || !v->is_string())
        return -1;
    const auto& text = v->get_ref<const std::string&>();
    return !text.empty() && text.front() == 'E' ? leadingInteger(std::string_view(text).substr(1)) : -1;
}

// Takes one field from its member when the member passes the field's check.
void readField(const SettingField& f, const Json& v, Settings& s)
{
    const auto allowed = [&](int n) {
        return f.kind == SettingKind::range ? n >= f.allowed[0] && n <= f.allowed[1]
                                            : std::find(f.allowed.begin(), f.allowed.end(), n) != f.allowed.end();
    };
    switch (f.kind) {
    case SettingKind::flag:
        if (v.is_boolean())
            s.*std::get<bool Settings::*>(f.member) = v.get<bool>();
        break;
    case SettingKind::choice:
    case SettingKind::range:
        if (const int n = wholeNumber(v); allowed(n))
            s.*std::get<int Settings::*>(f.member) = n;
        break;
    case SettingKind::named:
        if (v.is_string())
            for (const auto& n : f.names)
                if (v.get_ref<const std::string&>() == n.name)
                    s.*std::get<int Settings::*>(f.member) = n.value;
        break;
    case SettingKind::series:
        if (const int n = seriesNumber(&v); allowed(n))
            s.*std::get<int Settings::*>(f.member) = n;
        break;
    case SettingKind::text: s.*std::get<std::string Settings::*>(f.member) = firstCharacters(textOf(v), f.limit); break;
    case SettingKind::nonEmptyText:
        if (v.is_string() && !v.get_ref<const std::string&>().empty())
            s.*std::get<std::string Settings::*>(f.member) = v.get<std::string>();
        break;
    case SettingKind::share:
        if (const double d = realNumber(v); d > f.allowed[0] / 100.0 && d < f.allowed[1] / 100.0)
            s.*std::get<float Settings::*>(f.member) = static_cast<float>(d);
        break;
    }
}

void readMembers(const Json& json, Settings& s)
{
    for (const auto& f : settingFields()) {
        const Json* holder = &json;
        if (f.object != nullptr) {
            holder = member(json, f.object);
            if (holder == nullptr || !holder->is_object())
                continue;
        }
        if (const auto* v = member(*holder, f.key))
            readField(f, *v, s);
    }
    // Views taken one by one could all be hidden; the response view then shows.
    if (!s.controls && !s.response && !s.schematic)
        s.response = true;
}

}  // namespace

Settings readSettings(std::string_view bytes)
{
    Settings s;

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

std::span<const SettingField> settingFields()
{
    using S = Settings;
    using K = SettingKind;
    // The file's order; the defaults are the record's.
    static const std::vector<SettingField> fields = {
        {nullptr, "palette", &S::palette, K::named, {}, {{0, "graphite"}, {1, "ambre"}}},
        {nullptr, "language", &S::language, K::nonEmptyText, {}, {}},
        {nullptr, "showStored", &S::showStored, K::flag, {}, {}},
        {"user", "author", &S::author, K::text, {}, {}, 200},
        {"user", "company", &S::company, K::text, {}, {}, 200},
        {"user", "contact", &S::contact, K::text, {}, {}, 300},
        {nullptr, "zoom", &S::zoom, K::choice, {100, 125, 150}, {}},
        {"layers", "curve", &S::curve, K::flag, {}, {}},
        {"layers", "reference", &S::reference, K::flag, {}, {}},
        {"layers", "phase", &S::phase, K::flag, {}, {}},
        {"layers", "other", &S::other, K::flag, {}, {}},
        {nullptr, "scaleDb", &S::scaleDb, K::choice, {6, 12, 18, 24}, {}},
        {"series", "resistors", &S::resistors, K::series, {12, 24, 48, 96}, {}},
        {"series", "capacitors", &S::capacitors, K::series, {6, 12, 24}, {}},
        {"series", "inductors", &S::inductors, K::named, {}, {{0, "libre"}, {12, "E12"}}},
        {nullptr, "width", &S::width, K::range, {400, 8000}, {}, 0, MergeGroup::windowSize},
        {nullptr, "height", &S::height, K::range, {300, 8000}, {}, 0, MergeGroup::windowSize},
        {"views", "controls", &S::controls, K::flag, {}, {}, 0, MergeGroup::views},
        {"views", "response", &S::response, K::flag, {}, {}, 0, MergeGroup::views},
        {"views", "schematic", &S::schematic, K::flag, {}, {}, 0, MergeGroup::views},
        {nullptr, "schematicShare", &S::schematicShare, K::share, {5, 95}, {}, 0, MergeGroup::views},
    };
    return fields;
}

const SettingField* settingField(std::string_view key)
{
    for (const auto& f : settingFields())
        if (key == f.key)
            return &f;
    return nullptr;
}

SettingJsonValue settingJsonValue(const SettingField& f, const Settings& s)
{
    switch (f.kind) {
    case SettingKind::flag: return s.*std::get<bool Settings::*>(f.member);
    case SettingKind::choice:
    case SettingKind::range: return s.*std::get<int Settings::*>(f.member);
    case SettingKind::named: {
        const int value = s.*std::get<int Settings::*>(f.member);
        for (const auto& n : f.names)
            if (n.value == value)
                return std::string(n.name);
        return std::string(f.names.front().name);
    }
    case SettingKind::series: return "E" + std::to_string(s.*std::get<int Settings::*>(f.member));
    case SettingKind::text:
    case SettingKind::nonEmptyText: return s.*std::get<std::string Settings::*>(f.member);
    case SettingKind::share: return static_cast<double>(s.*std::get<float Settings::*>(f.member));
    }
    return false;
}

bool sameSetting(const SettingField& f, const Settings& a, const Settings& b)
{
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), float Settings::*>)
                return std::abs(a.*member - b.*member) < 0.0001f;
            else
                return a.*member == b.*member;
        },
        f.member);
}

bool sameSettings(const Settings& a, const Settings& b)
{
    for (const auto& f : settingFields())
        if (!sameSetting(f, a, b))
            return false;
    return true;
}

Settings mergedSettings(const Settings& onFile, const Settings& base, const Settings& mine)
{
    const auto fields = settingFields();
    const auto changed = [&](const SettingField& f) {
        if (f.group == MergeGroup::alone)
            return !sameSetting(f, mine, base);
        for (const auto& other : fields)
            if (other.group == f.group && !sameSetting(other, mine, base))
                return true;
        return false;
    };
    Settings out = onFile;
    for (const auto& f : fields)
        if (changed(f))
            std::visit([&](auto member) { out.*member = mine.*member; }, f.member);
    return out;
}

}  // namespace qrn
