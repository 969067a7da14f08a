#include "plugin/settings_store.h"

#include "core/file_replace.h"
#include "plugin/state_xml.h"
#include "ui/utf8_text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plugin {

namespace {

// The names the framework's PropertiesFile writes.
constexpr const char* kFileTag = "PROPERTIES";
constexpr const char* kValueTag = "VALUE";
constexpr const char* kName = "name";
constexpr const char* kValue = "val";
// The plug-in's state, as the framework's Standalone keeps it.
constexpr const char* kPluginState = "filterState";

juce::XmlElement::TextFormat oneLine() { return juce::XmlElement::TextFormat().singleLine().withoutHeader(); }

// Text beside elements within one element. The framework's one-line writer, which writes such a
// value for its parser, follows a text with an element as if on lines of their own and writes the
// missing line end through a null pointer: no device setup holds any.
bool mixedContent(const XmlNode& top)
{
    std::vector<const XmlNode*> pending{&top};
    while (!pending.empty()) {
        const auto* element = pending.back();
        pending.pop_back();
        bool text = false, elements = false;
        for (const auto& child : element->children) {
            if (child.isText()) {
                text = true;
            } else {
                elements = true;
                pending.push_back(&child);
            }
        }
        if (text && elements)
            return true;
    }
    return false;
}

// The framework's one-line writing of an element read, which its parser reads again.
juce::String oneLineText(const XmlNode& node) { return frameworkXml(node)->toString(oneLine()); }

std::optional<XmlNode> readValueXml(const juce::String& value)
{
    if (!value.containsChar('<'))
        return std::nullopt;
    auto xml = readXmlRecord(value.toStdString());
    if (!xml || mixedContent(*xml))
        return std::nullopt;
    return xml;
}

bool equalIgnoringCase(const std::string& a, const char* b) { return juce::String(a).equalsIgnoreCase(b); }

const std::string* attributeOf(const XmlNode& element, const char* name)
{
    for (const auto& [key, value] : element.attributes)
        if (key == name)
            return &value;
    return nullptr;
}

// As the framework's base64 writer writes it: the byte count in decimal, a dot, and exactly the
// characters that many bytes take. Its decoder reads the count as an int and allocates it before
// it reads a character: a count of its own would take any amount of memory, or wrap. Ten digits
// at most keep the count read here from wrapping; the characters' number bounds it far below.
bool frameworkBase64(const juce::String& text)
{
    const int dot = text.indexOfChar('.');
    if (dot < 1 || dot > 10)
        return false;
    std::uint64_t count = 0;
    for (int i = 0; i < dot; ++i) {
        const auto c = text[i];
        if (c < '0' || c > '9')
            return false;
        count = count * 10 + std::uint64_t(c - '0');
    }
    const auto characters = std::uint64_t(text.length() - dot - 1);
    return characters == (count * 8 + 5) / 6;
}

// What the value may stay as, or nothing when it must go.
std::optional<juce::String> safeValue(const juce::String& key, const juce::String& value)
{
    if (key == kPluginState && !frameworkBase64(value))
        return std::nullopt;
    if (!value.containsChar('<'))
        return value;
    // The framework's parser then sees only the framework's own writing of a tree read safely.
    const auto xml = readValueXml(value);
    if (!xml)
        return std::nullopt;
    return oneLineText(*xml);
}

// The file's bytes, or nothing when it cannot be read or holds more than a settings file can: read
// up to one byte beyond that, so that a file that grows meanwhile is not read whole either.
std::optional<std::string> boundedText(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > kMaxSettingsBytes)
        return std::nullopt;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;
    std::string text;
    char chunk[1 << 16];
    while (!in.isExhausted()) {
        const int got = in.read(chunk, int(sizeof chunk));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        text.append(chunk, std::size_t(got));
        if (juce::int64(text.size()) > kMaxSettingsBytes)
            return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<juce::StringPairArray> readSettingsText(std::string_view text)
{
    const auto root = readXmlRecord(text);
    if (!root || !equalIgnoringCase(root->name, kFileTag))
        return std::nullopt;
    // Keys compared by case, as the Standalone's settings always did.
    juce::StringPairArray read(false);
    for (const auto& element : root->children) {
        if (element.isText() || !equalIgnoringCase(element.name, kValueTag))
            continue;
        const auto* name = attributeOf(element, kName);
        if (name == nullptr || name->empty())
            continue;
        const auto key = ui::fromUtf8(*name);
        if (element.children.empty()) {
            const auto* value = attributeOf(element, kValue);
            read.set(key, value != nullptr ? ui::fromUtf8(*value) : juce::String());
        } else if (!mixedContent(element.children.front())) {
            read.set(key, oneLineText(element.children.front()));
        }
    }
    juce::StringPairArray kept(false);
    for (int i = 0; i < read.size(); ++i)
        if (const auto value = safeValue(read.getAllKeys()[i], read.getAllValues()[i]))
            kept.set(read.getAllKeys()[i], *value);
    return kept;
}

std::string settingsText(const juce::StringPairArray& properties)
{
    juce::XmlElement document(kFileTag);
    for (int i = 0; i < properties.size(); ++i) {
        auto* element = document.createNewChildElement(kValueTag);
        element->setAttribute(kName, properties.getAllKeys()[i]);
        const auto& value = properties.getAllValues()[i];
        if (const auto xml = readValueXml(value))
            element->addChildElement(frameworkXml(*xml).release());
        else
            element->setAttribute(kValue, value);
    }
    juce::MemoryOutputStream out;
    document.writeTo(out, {});
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

SettingsStore::SettingsStore(const juce::File& file) : juce::PropertySet(false), target(file)
{
    if (!target.exists())
        return;
    std::optional<juce::StringPairArray> read;
    if (const auto text = boundedText(target))
        read = readSettingsText(*text);
    if (read) {
        getAllProperties() = *read;
        keepPluginState();
        how = Reading::read;
        return;
    }
    // Kept for whoever wants to see what it held, rather than written over at the first save.
    const auto candidate = juce::File(target.getFullPathName() + ".unreadable").getNonexistentSibling(false);
    if (target.moveFileTo(candidate)) {
        aside = candidate;
        how = Reading::setAside;
    } else {
        how = Reading::kept;
    }
}

std::optional<ReadingNotice> readingNotice(const SettingsStore& store)
{
    switch (store.reading()) {
    case SettingsStore::Reading::setAside: return ReadingNotice{"settings.setAside", store.asideFile()};
    case SettingsStore::Reading::kept: return ReadingNotice{"settings.keptUnreadable", store.file()};
    case SettingsStore::Reading::none:
    case SettingsStore::Reading::read: break;
    }
    return std::nullopt;
}

bool SettingsStore::saveIfNeeded()
{
    const juce::ScopedLock lock(getLock());
    if (!changed)
        return true;
    if (how == Reading::kept)
        return false;
    auto& properties = getAllProperties();
    try {
        std::string text = settingsText(properties);
        if (!readsBackWhole(text, properties)) {
            // A file the next start would not read whole (too large, or a plug-in state the reader
            // drops) would lose the settings with it: the plug-in's state, the one value that
            // grows, is written as it last was whole.
            if (wholePluginState)
                properties.set(kPluginState, *wholePluginState);
            else
                properties.remove(kPluginState);
            text = settingsText(properties);
            if (!readsBackWhole(text, properties))
                return false;
        }
        target.getParentDirectory().createDirectory();
        if (qrn::replaceFileWhole(target.getFullPathName().toStdString(), text) != qrn::ReplaceResult::written)
            return false;
    } catch (...) {
        // Memory ran out while the file was written: it is left as it was.
        return false;
    }
    keepPluginState();
    changed = false;
    return true;
}

void SettingsStore::keepPluginState() noexcept
{
    // A copy of the value's text, which shares its characters: nothing to allocate.
    if (getAllProperties().containsKey(kPluginState))
        wholePluginState = getAllProperties()[kPluginState];
}

bool readsBackWhole(const std::string& text, const juce::StringPairArray& properties, juce::int64 maxBytes)
{
    if (juce::int64(text.size()) > maxBytes)
        return false;
    const auto read = readSettingsText(text);
    return read && (!properties.containsKey(kPluginState) ||
                    (read->containsKey(kPluginState) && (*read)[kPluginState] == properties[kPluginState]));
}

}  // namespace plugin
