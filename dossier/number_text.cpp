#include "dossier/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qrn {

namespace {

const char* const kMinus = "\u2212";
const char* const kNoBreakSpace = "\u00A0";

// Beyond this many decimals a double has no digits left to show.
constexpr int kMaxDecimals = 1100;

// The digits of |x| as printf's "%.*f" writes them in the C locale, which is how the classic
// stream rounds too.
std::string fixedDigits(double magnitude, int decimals)
{
    std::string buffer(static_cast<std::size_t>(decimals) + 340, '\0');
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed,
                                 decimals);
    buffer.resize(static_cast<std::size_t>(r.ptr - buffer.data()));
    return buffer;
}

double roundHalfAway(double x) { return std::round(x); }

}  // namespace

std::string numberText(double x, int decimals, char mark)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    std::string digits = fixedDigits(std::fabs(x), decimals);
    // A negative value whose digits are all zeros prints as plain zero: "−0,0" would read as a
    // signed quantity that is not there. This also covers the exact ties that round down to zero.
    const bool printsAsZero = std::none_of(digits.begin(), digits.end(), [](char c) { return c >= '1' && c <= '9'; }) &&
                              !std::isnan(x);
    std::replace(digits.begin(), digits.end(), '.', mark);
    if (x < 0.0 && !printsAsZero)
        return kMinus + digits;
    return digits;
}

std::string engineeringValue(Kind kind, double x, char mark)
{
    if (!std::isfinite(x))
        return "\u221E";

    struct Prefix {
        double threshold;
        double scale;
        const char* text;
    };
    // Each threshold sits at 0.9995 of its power of 1000, so a mantissa that would round up to
    // 1000 takes the next prefix instead ("1 kΩ", never "1000 Ω").
    static constexpr Prefix kPrefixes[] = {
        {9.995e8, 1e9, "G"},   {999500.0, 1e6, "M"},       {999.5, 1e3, "k"},      {0.9995, 1.0, ""},
        {9.995e-4, 1e-3, "m"}, {9.995e-7, 1e-6, "\u00B5"}, {9.995e-10, 1e-9, "n"},
    };
    double scale = 1.0;
    const char* prefix = "";
    const double magnitude = std::fabs(x);
    if (x != 0.0) {
        scale = 1e-12;
        prefix = "p";
        for (const Prefix& p : kPrefixes) {
            if (magnitude >= p.threshold) {
                scale = p.scale;
                prefix = p.text;
                break;
            }
        }
    }

    const double m = x / scale;
    std::string digits;
    if (std::fabs(m) >= 99.95) {
        digits = numberText(m, 0, mark);
    } else {
        digits = numberText(m, std::fabs(m) >= 9.995 ? 1 : 2, mark);
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        if (!digits.empty() && digits.back() == mark)
            digits.pop_back();
    }

    const char* unit = kind == Kind::Capacitor ? "F" : kind == Kind::Inductor ? "H" : "\u03A9";
    return digits + kNoBreakSpace + prefix + unit;
}

std::string frequencyText(double hz, char mark, const std::string& hzUnit, const std::string& khzUnit)
{
    if (!(hz > 0.0) || !std::isfinite(hz))
        return "\u2014";
    if (hz >= 99950.0)
        return numberText(roundHalfAway(hz / 1000.0), 0, mark) + kNoBreakSpace + khzUnit;
    if (hz >= 9950.0) {
        const double h = roundHalfAway(hz / 100.0) / 10.0;
        const int decimals = std::fabs(h - roundHalfAway(h)) < 1e-9 ? 0 : 1;
        return numberText(h, decimals, mark) + kNoBreakSpace + khzUnit;
    }
    // Two significant digits.
    const int k = static_cast<int>(std::floor(std::log10(hz)));
    const double s = std::pow(10.0, k - 1);
    // Below the smallest normal double the step underflows to zero; such a frequency keeps its
    // own value rather than turning into NaN.
    const double v = s > 0.0 && std::isfinite(hz / s) ? roundHalfAway(hz / s) * s : hz;
    if (v >= 1000.0)
        return numberText(v / 1000.0, 1, mark) + kNoBreakSpace + khzUnit;
    return numberText(v, k <= 0 ? 1 - k : 0, mark) + kNoBreakSpace + hzUnit;
}

}  // namespace qrn
