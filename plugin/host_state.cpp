// The plug-in state that the host keeps with its project: the framework's binary XML wrapper around
// the parameter tree, whose root carries the current circuit's id, the session text and the build.
// What the texts mean is read in session/host_state (without the framework); here is the wrapper, the
// parameter elements and the installation of the session read.
//
// The host calls both operations from threads of its own, possibly while the message thread
// changes the interface language (which replaces the list of descriptions): the descriptions are
// resolved over a copy of their pointers taken under the state lock. Nothing may leave these
// calls as an exception: the host's call would end in its own code.

#include "plugin/processor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/version.h"
#include "session/host_state.h"
#include "session/session_json.h"

namespace {

const juce::Identifier kStateType("Quarnel");
const juce::Identifier kParameterType("PARAM");  // the framework's parameter elements
const juce::Identifier kIdProperty("id");
const juce::Identifier kSchematicProperty("schematic");
const juce::Identifier kSessionProperty("session");
const juce::Identifier kSetupProperty("setup");
const juce::Identifier kDevVersionProperty("devVersion");
constexpr const char* kDevVersion = qrn::kBuildVersion;

// "VC2!", the framework's magic for an XML state.
constexpr std::uint32_t kXmlMagic = 0x21324356;

// The framework's XML reader, value tree and element destructor all recurse once per level of
// nesting: a damaged or hostile state nested deeply enough would overflow the stack of the host's
// thread. A state of ours is two levels deep.
constexpr int kMaxNesting = 64;

juce::String fromStd(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), int(text.size()));
}

bool validUtf8(const unsigned char* text, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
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
        if (size - i - 1 < extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = text[i + k];
            if ((next & 0xc0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3fu);
        }
        // Over-long forms, UTF-16 surrogates and code points beyond Unicode.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10ffff
            || (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// An upper bound of the element nesting: every "<" that may open an element counts one level
// down, every "</" and "/>" one level up. Comments and attribute texts can only make it larger.
bool nestedTooDeeply(const char* text, std::size_t size)
{
    int depth = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '<' && i + 1 < size && text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!') {
            if (++depth > kMaxNesting) return true;
        } else if ((text[i] == '<' && i + 1 < size && text[i + 1] == '/') || (text[i] == '/' && i + 1 < size && text[i + 1] == '>')) {
            if (depth > 0) --depth;
        }
    }
    return false;
}

// The framework's state-to-XML reading, made safe for any bytes: the length field is cut to the
// data, the text ends at its terminating zero, and a text that is not UTF-8 or nests too deeply
// is no XML.
std::unique_ptr<juce::XmlElement> unwrap(const void* data, int size)
{
    if (data == nullptr || size <= 8) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kXmlMagic) return {};
    const auto length = static_cast<std::int32_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0) return {};
    const char* text = reinterpret_cast<const char*>(bytes + 8);
    const std::size_t available = std::min(std::size_t(size - 8), std::size_t(length));
    const std::size_t n = strnlen(text, available);
    if (n == 0 || !validUtf8(bytes + 8, n) || nestedTooDeeply(text, n)) return {};
    return juce::parseXML(juce::String::fromUTF8(text, int(n)));
}

// The tree under the state type's own spelling: the parameter tree writes back the type it holds,
// and a state read under "quarnel" must be saved as "Quarnel" again.
juce::ValueTree underStateType(const juce::ValueTree& tree)
{
    if (tree.getType() == kStateType) return tree;
    juce::ValueTree renamed(kStateType);
    renamed.copyPropertiesAndChildrenFrom(tree, nullptr);
    return renamed;
}

void setNotifyingHost(juce::AudioProcessorParameter& parameter, float normalised, float tolerance)
{
    if (std::abs(parameter.getValue() - normalised) > tolerance) parameter.setValueNotifyingHost(normalised);
}

void saveState(QuarnelProcessor& p, juce::MemoryBlock& destination)
{
    qrn::DescriptionList list;
    qrn::Session saved;
    std::string id;
    {
        const juce::ScopedLock lock(p.stateLock);
        list = p.descriptions;
        saved = qrn::sessionForSaving(p.session, *p.schematic, p.memorySlot, p.captureMontage());
        id = p.schematic->id;
    }
    // Without the lock: the resolver reads the copy only.
    const std::string sessionText = qrn::sessionToJson(saved, qrn::resolverOver(list));

    // Always "Quarnel": a state read under another spelling was renamed as it was restored.
    juce::ValueTree tree = p.parameters.copyState();
    tree.setProperty(kSchematicProperty, fromStd(id), nullptr);
    tree.setProperty(kSessionProperty, fromStd(sessionText), nullptr);
    tree.removeProperty(kSetupProperty, nullptr);
    tree.setProperty(kDevVersionProperty, kDevVersion, nullptr);
    if (!tree.isValid()) return;
    if (const auto xml = tree.createXml()) juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

void restoreState(QuarnelProcessor& p, const void* data, int size)
{
    const auto xml = unwrap(data, size);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(kStateType.toString())) return;
    const juce::ValueTree read = juce::ValueTree::fromXml(*xml);
    if (!read.isValid()) return;
    const juce::ValueTree tree = underStateType(read);

    // A state without an element for a parameter gives that parameter its default. JUCE 7.0.5
    // does so only as a side effect of the element it appends for the parameter while it
    // reconnects the tree (other versions leave the value as it was): set it here explicitly.
    juce::StringArray present;
    for (const auto& child : tree) {
        if (child.hasType(kParameterType)) present.add(child.getProperty(kIdProperty).toString());
    }
    p.parameters.replaceState(tree);
    for (auto* parameter : p.getParameters()) {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged != nullptr && !present.contains(ranged->getParameterID())) {
            setNotifyingHost(*ranged, ranged->getDefaultValue(), 1e-7f);
        }
    }
    for (auto* parameter : p.getParameters()) {
        if (dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr) {
            setNotifyingHost(*parameter, parameter->getValue() >= 0.5f ? 1.0f : 0.0f, 1e-6f);
        }
    }

    qrn::StateTexts texts;
    texts.schematic = tree.getProperty(kSchematicProperty).toString().toStdString();
    texts.session = tree.getProperty(kSessionProperty).toString().toStdString();
    texts.setup = tree.getProperty(kSetupProperty).toString().toStdString();
    qrn::StateParameters restored;
    for (int i = 0; i < qrn::kKnobSlots; ++i) restored.knobs[std::size_t(i)] = double(p.knobValues[std::size_t(i)]->load());
    for (int i = 0; i < qrn::kSwitchSlots; ++i) {
        restored.switches[std::size_t(i)] = int(std::lrint(p.switchValues[std::size_t(i)]->load()));
    }
    restored.gain = double(p.gainValue->load());

    qrn::DescriptionList list;
    {
        const juce::ScopedLock lock(p.stateLock);
        list = p.descriptions;
    }
    qrn::RestoredSession result = qrn::sessionFromState(texts, restored, list);
    if (!result.current) return;

    std::shared_ptr<const qrn::Schematic> description;
    {
        const juce::ScopedLock lock(p.stateLock);
        // The list in use now (the language may have changed meanwhile): the same circuit in it.
        for (const auto& d : p.descriptions) {
            if (d->id == result.current->id) {
                description = d;
                break;
            }
        }
        if (!description) description = p.descriptions.front();
        p.session = std::move(result.session);
        p.histories.clear();
    }
    p.useSchematic(description);
}

}  // namespace

void QuarnelProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    try {
        saveState(*this, destination);
    } catch (...) {
        // A half-written state is worse than none.
        destination.reset();
    }
}

void QuarnelProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    try {
        restoreState(*this, data, sizeInBytes);
    } catch (...) {
        // Nothing is reported to the host; whatever was installed before the failure stays.
    }
}
