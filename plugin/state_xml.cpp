#include "plugin/state_xml.h"
#include "ui/utf8_text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plugin {

namespace {

using ui::fromUtf8;

// "VC2!", the framework's magic for an XML state.
constexpr std::uint32_t kXmlMagic = 0x21324356;

// The parser below keeps no stack of its own, but our record's reading and destruction and the
// framework's elements recurse once per level of nesting: a damaged or hostile text nested deeply
// enough would overflow the stack of the host's thread. A state of ours is two levels deep.
constexpr int kMaxNesting = 64;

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

// A document type declaration (and with it any entity declaration) is refused outright: this
// plug-in never writes one, and the parser would skip the declarations and leave their
// references as text, a reading no writer of such a state meant. Only comments and character
// data may follow "<!" in a state.
bool holdsDeclaration(std::string_view text)
{
    for (std::size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        const std::string_view rest = text.substr(at + 2);
        if (rest.substr(0, 2) != "--" && rest.substr(0, 7) != "[CDATA[")
            return true;
    }
    return false;
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<std::string> xmlName(const char* text)
{
    const std::string_view utf8(text);
    if (!validUtf8(utf8) || !juce::XmlElement::isValidXmlName(fromUtf8(utf8)))
        return std::nullopt;
    return std::string(utf8);
}

struct RecordCounts {
    int elements = 0;
    int attributes = 0;
    int texts = 0;
};

// The element `from` into `into` (its name already taken), its children level after level down to
// kMaxNesting. False when anything in it is refused. A character reference may name a surrogate or
// a code point beyond Unicode, which the parser writes out as bytes that are no UTF-8.
bool takeElement(const pugi::xml_node& from, XmlNode& into, int depth, RecordCounts& counts)
{
    std::set<std::string_view> seen;
    for (const pugi::xml_attribute& attribute : from.attributes()) {
        auto name = xmlName(attribute.name());
        const std::string_view value(attribute.value());
        if (!name || !validUtf8(value) || !seen.insert(attribute.name()).second ||
            ++counts.attributes > kMaxXmlAttributes)
            return false;
        into.attributes.emplace_back(std::move(*name), std::string(value));
    }
    // Character data that the parser splits at each comment is one run, as the framework reads it:
    // a text of a million comments is one text, not a million.
    bool inRun = false;
    for (const pugi::xml_node& child : from.children()) {
        const auto type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            const std::string_view value(child.value());
            if (!validUtf8(value))
                return false;
            if (type == pugi::node_pcdata && inRun) {
                into.children.back().text.append(value);
                continue;
            }
            if (++counts.texts > kMaxXmlTexts)
                return false;
            into.children.push_back(XmlNode{{}, std::string(value), {}, {}});
            inRun = type == pugi::node_pcdata;
        } else if (type == pugi::node_element) {
            inRun = false;
            auto name = xmlName(child.name());
            if (!name || depth + 1 > kMaxNesting || ++counts.elements > kMaxXmlElements)
                return false;
            into.children.push_back(XmlNode{std::move(*name), {}, {}, {}});
            if (!takeElement(child, into.children.back(), depth + 1, counts))
                return false;
        }
    }
    return true;
}

// The text inside the framework's binary wrapper: up to the length field or the given size,
// whichever ends first, and up to a terminating zero within them. Nothing when the bytes are no
// such wrapper.
std::optional<std::string_view> wrappedText(const void* data, int size)
{
    if (data == nullptr || size <= 8)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kXmlMagic)
        return std::nullopt;
    const auto length = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return std::nullopt;
    const char* start = reinterpret_cast<const char*>(bytes + 8);
    const std::size_t available = std::min(std::size_t(size - 8), std::size_t(length));
    return std::string_view(start, strnlen(start, available));
}

// A well-formed document of the text, or false: the checks every outside XML text passes first.
bool parseOutsideText(std::string_view text, pugi::xml_document& document)
{
    if (text.empty() || !validUtf8(text) || holdsDeclaration(text))
        return false;
    // Texts are taken as they stand, as the framework's own writer and reader keep them: no
    // line-end or blank normalisation, the five named entities and character references replaced.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes;
    return bool(document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8));
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<StateRecord> readStateRecord(const void* data, int size)
{
    const auto text = wrappedText(data, size);
    if (!text)
        return std::nullopt;
    return readStateRecordText(*text);
}

std::optional<StateRecord> readStateRecordText(std::string_view text)
{
    pugi::xml_document document;
    if (!parseOutsideText(text, document))
        return std::nullopt;
    const pugi::xml_node root = document.document_element();
    if (root.empty() || !equalIgnoringAsciiCase(root.name(), "Quarnel"))
        return std::nullopt;

    StateRecord record;
    struct Known {
        std::string_view name;
        std::string* text;
        bool seen = false;
    };
    std::array<Known, 4> known{{{"schematic", &record.texts.schematic},
                                {"session", &record.texts.session},
                                {"setup", &record.texts.setup},
                                {"devVersion", &record.build}}};
    for (const pugi::xml_attribute& attribute : root.attributes()) {
        const std::string_view name(attribute.name());
        for (Known& k : known) {
            if (name != k.name)
                continue;
            // A character reference may name a surrogate or a code point beyond Unicode, which
            // the parser writes out as bytes that are no UTF-8.
            const std::string_view value(attribute.value());
            if (k.seen || !validUtf8(value))
                return std::nullopt;
            k.seen = true;
            k.text->assign(value);
        }
    }

    std::array<bool, kStateParameterIds.size()> taken{};
    for (const pugi::xml_node& child : root.children("PARAM")) {
        const std::string_view id(child.attribute("id").value());
        const auto slot = std::find(kStateParameterIds.begin(), kStateParameterIds.end(), id);
        if (slot == kStateParameterIds.end())
            continue;
        auto& done = taken[std::size_t(slot - kStateParameterIds.begin())];
        const pugi::xml_attribute value = child.attribute("value");
        if (done || value.empty())
            continue;
        // A value that is no finite number counts as missing: a parameter restored from it would
        // keep a value that silences the engine and is saved again.
        const auto number = parameterValue(value.value());
        if (!number)
            continue;
        done = true;
        record.parameters.push_back({std::string(id), *number});
    }
    return record;
}

std::optional<XmlNode> readXmlRecord(std::string_view text)
{
    pugi::xml_document document;
    if (!parseOutsideText(text, document))
        return std::nullopt;
    const pugi::xml_node root = document.document_element();
    if (root.empty())
        return std::nullopt;
    auto name = xmlName(root.name());
    if (!name)
        return std::nullopt;
    XmlNode record{std::move(*name), {}, {}, {}};
    RecordCounts counts;
    counts.elements = 1;
    if (!takeElement(root, record, 1, counts))
        return std::nullopt;
    return record;
}

std::unique_ptr<juce::XmlElement> frameworkXml(const XmlNode& node)
{
    if (node.isText())
        return std::unique_ptr<juce::XmlElement>(juce::XmlElement::createTextElement(fromUtf8(node.text)));
    auto element = std::make_unique<juce::XmlElement>(fromUtf8(node.name));
    for (const auto& [name, value] : node.attributes)
        element->setAttribute(juce::Identifier(fromUtf8(name)), fromUtf8(value));
    // Prepended from the last: the framework appends by walking its list of children.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
        element->prependChildElement(frameworkXml(*child).release());
    return element;
}

std::unique_ptr<juce::XmlElement> readXmlText(std::string_view text)
{
    const auto record = readXmlRecord(text);
    return record ? frameworkXml(*record) : nullptr;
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

std::optional<double> parameterValue(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec != std::errc() || !std::isfinite(number) || !std::isfinite(float(number)))
        return std::nullopt;
    return number;
}

}  // namespace plugin
