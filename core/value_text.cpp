#include "core/value_text.h"

#include <charconv>
#include <cmath>

#include "core/series.h"

namespace qrn {
namespace {

constexpr const char* kOhmSign = "\xE2\x84\xA6";  // U+2126, not the Greek capital omega
constexpr const char* kMicro = "\xC2\xB5";        // U+00B5

// NaN and +infinity have no marking; -infinity falls under "zero and below", like any negative.
bool unmarkable(double x) { return std::isnan(x) || x == HUGE_VAL; }

int decimalsFor(double m) { return m >= 100.0 ? 0 : (m >= 10.0 ? 1 : 2); }

// A positive finite value split into a group of three decades and a mantissa in [1, 1000).
struct Grouped {
    int group = 0;
    double m = 0.0;
};

double scaledDown(double x, int group)
{
    const int exponent = 3 * group;
    // Below about 1e-307 the power of ten would be subnormal or zero; scale the value up first.
    if (exponent < -300)
        return (x * 1e30) / powerOfTen(exponent + 30);
    return x / powerOfTen(exponent);
}

Grouped grouped(double x)
{
    Grouped out;
    if (x <= 0.0)
        return out;
    out.group = static_cast<int>(std::floor(std::log10(x) / 3.0));
    out.m = scaledDown(x, out.group);
    // 999.6 printed without decimals would read "1000": write it as 1 in the next group.
    const int decimals = decimalsFor(out.m);
    const double scale = decimals == 0 ? 1.0 : (decimals == 1 ? 10.0 : 100.0);
    if (std::round(out.m * scale) / scale >= 1000.0) {
        ++out.group;
        out.m = scaledDown(x, out.group);
    }
    return out;
}

struct Digits {
    std::string integer;
    std::string fraction;
};

// Fixed notation with 0, 1 or 2 decimals by size, trailing zeros of the fraction dropped.
Digits mantissa(double m)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, m, std::chars_format::fixed, decimalsFor(m));
    const std::string printed(text, result.ptr);
    Digits out;
    const std::size_t dot = printed.find('.');
    out.integer = printed.substr(0, dot);
    if (dot != std::string::npos) {
        out.fraction = printed.substr(dot + 1);
        while (!out.fraction.empty() && out.fraction.back() == '0') out.fraction.pop_back();
    }
    return out;
}

const char* letterOf(int group)
{
    switch (group) {
    case -4: return "p";
    case -3: return "n";
    case -2: return kMicro;
    case -1: return "m";
    case 0: return "";
    case 1: return "k";
    case 2: return "M";
    default: return "?";
    }
}

std::string infix(double x)
{
    if (unmarkable(x))
        return "?";
    const Grouped g = grouped(x);
    const Digits d = mantissa(g.m);
    if (g.group != 0)
        return d.integer + letterOf(g.group) + d.fraction;
    if (!d.fraction.empty())
        return d.integer + "R" + d.fraction;
    return d.integer;
}

std::string capacitorText(double x, char decimalMark)
{
    if (unmarkable(x))
        return "?";
    const Grouped g = grouped(x);
    const Digits d = mantissa(g.m);
    if (g.group != 0)
        return d.integer + letterOf(g.group) + d.fraction;
    std::string out = d.integer;
    if (!d.fraction.empty())
        out += decimalMark + d.fraction;
    return out + "F";
}

std::string inductorText(double x, char decimalMark)
{
    if (unmarkable(x))
        return "?H";
    const Grouped g = grouped(x);
    const Digits d = mantissa(g.m);
    std::string out = d.integer;
    if (!d.fraction.empty())
        out += decimalMark + d.fraction;
    return out + letterOf(g.group) + "H";
}

}  // namespace

std::string formatSchematicValue(const Component& component, double value, Taper taper, char decimalMark)
{
    switch (component.kind) {
    case Kind::Resistor: return infix(value);
    case Kind::Pot: return infix(value) + " " + taperWord(taper);
    case Kind::Capacitor: return capacitorText(value, decimalMark);
    case Kind::Inductor: return inductorText(value, decimalMark);
    default: return {};
    }
}

std::string formatSchematicValue(const Component& component, double value, char decimalMark)
{
    return formatSchematicValue(component, value, component.taper, decimalMark);
}

std::string formatSchematicDcr(double ohms) { return infix(ohms) + kOhmSign; }

double monoWidth(std::string_view text, double size)
{
    std::size_t count = 0;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 || byte > 0xBF)
            ++count;
    }
    return (size * 0.6) * static_cast<double>(count);
}

}  // namespace qrn
