// Any text given to the title-block reader ends in true or false without an exception; false
// leaves the title block as it was, and a title block it reads writes a text that reads back to it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/project_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qrn::TitleBlock untouched;
    untouched.title = "untouched";
    untouched.prefilled = true;
    qrn::TitleBlock titleBlock = untouched;
    if (!qrn::titleBlockFromJson(text, titleBlock)) {
        if (!(titleBlock == untouched))
            std::abort();
        return 0;
    }
    const std::string written = qrn::titleBlockToJson(titleBlock);
    qrn::TitleBlock again = untouched;
    if (!qrn::titleBlockFromJson(written, again) || !(again == titleBlock) || qrn::titleBlockToJson(again) != written)
        std::abort();
    return 0;
}
