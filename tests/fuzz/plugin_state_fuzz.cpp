// The whole reading of a host state, as the processor does it: the framework's binary wrapper,
// the XML (parsed by pugixml into the framework's elements, declarations refused), the parameter
// elements (values that are no finite number dropped, the others written back as the parameter
// tree writes them), the root's texts and the session they bring back. Any bytes end in no state
// or in a session of known circuits; the state saved from it, read through the same layers again,
// gives back its session text byte for byte.
//
// Input: the state's bytes; an input that does not start with the wrapper's magic is taken as
// the XML text and wrapped, so that the fuzzer reaches the XML without having to find the header.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "session/host_state.h"
#include "session/session_json.h"
#include "json_fuzz_fixture.h"
#include "plugin/state_xml.h"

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

// The parameter values as the processor's parameters would hold them after the tree's
// replacement: each element's value in its parameter's range, the default without one.
qrn::ParameterValues parametersOf(const juce::XmlElement& root)
{
    qrn::ParameterValues p;
    for (auto* child : root.getChildIterator()) {
        const juce::String id = child->getStringAttribute("id");
        if (!child->hasAttribute("value"))
            continue;
        // Settled before anything reads them: a finite number whose text reads back as itself.
        const auto settled = plugin::parameterValue(child->getStringAttribute("value").toStdString());
        if (!settled || !std::isfinite(*settled))
            std::abort();
        const double v = *settled;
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
    const auto xml = plugin::readStateXml(block.getData(), int(block.getSize()));
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase("Quarnel"))
        return 0;
    plugin::settleParameterValues(*xml);

    const qrn::DescriptionList& list = descriptions();
    const qrn::RestoredSession restored = qrn::sessionFromState(plugin::stateTexts(*xml), parametersOf(*xml), list);
    if (!restored.current || restored.session.current != restored.current->id)
        std::abort();
    for (const auto& [id, entry] : restored.session.schematics)
        if (id != "bench" && id != "other")
            std::abort();

    // Saved as the processor saves it, and read through the wrapper and the XML again.
    const std::string session = qrn::sessionToJson(restored.session, qrn::resolverOver(list));
    juce::XmlElement saved("Quarnel");
    saved.setAttribute("schematic", juce::String::fromUTF8(restored.current->id.c_str()));
    saved.setAttribute("session", juce::String::fromUTF8(session.data(), int(session.size())));
    saved.setAttribute("devVersion", "5.9.7");
    // The parameter tree keeps attributes only (the processor writes what it holds, never text).
    for (auto* child : xml->getChildIterator()) {
        if (!child->hasTagName("PARAM"))
            continue;
        auto* copy = saved.createNewChildElement("PARAM");
        for (int k = 0; k < child->getNumAttributes(); ++k)
            copy->setAttribute(child->getAttributeName(k), child->getAttributeValue(k));
    }
    juce::MemoryBlock again;
    plugin::writeStateXml(saved, again);
    const auto reread = plugin::readStateXml(again.getData(), int(again.getSize()));
    if (reread == nullptr || plugin::stateTexts(*reread).session != session)
        std::abort();
    return 0;
}
