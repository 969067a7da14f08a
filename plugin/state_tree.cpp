/*
 * Turns a state record that was read into a parameter tree, and a held parameter tree into the
 * bytes to save. Saving assembles a second tree from copies, adds the root's texts and hands its
 * XML to writeStateXml for the binary wrapper. The identifiers must match the literal names
 * readStateRecordText looks for, or saved values are not found on reading.
 */
#include "plugin/state_tree.h"

#include "core/version.h"

#include <algorithm>

namespace plugin {

namespace {

const juce::Identifier kStateType("Quarnel");
const juce::Identifier kParameterType("PARAM");  // the framework's parameter elements
const juce::Identifier kIdProperty("id");
const juce::Identifier kValueProperty("value");
const juce::Identifier kSchematicProperty("schematic");
const juce::Identifier kSessionProperty("session");
const juce::Identifier kSetupProperty("setup");
const juce::Identifier kDevVersionProperty("devVersion");

juce::String fromStd(const std::string& text) { return juce::String::fromUTF8(text.data(), int(text.size())); }

}  // namespace

juce::ValueTree parameterTree(const StateRecord& record)
{
    juce::ValueTree tree(kStateType);
    for (const StateParameter& parameter : record.parameters) {
        juce::ValueTree child(kParameterType);
        child.setProperty(kIdProperty, fromStd(parameter.id), nullptr);
        child.setProperty(kValueProperty, parameter.value, nullptr);
        tree.appendChild(child, nullptr);
    }
    return tree;
}

void writeState(const juce::ValueTree& parameters, const std::string& schematic, const std::string& session,
                juce::MemoryBlock& destination, const std::vector<StateParameter>& inForce)
{
    // Cleared before the validity check, so an invalid tree leaves an empty block, not the
    // caller's old bytes.
    destination.reset();
    if (!parameters.isValid())
        return;
    // A ValueTree is a handle to shared data: editing `parameters` itself would change the
    // caller's tree.
    juce::ValueTree tree(parameters.getType());
    tree.copyPropertiesFrom(parameters, nullptr);
    // A child whose id is not in this list is not saved; an id without a child is skipped.
    for (const std::string_view id : kSavedParameterOrder) {
        const juce::String name = fromStd(std::string(id));
        const juce::ValueTree held = parameters.getChildWithProperty(kIdProperty, name);
        if (!held.isValid())
            continue;
        // Copied because a child can have only one parent.
        juce::ValueTree child = held.createCopy();
        // A value in `inForce` wins over the tree's: 0.1 is saved as about 0.100000001.
        const auto given = std::find_if(inForce.begin(), inForce.end(),
                                        [&](const StateParameter& p) { return p.id == id; });
        // As the framework keeps a parameter's value: a float widened to a double.
        if (given != inForce.end())
            child.setProperty(kValueProperty, double(float(given->value)), nullptr);
        tree.appendChild(child, nullptr);
    }
    // Set after the root's properties were copied, so these replace older ones.
    tree.setProperty(kSchematicProperty, fromStd(schematic), nullptr);
    tree.setProperty(kSessionProperty, fromStd(session), nullptr);
    tree.removeProperty(kSetupProperty, nullptr);
    tree.setProperty(kDevVersionProperty, qrn::kBuildVersion, nullptr);
    if (const auto xml = tree.createXml())
        writeStateXml(*xml, destination);
}

}  // namespace plugin
