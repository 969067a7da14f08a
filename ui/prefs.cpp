#include "ui/prefs.h"

#include <climits>
#include <cmath>
#include <optional>

namespace ui {
namespace {

constexpr juce::int64 kMaxFileSize = 1 << 20;

bool isOneOf(int value, std::initializer_list<int> allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

void takeBool(const juce::var& object, const char* name, bool& field)
{
    const auto& v = object[name];
    if (v.isBool())
        field = static_cast<bool>(v);
}

// The framework's reading of a decimal number in a text (blanks, an optional sign, the digits up
// to the first other character; no digit reads as 0), with a long run of digits held at a bound
// instead of overflowing.
int leadingInteger(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = std::min<juce::int64>(value * 10 + (*p++ - '0'), 1LL << 40);
    }
    return static_cast<int>(juce::jlimit<juce::int64>(INT_MIN, INT_MAX, negative ? -value : value));
}

// A JSON value as a whole number, as the framework converts it, but safe for values that do not
// fit an int (a double of 1e300 must not become undefined behaviour): those give 0, which no
// field accepts.
int wholeNumber(const juce::var& v)
{
    if (v.isString())
        return leadingInteger(v.toString());
    if (v.isInt() || v.isBool())
        return static_cast<int>(v);
    const double d = static_cast<double>(v);
    if (!std::isfinite(d) || std::abs(d) > 2.0e9)
        return 0;
    return static_cast<int>(d);
}

// "E24" -> 24: the letter E, then the number that follows.
int seriesNumber(const juce::var& v)
{
    const auto text = v.toString();
    return text.startsWith("E") ? leadingInteger(text.substring(1)) : -1;
}

// JUCE's JSON parser recurses once per nesting level: a file of a million "[" would overflow the
// stack. The settings nest two levels deep; anything past kMaxDepth is not a settings file.
bool nestsTooDeeply(const juce::String& text)
{
    constexpr int kMaxDepth = 32;
    int depth = 0;
    bool inString = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (c == '\\')
            {
                if ((++p).isEmpty())
                    break;
            }
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

// The file's bytes as text: UTF-16 with its byte-order mark, else UTF-8 (a leading byte-order mark
// skipped). Bytes that are no valid UTF-8 give nothing: the caller keeps the defaults.
std::optional<juce::String> textOf(const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const unsigned char*>(data.getData());
    const auto size = data.getSize();
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return juce::String::createStringFromData(data.getData(), static_cast<int>(size));
    size_t start = 0;
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        start = 3;
    const auto* text = reinterpret_cast<const char*>(bytes + start);
    const int length = static_cast<int>(size - start);
    if (!juce::CharPointer_UTF8::isValidString(text, length))
        return std::nullopt;
    return juce::String::fromUTF8(text, length);
}

} // namespace

juce::File Prefs::file()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    folder = folder.getChildFile("Application Support");
#endif
    return folder.getChildFile("Orvell").getChildFile("QRN.settings");
}

Prefs Prefs::load()
{
    const auto f = file();
    // A settings file is a few hundred bytes; a huge one is not ours and is not read whole.
    if (!f.existsAsFile() || f.getSize() > kMaxFileSize)
        return {};
    juce::MemoryBlock data;
    if (!f.loadFileAsData(data))
        return {};
    const auto text = textOf(data);
    return text ? fromJson(*text) : Prefs {};
}

Prefs Prefs::fromJson(const juce::String& text)
{
    Prefs p;
    juce::var json;
    if (nestsTooDeeply(text) || juce::JSON::parse(text, json).failed() || !json.isObject())
        return p;

    p.palette = json["palette"].toString() == "ambre" ? 1 : 0;

    if (const auto& v = json["language"]; v.isString() && v.toString().isNotEmpty())
        p.language = v.toString();

    if (const auto& layers = json["layers"]; layers.isObject())
    {
        takeBool(layers, "curve", p.curve);
        takeBool(layers, "reference", p.reference);
        takeBool(layers, "phase", p.phase);
        takeBool(layers, "other", p.other);
    }

    takeBool(json, "showStored", p.showStored);

    if (const auto& v = json["zoom"]; !v.isVoid() && isOneOf(wholeNumber(v), { 100, 125, 150 }))
        p.zoom = wholeNumber(v);

    if (const auto& user = json["user"]; user.isObject())
    {
        p.author = user["author"].toString().substring(0, 200);
        p.company = user["company"].toString().substring(0, 200);
        p.contact = user["contact"].toString().substring(0, 300);
    }

    if (const auto& v = json["scaleDb"]; !v.isVoid() && isOneOf(wholeNumber(v), { 6, 12, 18, 24 }))
        p.scaleDb = wholeNumber(v);

    if (const int w = wholeNumber(json["width"]); w >= 400 && w <= 8000)
        p.width = w;
    if (const int h = wholeNumber(json["height"]); h >= 300 && h <= 8000)
        p.height = h;

    if (const auto& views = json["views"]; views.isObject())
    {
        takeBool(views, "controls", p.controls);
        takeBool(views, "response", p.response);
        takeBool(views, "schematic", p.schematic);
        if (!p.controls && !p.response && !p.schematic)
            p.response = true;
    }

    if (const auto& series = json["series"]; series.isObject())
    {
        if (const int n = seriesNumber(series["resistors"]); isOneOf(n, { 12, 24, 48, 96 }))
            p.resistors = n;
        if (const int n = seriesNumber(series["capacitors"]); isOneOf(n, { 6, 12, 24 }))
            p.capacitors = n;
        p.inductors = series["inductors"].toString() == "E12" ? 12 : 0;
    }

    if (const auto& v = json["schematicShare"]; !v.isVoid())
    {
        const double share = static_cast<double>(v);
        if (share > 0.05 && share < 0.95)
            p.schematicShare = static_cast<float>(share);
    }
    return p;
}

juce::String Prefs::toJson() const
{
    auto* root = new juce::DynamicObject();
    const juce::var keep(root);
    root->setProperty("format", 1);
    root->setProperty("palette", palette == 1 ? "ambre" : "graphite");
    root->setProperty("language", language);
    root->setProperty("showStored", showStored);

    auto* user = new juce::DynamicObject();
    user->setProperty("author", author);
    user->setProperty("company", company);
    user->setProperty("contact", contact);
    root->setProperty("user", juce::var(user));

    root->setProperty("zoom", zoom);

    auto* layers = new juce::DynamicObject();
    layers->setProperty("curve", curve);
    layers->setProperty("reference", reference);
    layers->setProperty("phase", phase);
    layers->setProperty("other", other);
    root->setProperty("layers", juce::var(layers));

    root->setProperty("scaleDb", scaleDb);

    auto* series = new juce::DynamicObject();
    series->setProperty("resistors", "E" + juce::String(resistors));
    series->setProperty("capacitors", "E" + juce::String(capacitors));
    series->setProperty("inductors", inductors == 12 ? "E12" : "libre");
    root->setProperty("series", juce::var(series));

    root->setProperty("width", width);
    root->setProperty("height", height);

    auto* views = new juce::DynamicObject();
    views->setProperty("controls", controls);
    views->setProperty("response", response);
    views->setProperty("schematic", schematic);
    root->setProperty("views", juce::var(views));

    root->setProperty("schematicShare", static_cast<double>(schematicShare));

    // The framework's writer ends lines with CR LF; the file has line feeds only.
    return juce::JSON::toString(keep).replace("\r\n", "\n");
}

void Prefs::save() const
{
    const auto f = file();
    if (!f.getParentDirectory().createDirectory())
        return;
    f.replaceWithText(toJson(), false, false, "\n");
}

bool Prefs::operator==(const Prefs& o) const
{
    return palette == o.palette && language == o.language && curve == o.curve && reference == o.reference
        && phase == o.phase && other == o.other && showStored == o.showStored && author == o.author
        && company == o.company && contact == o.contact && zoom == o.zoom && scaleDb == o.scaleDb
        && width == o.width && height == o.height && controls == o.controls && response == o.response
        && schematic == o.schematic && std::abs(schematicShare - o.schematicShare) < 0.0001f
        && resistors == o.resistors && capacitors == o.capacitors && inductors == o.inductors;
}

} // namespace ui
