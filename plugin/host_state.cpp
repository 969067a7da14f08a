// The plug-in state that the host keeps with its project: the framework's binary XML wrapper around
// the parameter tree, whose root carries the current circuit's id, the session text and the build.
// What the texts mean is read in session/host_state (without the framework), the wrapper and its XML
// in plugin/state_xml (with the framework's core module only); here are the parameter tree and
// the installation of the session read.
//
// The host calls both operations from threads of its own, possibly while the message thread
// changes the interface language (which replaces the list of descriptions): the descriptions are
// resolved over a copy of their pointers taken under the state lock. Nothing may leave these
// calls as an exception: the host's call would end in its own code.

#include "plugin/processor.h"

#include <cmath>

#include "core/version.h"
#include "plugin/state_xml.h"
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

juce::String fromStd(const std::string& text) { return juce::String::fromUTF8(text.data(), int(text.size())); }

// The tree under the state type's own spelling: the parameter tree writes back the type it holds,
// and a state read under "quarnel" must be saved as "Quarnel" again.
juce::ValueTree underStateType(const juce::ValueTree& tree)
{
    if (tree.getType() == kStateType)
        return tree;
    juce::ValueTree renamed(kStateType);
    renamed.copyPropertiesAndChildrenFrom(tree, nullptr);
    return renamed;
}

void setNotifyingHost(juce::AudioProcessorParameter& parameter, float normalised, double tolerance)
{
    if (!plugin::holdsWithin(parameter, normalised, tolerance))
        parameter.setValueNotifyingHost(normalised);
}

}  // namespace

void QuarnelProcessor::saveState(juce::MemoryBlock& destination)
{
    const qrn::ParameterValues values = parameterValues();
    qrn::DescriptionList list;
    qrn::Session saved;
    std::string id;
    {
        const juce::ScopedLock lock(stateLock);
        list = bench.descriptions();
        saved = bench.sessionToSave(values);
        id = bench.description()->id;
    }
    // Without the lock: the resolver reads the copy only.
    const std::string sessionText = qrn::sessionToJson(saved, qrn::resolverOver(list));

    // Always "Quarnel": a state read under another spelling was renamed as it was restored.
    juce::ValueTree tree = parameters.copyState();
    tree.setProperty(kSchematicProperty, fromStd(id), nullptr);
    tree.setProperty(kSessionProperty, fromStd(sessionText), nullptr);
    tree.removeProperty(kSetupProperty, nullptr);
    tree.setProperty(kDevVersionProperty, kDevVersion, nullptr);
    if (!tree.isValid())
        return;
    if (const auto xml = tree.createXml())
        plugin::writeStateXml(*xml, destination);
}

void QuarnelProcessor::restoreState(const void* data, int size)
{
    const auto xml = plugin::readStateXml(data, size);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(kStateType.toString()))
        return;
    // A value that is not a finite number counts as missing: the parameter takes its default. The
    // others are plain numbers afterwards, for the framework's conversion of the tree.
    plugin::settleParameterValues(*xml);
    const juce::ValueTree read = juce::ValueTree::fromXml(*xml);
    if (!read.isValid())
        return;
    const juce::ValueTree tree = underStateType(read);

    // A state without an element for a parameter gives that parameter its default. JUCE 7.0.5
    // does so only as a side effect of the element it appends for the parameter while it
    // reconnects the tree (other versions leave the value as it was): set it here explicitly.
    juce::StringArray present;
    for (const auto& child : tree) {
        if (child.hasType(kParameterType))
            present.add(child.getProperty(kIdProperty).toString());
    }
    parameters.replaceState(tree);
    for (auto* parameter : getParameters()) {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged != nullptr && !present.contains(ranged->getParameterID())) {
            setNotifyingHost(*ranged, ranged->getDefaultValue(), plugin::kParameterTolerance);
        }
    }
    for (auto* parameter : getParameters()) {
        if (dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr) {
            setNotifyingHost(*parameter, parameter->getValue() >= 0.5f ? 1.0f : 0.0f, 1e-6);
        }
    }

    const qrn::StateTexts texts = plugin::stateTexts(*xml);
    qrn::DescriptionList list;
    {
        const juce::ScopedLock lock(stateLock);
        list = bench.descriptions();
    }
    qrn::RestoredSession result = qrn::sessionFromState(texts, parameterValues(), list);
    if (!result.current)
        return;

    std::shared_ptr<const qrn::Schematic> description;
    {
        // The list in use now (the language may have changed meanwhile): the same circuit in it.
        const juce::ScopedLock lock(stateLock);
        description = bench.takeSession(std::move(result.session), result.current->id);
    }
    useSchematic(description);
}

void QuarnelProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    try {
        saveState(destination);
    } catch (...) {
        // A half-written state is worse than none.
        destination.reset();
    }
}

void QuarnelProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    try {
        restoreState(data, sizeInBytes);
    } catch (...) {
        // Nothing is reported to the host; whatever was installed before the failure stays.
    }
}
