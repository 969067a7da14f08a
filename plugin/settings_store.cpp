#include "plugin/settings_store.h"

#include "core/file_replace.h"
#include "plugin/state_xml.h"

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
bool mixedContent(const juce::XmlElement& top)
{
    std::vector<const juce::XmlElement*> pending{&top};
    while (!pending.empty()) {
        const auto* element = pending.back();
        pending.pop_back();
        bool text = false, elements = false;
        for (const auto* child : element->getChildIterator()) {
            if (child->isTextElement()) {
                text = true;
            } else {
                elements = true;
                pending.push_back(child);
            }
        }
        if (text && elements)
            return true;
    }
    return false;
}

std::unique_ptr<juce::XmlElement> readValueXml(const juce::String& value)
{
    if (!value.containsChar('<'))
        return {};
    auto xml = readXmlText(value.toStdString());
    if (xml == nullptr || mixedContent(*xml))
        return {};
    return xml;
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
    if (xml == nullptr)
        return std::nullopt;
    return xml->toString(oneLine());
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
    const auto root = readXmlText(text);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(kFileTag))
        return std::nullopt;
    // Keys compared by case, as the Standalone's settings always did.
    juce::StringPairArray read(false);
    for (auto* element : root->getChildIterator()) {
        if (!element->getTagName().equalsIgnoreCase(kValueTag))
            continue;
        const auto name = element->getStringAttribute(kName);
        if (name.isEmpty())
            continue;
        const auto* child = element->getFirstChildElement();
        if (child == nullptr)
            read.set(name, element->getStringAttribute(kValue));
        else if (!mixedContent(*child))
            read.set(name, child->toString(oneLine()));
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
        if (auto xml = readValueXml(value))
            element->addChildElement(xml.release());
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
    target.getParentDirectory().createDirectory();
    if (qrn::replaceFileWhole(target.getFullPathName().toStdString(), settingsText(getAllProperties())) !=
        qrn::ReplaceResult::written)
        return false;
    changed = false;
    return true;
}

}  // namespace plugin
