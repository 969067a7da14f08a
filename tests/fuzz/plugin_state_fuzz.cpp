// The host state's whole door, through the functions the processor's setStateInformation and
// getStateInformation call: the framework's binary wrapper and the XML read into our own record
// (plugin::readStateRecord), the parameter tree built from it (plugin::parameterTree), the session
// the record's texts bring back (qrn::sessionFromState) taken by a workbench, the session it saves
// and the bytes written from the parameter tree (plugin::writeState). Only the framework's
// replacement of its parameter tree, which receives our tree of at most thirteen numbers, is left
// to the processor's tests: here each value goes into its parameter's range as the parameters
// take it.
//
// Any bytes end in no state or in a record of known parameters, each once, with finite values and
// texts no longer than the input; the state saved from it is linear in the input, and read again
// gives the same circuit, session text and parameters.
//
// Input: the state's bytes; an input that does not start with the wrapper's magic is taken as
// the XML text and wrapped, so that the fuzzer reaches the XML without having to find the header.

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "json_fuzz_fixture.h"
#include "plugin/state_tree.h"
#include "plugin/state_xml.h"
#include "session/host_state.h"
#include "session/session_json.h"
#include "session/workbench.h"

namespace {

const qrn::DescriptionList& descriptions()
{
    static const qrn::DescriptionList list = [] {
        auto other = std::make_shared<qrn::Schematic>(qrn::fuzz::bench());
        other->id = "other";
        return qrn::DescriptionList{other, std::make_shared<const qrn::Schematic>(qrn::fuzz::bench())};
    }();
    return list;
}

// The parameters saved as those read: the same ids, in the order states are saved in whatever
// order they were read in, each value to within what the tree's text of a number keeps (fifteen digits
// or so; the processor's parameters are floats).
bool sameParameters(const std::vector<plugin::StateParameter>& saved, std::vector<plugin::StateParameter> read)
{
    const auto rank = [](const plugin::StateParameter& p) {
        return std::find(plugin::kSavedParameterOrder.begin(), plugin::kSavedParameterOrder.end(), p.id);
    };
    std::stable_sort(read.begin(), read.end(), [&](const auto& x, const auto& y) { return rank(x) < rank(y); });
    if (saved.size() != read.size())
        return false;
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i].id != read[i].id || std::abs(saved[i].value - read[i].value) > 1e-12 * std::abs(read[i].value))
            return false;
    return true;
}

juce::MemoryBlock wrapped(const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock block;
    if (size >= 4 && std::memcmp(data, "VC2!", 4) == 0) {
        block.append(data, size);
        return block;
    }
    const std::uint32_t header[2] = {juce::ByteOrder::swapIfBigEndian(std::uint32_t(0x21324356)),
                                     juce::ByteOrder::swapIfBigEndian(std::uint32_t(size))};
    block.append(header, sizeof header);
    block.append(data, size);
    block.append("", 1);
    return block;
}

// The values the processor's parameters hold once the tree is installed: each in its range, the
// switches on whole positions, the default for a parameter the tree leaves out.
qrn::ParameterValues parametersOf(const juce::ValueTree& tree)
{
    qrn::ParameterValues p;
    for (const auto& child : tree) {
        const juce::String id = child.getProperty("id").toString();
        const double v = child.getProperty("value");
        for (int k = 0; k < qrn::kKnobSlots; ++k)
            if (id == "knob" + juce::String(k + 1))
                p.knobs[std::size_t(k)] = juce::jlimit(0.0, 1.0, v);
        for (int k = 0; k < qrn::kSwitchSlots; ++k)
            if (id == "switch" + juce::String(k + 1))
                p.switches[std::size_t(k)] = int(std::lrint(juce::jlimit(1.0, 12.0, v)));
        if (id == "gain")
            p.gain = juce::jlimit(-24.0, 48.0, v);
    }
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock block = wrapped(data, size);
    const auto record = plugin::readStateRecord(block.getData(), int(block.getSize()));
    if (!record)
        return 0;

    // Only what the rule keeps: known parameters, each once, finite numbers; texts from the input.
    if (record->parameters.size() > plugin::kStateParameterIds.size())
        std::abort();
    for (std::size_t i = 0; i < record->parameters.size(); ++i) {
        const auto& parameter = record->parameters[i];
        if (std::find(plugin::kStateParameterIds.begin(), plugin::kStateParameterIds.end(), parameter.id) ==
                plugin::kStateParameterIds.end() ||
            !std::isfinite(parameter.value) || !std::isfinite(float(parameter.value)))
            std::abort();
        for (std::size_t j = 0; j < i; ++j)
            if (record->parameters[j].id == parameter.id)
                std::abort();
    }
    const std::size_t texts = record->texts.schematic.size() + record->texts.session.size() +
                              record->texts.setup.size() + record->build.size();
    if (texts > size)
        std::abort();

    // Restored as the processor restores it.
    const juce::ValueTree tree = plugin::parameterTree(*record);
    if (tree.getNumChildren() != int(record->parameters.size()) || tree.getNumProperties() != 0)
        std::abort();
    const qrn::ParameterValues values = parametersOf(tree);
    const qrn::DescriptionList& list = descriptions();
    qrn::RestoredSession restored = qrn::sessionFromState(record->texts, values, list);
    if (!restored.current || restored.session.current != restored.current->id)
        std::abort();
    for (const auto& [id, entry] : restored.session.schematics)
        if (id != "bench" && id != "other")
            std::abort();
    qrn::Workbench bench(list);
    const auto current = bench.takeSession(std::move(restored.session), restored.current->id);

    // Saved as the processor saves it: linear in what came in.
    const std::string session = qrn::sessionToJson(bench.sessionToSave(values), qrn::resolverOver(list));
    juce::MemoryBlock saved;
    plugin::writeState(tree, current->id, session, saved);
    if (saved.getSize() == 0 || saved.getSize() > 8 * size + (std::size_t(64) << 10))
        std::abort();

    // And read again: the same circuit, session and parameters.
    const auto again = plugin::readStateRecord(saved.getData(), int(saved.getSize()));
    if (!again || again->texts.schematic != current->id || again->texts.session != session ||
        !again->texts.setup.empty() || !sameParameters(again->parameters, record->parameters))
        std::abort();
    return 0;
}
