// Any text given to the session reader ends in a session or one message with the session
// untouched; a session it accepts holds only circuits the resolver knows, with views inside their
// bounds, and writes a text that reads back to the same bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/session_json.h"
#include "json_fuzz_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qrn::SchematicResolver resolve = qrn::fuzz::resolve;
    qrn::Session session;
    session.current = "untouched";
    std::string error;
    if (!qrn::sessionFromJson(text, resolve, session, error)) {
        if (error.empty() || session.current != "untouched" || !session.schematics.empty())
            std::abort();
        return 0;
    }
    for (const auto& [id, memories] : session.schematics) {
        const qrn::SchematicView& v = memories.view;
        if (id != "bench" || (memories.active != 0 && memories.active != 1))
            std::abort();
        if (!(v == qrn::SchematicView{}) &&
            !(v.zoom > 0.0 && v.zoom <= 10.0 && std::fabs(v.x) < 100000.0 && std::fabs(v.y) < 100000.0))
            std::abort();
    }
    const std::string written = qrn::sessionToJson(session, resolve);
    qrn::Session again;
    if (!qrn::sessionFromJson(written, resolve, again, error) || qrn::sessionToJson(again, resolve) != written)
        std::abort();
    return 0;
}
