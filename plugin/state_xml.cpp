#include "plugin/state_xml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "texts/utf8.h"

namespace plugin {

namespace {

// "VC2!", the framework's magic for an XML state.
constexpr std::uint32_t kXmlMagic = 0x21324356;

// The framework's XML reader, value tree and element destructor all recurse once per level of
// nesting: a damaged or hostile state nested deeply enough would overflow the stack of the host's
// thread. A state of ours is two levels deep.
constexpr int kMaxNesting = 64;

// The framework's reader appends an attribute or text piece by piece, one piece per entity, and
// every append copies what was read so far: a text it reads costs up to (entities x length) byte
// copies. The root's attributes, where the session text sits, are read here instead; the rest of
// a state of ours (the parameter elements) is a few hundred bytes. Anything costing more than
// this is no state of ours.
constexpr double kMaxParserCopies = 5.0e7;

bool validUtf8(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xc2 && lead <= 0xdf) {
            extra = 1;
            code = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            extra = 2;
            code = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            extra = 3;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (size - i - 1 < extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        // Over-long forms, UTF-16 surrogates and code points beyond Unicode.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10ffff ||
            (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// An upper bound of the element nesting: every "<" that may open an element counts one level
// down, every "</" and "/>" one level up. Comments and attribute texts can only make it larger.
bool nestedTooDeeply(std::string_view text)
{
    int depth = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const bool pair = i + 1 < size;
        if (text[i] == '<' && pair && text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!') {
            if (++depth > kMaxNesting)
                return true;
        } else if ((text[i] == '<' && pair && text[i + 1] == '/') || (text[i] == '/' && pair && text[i + 1] == '>')) {
            if (depth > 0)
                --depth;
        }
    }
    return false;
}

// A document type declaration (and with it any entity declaration) is refused outright: the
// framework's parser expands entities recursively and without limit, so a few bytes of
// declarations overflow the stack or never return. Only comments and character data may follow
// "<!" in a state.
bool holdsDeclaration(std::string_view text)
{
    for (std::size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        const std::string_view rest = text.substr(at + 2);
        if (rest.substr(0, 2) != "--" && rest.substr(0, 7) != "[CDATA[")
            return true;
    }
    return false;
}

// The framework's parser steps past the end of a text that stops inside a hexadecimal character
// reference ("&#x1F" and nothing after it) and reads on through whatever memory follows. Such a
// text is unfinished (the reference sits in an attribute or a text never closed) and is refused.
bool endsInsideHexReference(std::string_view text)
{
    const std::size_t at = text.rfind("&#");
    if (at == std::string_view::npos || at + 2 >= text.size() || (text[at + 2] != 'x' && text[at + 2] != 'X'))
        return false;
    for (std::size_t i = at + 3; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The framework's identifier characters, ASCII only: a name with other characters is left to
// the framework's parser.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// An attribute's text with its entities replaced, as the framework's parser reads it without a
// document type: the five named entities in any letter case, decimal (up to twelve digits) and
// hexadecimal (up to eight) character references. Nothing when the text holds anything else
// after a "&" (an unknown name, a reference to no character): the framework's reading of those
// is left to the framework.
std::optional<std::string> unescaped(std::string_view text)
{
    static constexpr struct {
        std::string_view name;
        char character;
    } kNamed[] = {{"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};

    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
        if (amp == std::string_view::npos)
            break;
        const std::string_view rest = text.substr(amp + 1);
        bool named = false;
        for (const auto& entity : kNamed) {
            if (startsWithIgnoringCase(rest, entity.name)) {
                out += entity.character;
                i = amp + 1 + entity.name.size();
                named = true;
                break;
            }
        }
        if (named)
            continue;

        if (rest.empty() || rest[0] != '#')
            return std::nullopt;
        const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
        const std::size_t first = hex ? 2 : 1;
        const std::size_t end = rest.find(';', first);
        const std::size_t digits = end == std::string_view::npos ? 0 : end - first;
        if (digits == 0 || digits > (hex ? 8u : 12u))
            return std::nullopt;
        std::uint64_t code = 0;
        for (std::size_t k = first; k < end; ++k) {
            const char c = rest[k];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return std::nullopt;
            code = code * (hex ? 16u : 10u) + std::uint64_t(digit);
        }
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;
        qrn::appendUtf8(out, char32_t(code));
        i = amp + 1 + end + 1;
    }
    return out;
}

struct LiftedAttribute {
    std::string name;
    std::size_t valueStart = 0;  // after the opening quote
    std::size_t valueEnd = 0;    // at the closing quote
    std::string value;           // unescaped
};

// The root element's attributes, found the way the framework's parser walks to them (blanks,
// an XML header, comments and processing instructions before the root; blanks and comments
// between attributes). Nothing when the text takes any turn that this walk does not follow the
// framework on exactly: the framework's parser then reads the whole text as it is.
std::optional<std::vector<LiftedAttribute>> rootAttributes(std::string_view text)
{
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i])) ++i;
    };
    // Blanks, comments and processing instructions, as the framework skips them.
    const auto skipSpace = [&]() -> bool {
        for (;;) {
            skipBlanks();
            const std::string_view rest = text.substr(i);
            std::string_view close;
            if (rest.substr(0, 4) == "<!--")
                close = "-->";
            else if (rest.substr(0, 2) == "<?")
                close = "?>";
            else
                return i < text.size();
            const std::size_t end = text.find(close, i + (close.size() == 3 ? 4 : 2));
            if (end == std::string_view::npos)
                return false;
            i = end + close.size();
        }
    };

    // The header first: "<?xml" up to "?>". Processing instructions are skipped the same way.
    if (!skipSpace() || text[i] != '<')
        return std::nullopt;
    ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && isNameChar(text[i])) ++i;
    if (i == nameStart)
        return std::nullopt;

    std::vector<LiftedAttribute> found;
    for (;;) {
        if (!skipSpace())
            return std::nullopt;
        const char c = text[i];
        if (c == '>' || (c == '/' && i + 1 < text.size() && text[i + 1] == '>'))
            return found;
        if (!isNameChar(c))
            return std::nullopt;
        LiftedAttribute attribute;
        const std::size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        attribute.name = std::string(text.substr(start, i - start));
        if (!skipSpace() || text[i] != '=')
            return std::nullopt;
        ++i;
        if (!skipSpace() || (text[i] != '"' && text[i] != '\''))
            return std::nullopt;
        const char quote = text[i];
        attribute.valueStart = i + 1;
        attribute.valueEnd = text.find(quote, attribute.valueStart);
        if (attribute.valueEnd == std::string_view::npos)
            return std::nullopt;
        auto value = unescaped(text.substr(attribute.valueStart, attribute.valueEnd - attribute.valueStart));
        if (!value)
            return std::nullopt;
        // The framework keeps both of two attributes of one name and answers with the first:
        // putting lifted texts back by name could not tell them apart.
        for (const auto& other : found) {
            if (other.name == attribute.name)
                return std::nullopt;
        }
        attribute.value = std::move(*value);
        i = attribute.valueEnd + 1;
        found.push_back(std::move(attribute));
    }
}

double parserCopies(std::string_view text)
{
    return double(std::count(text.begin(), text.end(), '&')) * double(text.size());
}

juce::String fromUtf8(std::string_view text) { return juce::String::fromUTF8(text.data(), int(text.size())); }

}  // namespace

std::unique_ptr<juce::XmlElement> readStateXml(const void* data, int size)
{
    if (data == nullptr || size <= 8)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kXmlMagic)
        return {};
    const auto length = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return {};
    const char* start = reinterpret_cast<const char*>(bytes + 8);
    const std::size_t available = std::min(std::size_t(size - 8), std::size_t(length));
    const std::string_view text(start, strnlen(start, available));
    if (text.empty() || !validUtf8(text) || nestedTooDeeply(text) || holdsDeclaration(text) ||
        endsInsideHexReference(text)) {
        return {};
    }

    // The root's attributes come out of the text, read here; the framework parses what is left
    // and gets them back whole.
    std::vector<LiftedAttribute> lifted = rootAttributes(text).value_or(std::vector<LiftedAttribute>{});
    std::string rest;
    rest.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& attribute : lifted) {
        rest.append(text.substr(copied, attribute.valueStart - copied));
        copied = attribute.valueEnd;
    }
    rest.append(text.substr(copied));
    if (parserCopies(rest) > kMaxParserCopies)
        return {};

    auto xml = juce::parseXML(fromUtf8(rest));
    if (xml == nullptr)
        return {};
    for (const auto& attribute : lifted)
        xml->setAttribute(juce::Identifier(fromUtf8(attribute.name)), fromUtf8(attribute.value));
    return xml;
}

void writeStateXml(const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    destination.reset();
    {
        juce::MemoryOutputStream out(destination, false);
        out.writeInt(int(kXmlMagic));
        out.writeInt(0);
        xml.writeTo(out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte(0);
    }
    // The length field, little-endian like the rest, counts the text with its terminating zero
    // left out.
    const auto length = std::uint32_t(destination.getSize() - 9);
    auto* field = static_cast<unsigned char*>(destination.getData()) + 4;
    for (int k = 0; k < 4; ++k) field[k] = static_cast<unsigned char>((length >> (8 * k)) & 0xffu);
}

void dropNonFiniteValues(juce::XmlElement& root)
{
    const juce::Identifier value("value");
    std::vector<juce::XmlElement*> dropped;
    for (auto* child : root.getChildIterator()) {
        if (!child->hasAttribute(value.toString()))
            continue;
        // As the framework converts it: the text's number, then narrowed to the parameter's float.
        const double number = child->getDoubleAttribute(value);
        if (!std::isfinite(number) || !std::isfinite(float(number)))
            dropped.push_back(child);
    }
    for (auto* child : dropped) root.removeChildElement(child, true);
}

qrn::StateTexts stateTexts(const juce::XmlElement& root)
{
    qrn::StateTexts texts;
    texts.schematic = root.getStringAttribute("schematic").toStdString();
    texts.session = root.getStringAttribute("session").toStdString();
    texts.setup = root.getStringAttribute("setup").toStdString();
    return texts;
}

}  // namespace plugin
