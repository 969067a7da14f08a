// The value parsers read whatever a user types into the value and source-and-load pop-overs, on
// every keystroke. They must never crash, and their results must keep the promises callers rely
// on: a status from 0 to 4, no number for an empty or unreadable text, no infinity unless it was
// asked for, a taper only for a pot. The values read are then written back as value texts and
// snapped to a series, which must cope with whatever a parser lets through.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/series.h"
#include "core/value_text.h"
#include "core/values.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkResult(const qrn::ParsedValue& r, bool infinityAllowed, bool taperAllowed)
{
    const int status = static_cast<int>(r.status);
    check(status >= 0 && status <= 4);
    check(!std::isnan(r.value));
    check(r.value >= 0.0);
    if (r.status == qrn::ParseError::empty || r.status == qrn::ParseError::unreadable)
        check(r.value == 0.0);
    if (std::isinf(r.value))
        check(infinityAllowed && r.status == qrn::ParseError::ok);
    if (!taperAllowed)
        check(!r.hasTaper && r.taper == qrn::Taper::lin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qrn::Kind kinds[] = {qrn::Kind::Resistor, qrn::Kind::Capacitor, qrn::Kind::Inductor, qrn::Kind::Pot,
                               qrn::Kind::Switch};
    for (qrn::Kind kind : kinds) {
        const qrn::ParsedValue r = qrn::parseValue(kind, text);
        checkResult(r, false, kind == qrn::Kind::Pot);
        if (r.status == qrn::ParseError::ok) {
            const qrn::Limits limits = qrn::limitsFor(kind);
            check(r.value >= limits.min * 0.999999999 && r.value <= limits.max * 1.000000001);
        }
        qrn::Component component;
        component.kind = kind;
        (void)qrn::formatSchematicValue(component, r.value, r.taper, ',');
        (void)qrn::nearestInSeries(r.value, qrn::Series::E96, qrn::limitsFor(kind));
    }

    const qrn::ParsedValue dcr = qrn::parseDcr(text);
    checkResult(dcr, false, false);
    check(dcr.status != qrn::ParseError::tooSmall);
    (void)qrn::formatSchematicDcr(dcr.value);

    checkResult(qrn::parseResistance(text, 0, 10000, false), false, false);
    const qrn::ParsedValue load = qrn::parseResistance(text, 500, 1e12, true);
    checkResult(load, true, false);
    (void)qrn::formatSchematicDcr(load.value);
    return 0;
}
