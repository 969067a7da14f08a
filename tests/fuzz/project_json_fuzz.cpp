// Any text given to the project readers ends in a project or one message with the memory and the
// title block untouched; both readers agree on the header; a project they accept is saved with
// CR LF line ends and reads back to the same memory and title block.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/project_json.h"
#include "json_fuzz_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qrn::Schematic& schematic = qrn::fuzz::bench();

    std::string id;
    std::string headerError;
    const bool header = qrn::projectSchematicId(text, id, headerError);
    if (header != headerError.empty())
        std::abort();

    const qrn::Montage untouchedMontage;
    qrn::TitleBlock untouchedBlock;
    untouchedBlock.title = "untouched";
    qrn::Montage montage;
    qrn::TitleBlock titleBlock = untouchedBlock;
    std::string error;
    if (!qrn::projectFromJson(schematic, text, montage, titleBlock, error)) {
        if (error.empty() || !(montage == untouchedMontage) || !(titleBlock == untouchedBlock))
            std::abort();
        // A bad header gives the same message from both readers.
        if (!header && error != headerError)
            std::abort();
        return 0;
    }
    if (!header || id != schematic.id)
        std::abort();
    const std::string written = qrn::projectToJson(schematic, montage, titleBlock, "Quarnel 1.0 (5.9.7)");
    qrn::Montage again;
    qrn::TitleBlock againBlock;
    if (!qrn::projectFromJson(schematic, qrn::withCrLf(written), again, againBlock, error) || !(again == montage) ||
        !(againBlock == titleBlock) ||
        qrn::projectToJson(schematic, again, againBlock, "Quarnel 1.0 (5.9.7)") != written)
        std::abort();
    return 0;
}
