#pragma once

// The two ends of the host state that touch the framework's value trees: the parameter tree the
// processor installs, built from our own record of a state read (plugin/state_xml.h), and the
// bytes it saves, written from the parameter tree it holds. Only the framework's core and data
// structures are needed, so that the whole door can be fuzzed without the audio side.

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <vector>

#include "plugin/state_xml.h"

namespace plugin {

// The parameter tree for a state read: the root "Quarnel" with one "PARAM" element for each
// parameter the record holds, in its order, its "id" and its "value" a number, as the parameter
// tree itself writes them. Nothing else: the root's texts go to the session, and the build that
// wrote the state is replaced by this one's at the next save.
juce::ValueTree parameterTree(const StateRecord& record);

// The state the processor saves: its parameter tree with the current circuit's id, the session
// text and this build on the root, in the framework's binary wrapper. The parameter elements are
// written in the order of kSavedParameterOrder whatever order the tree holds them in (a state read
// without some of them gets them appended by the framework), each with its value in `inForce`
// when that names it, so that the bytes saved depend on the values only. Empty when the tree
// cannot be written.
void writeState(const juce::ValueTree& parameters, const std::string& schematic, const std::string& session,
                juce::MemoryBlock& destination, const std::vector<StateParameter>& inForce = {});

}  // namespace plugin
