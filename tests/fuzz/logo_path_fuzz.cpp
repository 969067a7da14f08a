// Any text given to the logo reader ends in true or false: never a crash, a hang or an escaping
// exception. A path it accepts holds at least one command, only the four drawable ones, and
// nothing that is not a finite number, so the cover can place every point.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dossier/logo_path.h"

namespace {

bool finite(const qrn::SvgPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    qrn::SvgPath path;
    if (!qrn::parseLogo(text, path))
        return 0;
    if (path.commands.empty() || !std::isfinite(path.dx) || !std::isfinite(path.dy))
        std::abort();
    for (const qrn::SvgCommand& c : path.commands) {
        if (c.op != 'M' && c.op != 'L' && c.op != 'C' && c.op != 'Z')
            std::abort();
        if (!finite(c.p1) || !finite(c.p2) || !finite(c.p3))
            std::abort();
    }
    return 0;
}
