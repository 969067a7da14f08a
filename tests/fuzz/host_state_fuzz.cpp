// The reading of a host state's texts (without the framework's XML wrapper, which the plug-in's
// tests cover): any "schematic", "session" and old "setup" texts with any restored parameter
// values bring back a session whose current circuit is one of the list, whose circuits are all
// known, and which, saved and read again, writes the same bytes.
//
// Input: the three texts separated by zero bytes, then twelve bytes for the parameters (six
// knobs, five switches, the gain), each mapped into its parameter's range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "session/host_parameters.h"
#include "session/host_state.h"
#include "session/session_json.h"
#include "json_fuzz_fixture.h"

namespace {

// Two circuits, so that falling back to the first of the list is told apart from keeping one.
const qrn::DescriptionList& descriptions()
{
    static const qrn::DescriptionList list = [] {
        auto other = std::make_shared<qrn::Schematic>(qrn::fuzz::bench());
        other->id = "other";
        return qrn::DescriptionList{other, std::make_shared<const qrn::Schematic>(qrn::fuzz::bench())};
    }();
    return list;
}

std::string nextPart(const std::string& input, std::size_t& at)
{
    if (at >= input.size())
        return {};
    std::size_t end = input.find('\0', at);
    if (end == std::string::npos)
        end = input.size();
    std::string part = input.substr(at, end - at);
    at = end + 1;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    qrn::StateTexts texts;
    texts.schematic = nextPart(input, at);
    texts.session = nextPart(input, at);
    texts.setup = nextPart(input, at);
    qrn::ParameterValues parameters;
    if (at + 12 <= input.size()) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(input[at + k]); };
        for (std::size_t k = 0; k < 6; ++k) parameters.knobs[k] = byte(k) / 255.0;
        for (std::size_t k = 0; k < 5; ++k) parameters.switches[k] = 1 + byte(6 + k) % 12;
        parameters.gain = -24.0 + 72.0 * byte(11) / 255.0;
    }

    const qrn::DescriptionList& list = descriptions();
    const qrn::RestoredSession restored = qrn::sessionFromState(texts, parameters, list);
    if (!restored.current || restored.session.current != restored.current->id)
        std::abort();
    if (restored.current != list[0] && restored.current != list[1])
        std::abort();
    for (const auto& [id, entry] : restored.session.schematics) {
        if (id != "bench" && id != "other")
            std::abort();
        for (const qrn::Montage& memory : entry.memories)
            if (memory.setup.values.size() != qrn::fuzz::bench().components.size())
                std::abort();
    }
    if (restored.oldForm) {
        const auto found = restored.session.schematics.find(restored.current->id);
        if (restored.session.schematics.size() != 1 || found == restored.session.schematics.end())
            std::abort();
        // The memories hold the parameters' values in force for the circuit (a switch beyond its
        // positions at its last one), as a state saved afterwards does.
        const qrn::Montage& memory = found->second.memories[0];
        const qrn::ParameterValues held = qrn::valuesInForce(*restored.current, parameters);
        if (!(memory == found->second.memories[1]) || memory.setup.knobs != held.knobs ||
            memory.setup.switches != held.switches || memory.gain != held.gain)
            std::abort();
    }

    // Saved and read back: the main form. The first reading may still clamp what the parameters
    // brought (a switch parameter beyond its switch's positions); from then on the text is stable.
    const auto savedAndRead = [&](const qrn::Session& session, std::string& written) {
        written = qrn::sessionToJson(session, qrn::resolverOver(list));
        qrn::StateTexts again;
        again.session = written;
        qrn::RestoredSession reread = qrn::sessionFromState(again, parameters, list);
        if (reread.oldForm || reread.current != restored.current)
            std::abort();
        return reread.session;
    };
    std::string first, second, third;
    const qrn::Session once = savedAndRead(restored.session, first);
    const qrn::Session twice = savedAndRead(once, second);
    savedAndRead(twice, third);
    if (third != second)
        std::abort();
    return 0;
}
