/*
 * Pins down the short value markings printed on a schematic and the width estimate for monospaced
 * text. formatSchematicValue picks a style by component kind: a letter in place of the decimal
 * mark for resistors, pots and small capacitors, or a decimal mark with a unit for inductors and
 * capacitors from one farad. formatSchematicDcr gives the resistor style followed by the ohm sign.
 * The expected strings are compared byte for byte in UTF-8.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/value_text.h"

namespace qrn {
namespace {

// The micro sign, U+00B5, in UTF-8. Being separate literals, the macros also end the hex escape,
// so a digit or letter that follows is not read as part of it.
#define MU "\xC2\xB5"
#define OHM "\xE2\x84\xA6"

// The taper given here is the description's own; the overload with a taper argument uses that
// argument instead.
Component part(Kind kind, Taper taper = Taper::lin)
{
    Component c;
    c.id = "X1";
    c.kind = kind;
    c.taper = taper;
    return c;
}

struct TextCase {
    Kind kind;
    double value;
    char mark;
    const char* text;
};

TEST(ValueText, MarkingStyleByKind)
{
    // Values round to three significant digits before the group letter is final: 999.6 becomes
    // 1000 and so 1k, while 999.4 stays 999. In 4750 the k takes the place of the mark, giving
    // 4k75. Groups beyond the known letters print a question mark, so 999.6e6 rounds up to 1?.
    // Negative values, minus infinity included, print as 0. The mark character shows only in the
    // styles with a unit, as in 2,2F; switches and unknown kinds give no text.
    const TextCase cases[] = {
        {Kind::Resistor, 470, ',', "470"},
        {Kind::Resistor, 4.7, ',', "4R7"},
        {Kind::Resistor, 1.5, ',', "1R5"},
        {Kind::Resistor, 4700, ',', "4k7"},
        {Kind::Resistor, 4750, ',', "4k75"},
        {Kind::Resistor, 47000, ',', "47k"},
        {Kind::Resistor, 470000, ',', "470k"},
        {Kind::Resistor, 49900, ',', "49k9"},
        {Kind::Resistor, 2.2e6, ',', "2M2"},
        {Kind::Resistor, 1e6, ',', "1M"},
        {Kind::Resistor, 1e7, ',', "10M"},
        {Kind::Resistor, 999.6, ',', "1k"},
        {Kind::Resistor, 999.4, ',', "999"},
        {Kind::Resistor, 99.96, ',', "100"},
        {Kind::Resistor, 1, ',', "1"},
        {Kind::Resistor, 10, ',', "10"},
        {Kind::Resistor, 0.47, ',', "470m"},
        {Kind::Resistor, 0, ',', "0"},
        {Kind::Resistor, -47, ',', "0"},
        {Kind::Resistor, -std::numeric_limits<double>::infinity(), ',', "0"},
        {Kind::Resistor, 1e9, ',', "1?"},
        {Kind::Resistor, 999.6e6, ',', "1?"},
        {Kind::Capacitor, 2.2e-9, ',', "2n2"},
        {Kind::Capacitor, 1e-7, ',', "100n"},
        {Kind::Capacitor, 4.7e-7, ',', "470n"},
        {Kind::Capacitor, 4.7e-6, ',', "4" MU "7"},
        {Kind::Capacitor, 1e-12, ',', "1p"},
        {Kind::Capacitor, 1e-3, ',', "1m"},
        {Kind::Capacitor, 1e-13, ',', "100?"},
        {Kind::Capacitor, 1, ',', "1F"},
        {Kind::Capacitor, 2.2, ',', "2,2F"},
        {Kind::Capacitor, 2.2, '.', "2.2F"},
        {Kind::Capacitor, 0, ',', "0F"},
        {Kind::Inductor, 4.7e-3, ',', "4,7mH"},
        {Kind::Inductor, 4.7e-3, '.', "4.7mH"},
        {Kind::Inductor, 1e-4, ',', "100" MU "H"},
        {Kind::Inductor, 2.2e-6, ',', "2,2" MU "H"},
        {Kind::Inductor, 0.1, ',', "100mH"},
        {Kind::Inductor, 1, ',', "1H"},
        {Kind::Inductor, 10, ',', "10H"},
        {Kind::Inductor, 1e4, ',', "10kH"},
        {Kind::Inductor, 1e-15, ',', "1?H"},
        {Kind::Switch, 4700, ',', ""},
        {static_cast<Kind>(12), 4700, ',', ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(formatSchematicValue(part(c.kind), c.value, Taper::lin, c.mark), c.text)
            << "kind " << static_cast<int>(c.kind) << " value " << c.value;
}

TEST(ValueText, PotCarriesItsTaperWord)
{
    // The part itself is linear here, so the word log proves that the argument wins.
    EXPECT_EQ(formatSchematicValue(part(Kind::Pot), 1e5, Taper::log10A, ','), "100k log");
    EXPECT_EQ(formatSchematicValue(part(Kind::Pot), 4700, Taper::lin, ','), "4k7 lin");
    EXPECT_EQ(formatSchematicValue(part(Kind::Pot), 1e6, Taper::revlog10A, ','), "1M revlog");
    // The overload without a taper takes the description's, not lin.
    EXPECT_EQ(formatSchematicValue(part(Kind::Pot, Taper::revlog10A), 1e6, ','), "1M revlog");
    // A taper set on anything but a pot adds no word.
    EXPECT_EQ(formatSchematicValue(part(Kind::Resistor, Taper::log10A), 1e6, ','), "1M");
}

TEST(ValueText, WindingResistanceUsesTheOhmSign)
{
    EXPECT_EQ(formatSchematicDcr(0), "0" OHM);
    EXPECT_EQ(formatSchematicDcr(120), "120" OHM);
    EXPECT_EQ(formatSchematicDcr(4.7), "4R7" OHM);
    EXPECT_EQ(formatSchematicDcr(1500), "1k5" OHM);
    EXPECT_EQ(formatSchematicDcr(0).find("\xCE\xA9"), std::string::npos);  // not the Greek omega
}

TEST(ValueText, NonFiniteValuesGiveAQuestionMark)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only the number is replaced: the pot keeps its taper word and the inductor its H, but the
    // capacitor prints no F.
    for (double v : {nan, inf}) {
        EXPECT_EQ(formatSchematicValue(part(Kind::Resistor), v, Taper::lin, ','), "?");
        EXPECT_EQ(formatSchematicValue(part(Kind::Pot), v, Taper::log10A, ','), "? log");
        EXPECT_EQ(formatSchematicValue(part(Kind::Capacitor), v, Taper::lin, ','), "?");
        EXPECT_EQ(formatSchematicValue(part(Kind::Inductor), v, Taper::lin, ','), "?H");
        EXPECT_EQ(formatSchematicDcr(v), "?" OHM);
    }
    // The smallest and largest doubles still get a marking, with the unknown-group letter.
    EXPECT_EQ(formatSchematicValue(part(Kind::Resistor), std::numeric_limits<double>::denorm_min(), Taper::lin, ','),
              "4?94");
    EXPECT_EQ(formatSchematicValue(part(Kind::Resistor), std::numeric_limits<double>::max(), Taper::lin, ','), "180?");
}

TEST(ValueText, MonoWidthCountsCodePoints)
{
    // Each character is 0.6 of the size wide: 3 x 10 x 0.6 = 18. With the micro sign the text has
    // four bytes but three code points, so the width is the same.
    EXPECT_DOUBLE_EQ(monoWidth("4k7", 10), 18);
    EXPECT_DOUBLE_EQ(monoWidth("4" MU "7", 10), 18);
    EXPECT_DOUBLE_EQ(monoWidth("120" OHM, 10), 24);
    EXPECT_DOUBLE_EQ(monoWidth("", 10), 0);
    EXPECT_DOUBLE_EQ(monoWidth("abc", 0), 0);
}

}  // namespace
}  // namespace qrn

// The folder's other test files share this one's unit: the two macros end with it.
#undef MU
#undef OHM
