// The plug-in state that the host keeps with its project: the framework's binary XML wrapper around
// the parameter tree, whose root carries the current circuit's id, the session text and the build.
// What the texts mean is read in session/host_state (without the framework), the wrapper and its XML
// into our own record in plugin/state_xml, the parameter tree built from that record and the saved
// bytes written in plugin/state_tree; here is the installation of what was read.
//
// The host calls both operations from threads of its own, possibly while the message thread
// changes the interface language (which replaces the list of descriptions): the descriptions are
// resolved over a copy of their pointers taken under the state lock. Nothing may leave these
// calls as an exception: the host's call would end in its own code.

#include "plugin/processor.h"

#include <algorithm>

#include "plugin/state_tree.h"
#include "plugin/state_xml.h"
#include "session/host_state.h"
#include "session/session_json.h"

namespace {

void setNotifyingHost(juce::AudioProcessorParameter& parameter, float normalised, double tolerance)
{
    if (!plugin::holdsWithin(parameter, normalised, tolerance))
        parameter.setValueNotifyingHost(normalised);
}

}  // namespace

void QuarnelProcessor::saveState(juce::MemoryBlock& destination)
{
    // A state whose installation ran out of memory is installed whole first; while it cannot be,
    // nothing is saved (the callers give the last whole state), never a mix.
    if (!finishPendingState())
        return;
    const qrn::ParameterValues live = parameterValues();
    qrn::ParameterValues values;
    qrn::DescriptionList list;
    qrn::Session saved;
    std::string id;
    {
        const juce::ScopedLock lock(stateLock);
        list = bench.descriptions();
        // What the circuit holds in force, not what the host may have set beyond it: the state
        // read back gives these, and saved again gives the same bytes.
        values = qrn::valuesInForce(*bench.description(), live);
        saved = bench.sessionToSave(values);
        id = bench.description()->id;
    }
    // Without the lock: the resolver reads the copy only.
    const std::string sessionText = qrn::sessionToJson(saved, qrn::resolverOver(list));
    std::vector<plugin::StateParameter> inForce;
    for (int i = 0; i < qrn::kKnobSlots; ++i)
        inForce.push_back({"knob" + std::to_string(i + 1), values.knobs[std::size_t(i)]});
    for (int i = 0; i < qrn::kSwitchSlots; ++i)
        inForce.push_back({"switch" + std::to_string(i + 1), double(values.switches[std::size_t(i)])});
    inForce.push_back({"gain", values.gain});
    plugin::writeState(parameters.copyState(), id, sessionText, destination, inForce);
}

void QuarnelProcessor::restoreState(const void* data, int size)
{
    // Our own record of what the state holds; the parameter tree is built from it, so that no text
    // of the state reaches the framework's readers.
    auto record = plugin::readStateRecord(data, size);
    if (!record)
        return;
    const juce::ScopedLock lock(restoreLock);
    pendingState.reset();
    try {
        installState(*record);
    } catch (...) {
        // Part of it may be installed: the whole is installed before the next save.
        pendingState = std::move(record);
        throw;
    }
}

bool QuarnelProcessor::finishPendingState()
{
    const juce::ScopedLock lock(restoreLock);
    if (!pendingState)
        return true;
    try {
        installState(*pendingState);
        pendingState.reset();
        return true;
    } catch (...) {
        return false;
    }
}

void QuarnelProcessor::installState(const plugin::StateRecord& record)
{
    // Everything read before anything is installed: memory running out while the texts are read
    // leaves the instance whole, as it was.
    qrn::DescriptionList list;
    {
        const juce::ScopedLock lock(stateLock);
        list = bench.descriptions();
    }
    qrn::RestoredSession result = qrn::sessionFromState(record.texts, parameterValues(), list);
    const juce::ValueTree tree = plugin::parameterTree(record);
    parameters.replaceState(tree);

    // A state without an element for a parameter gives that parameter its default. JUCE 7.0.5
    // does so only as a side effect of the element it appends for the parameter while it
    // reconnects the tree (other versions leave the value as it was): set it here explicitly.
    for (auto* parameter : getParameters()) {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID().toStdString();
        const bool present = std::any_of(record.parameters.begin(), record.parameters.end(),
                                         [&](const plugin::StateParameter& p) { return p.id == id; });
        if (!present)
            setNotifyingHost(*ranged, ranged->getDefaultValue(), plugin::kParameterTolerance);
    }
    for (auto* parameter : getParameters()) {
        if (dynamic_cast<juce::AudioParameterBool*>(parameter) != nullptr) {
            setNotifyingHost(*parameter, parameter->getValue() >= 0.5f ? 1.0f : 0.0f, 1e-6);
        }
    }

    // A state of the old form holds its memories at the positions just restored.
    if (result.oldForm)
        result = qrn::sessionFromState(record.texts, parameterValues(), list);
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

namespace {

// The copy of a state into the host's block. A block whose growth fails is left without its bytes
// but with its old size (the framework's block sets the size after the allocation that failed): it
// is emptied, never handed over so.
bool copyState(const juce::MemoryBlock& source, juce::MemoryBlock& destination) noexcept
{
    try {
        destination = source;
        return true;
    } catch (...) {
        destination.reset();
        return false;
    }
}

}  // namespace

bool QuarnelProcessor::keepWholeState()
{
    try {
        juce::MemoryBlock fresh;
        saveState(fresh);
        if (fresh.isEmpty())
            return false;
        const juce::ScopedLock lock(wholeStateLock);
        lastWholeState.swapWith(fresh);
        return true;
    } catch (...) {
        return false;
    }
}

void QuarnelProcessor::giveLastWholeState(juce::MemoryBlock& destination)
{
    const juce::ScopedLock lock(wholeStateLock);
    if (copyState(lastWholeState, destination))
        return;
    // No memory left even for the copy: the host takes the block itself, this instance keeps a
    // copy when it can.
    destination.swapWith(lastWholeState);
    copyState(destination, lastWholeState);
}

// A save that cannot complete (memory run out while the session is written, a text the writers
// cannot hold) gives the host the last state saved whole, never an empty or half-written one: the
// host keeps whatever it is given, and would lose the user's work at its next load.
void QuarnelProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    juce::MemoryBlock fresh;
    try {
        saveState(fresh);
    } catch (...) {
        fresh.reset();
    }
    if (fresh.isEmpty()) {
        giveLastWholeState(destination);
        return;
    }
    // The host takes the block itself (nothing to allocate); its copy becomes the last whole state
    // when there is memory for it, else the one before stays.
    destination.swapWith(fresh);
    juce::MemoryBlock kept;
    if (copyState(destination, kept)) {
        const juce::ScopedLock lock(wholeStateLock);
        lastWholeState.swapWith(kept);
    }
}

void QuarnelProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    try {
        restoreState(data, sizeInBytes);
        announceValuesToLv2Host();
    } catch (...) {
        // Nothing is reported to the host; whatever was installed before the failure stays.
    }
    // What was installed is now the user's work: the state a later save that cannot complete gives.
    keepWholeState();
}
