// The numbers printed in the dossier: decimal mark, true minus sign, no-break space before units,
// SI prefixes and two-significant-digit frequencies, none of it depending on the process locale.

#include <cmath>
#include <limits>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "dossier/number_text.h"

namespace {

using qrn::Kind;

// Spelled out with these markers so that a plain blank or hyphen in a result shows as a failure.
std::string readableNumber(std::string text)
{
    const std::pair<std::string, std::string> marks[] = {{"\u00A0", "_"}, {"\u2212", "-"},   {"\u03A9", "Ohm"},
                                                         {"\u00B5", "u"}, {"\u221E", "inf"}, {"\u2014", "--"}};
    // The search resumes after the inserted marker, so replaced text is never scanned again.
    // Lengths count bytes, not characters.
    for (const auto& [from, to] : marks)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// The expected text is written with readableNumber's markers, not with the raw characters.
struct NumberCase {
    double x;
    int decimals;
    char mark;
    const char* expected;
};

TEST(NumberText, FixedDigitsWithMarkAndTrueMinus)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The sign follows the rounded digits, not x: -0.6 without decimals keeps it as "-1", while
    // -0.04 with one decimal loses it.
    const NumberCase cases[] = {
        {3.14159, 2, ',', "3,14"},
        {-2.5, 1, ',', "-2,5"},
        {-0.04, 1, ',', "0,0"},  // rounds to zero: no sign
        {-0.004, 2, ',', "0,00"},
        {250.74, 1, ',', "250,7"},
        {1234567.0, 0, ',', "1234567"},  // no digit grouping
        {0.5, 3, '.', "0.500"},
        {-12.0, 0, '.', "-12"},
        {-0.5, 0, ',', "0"},  // a tie that prints as zero carries no sign either
        {-0.6, 0, ',', "-1"},
        {2.0, -3, ',', "2"},  // negative decimal counts mean none
        {-0.0, 2, ',', "0,00"},
        {nan, 1, ',', "nan"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(readableNumber(qrn::numberText(c.x, c.decimals, c.mark)), c.expected)
            << c.x << " with " << c.decimals << " decimals";
}

// These comparisons use the raw text because readableNumber turns U+2212 into a hyphen, after
// which the two characters look the same.
TEST(NumberText, MinusIsTheMinusSignCharacter)
{
    EXPECT_EQ(qrn::numberText(-2.5, 1, ','), "\u22122,5");
    EXPECT_EQ(qrn::engineeringValue(Kind::Resistor, -4700.0, ','), "\u22124,7\u00A0k\u03A9");
}

// There is no decimals field here: the size of the value decides the digits, and the kind decides
// the unit.
struct EngineeringCase {
    Kind kind;
    double x;
    const char* expected;
};

TEST(NumberText, EngineeringValuesTakeThePrefixThatKeepsThreeDigits)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Three significant digits are kept and zeros at the end of the decimals dropped: 3.333 gives
    // "3,33", 12.34 gives "12,3" and 4700 gives "4,7" with k. At the ends of the prefix range the
    // number gives way instead: 1e12 stays at 1000 G, and 1e-15 F, a thousandth of a pF, prints as
    // 0. Infinity loses both sign and unit.
    const EngineeringCase cases[] = {
        {Kind::Resistor, 4700.0, "4,7_kOhm"},
        {Kind::Resistor, 47000.0, "47_kOhm"},
        {Kind::Resistor, 100000.0, "100_kOhm"},
        {Kind::Capacitor, 2.2e-9, "2,2_nF"},
        {Kind::Capacitor, 1e-7, "100_nF"},  // zeros before the mark stay
        {Kind::Inductor, 0.0047, "4,7_mH"},
        {Kind::Resistor, 999.6, "1_kOhm"},  // would round to 1000 Ω: next prefix
        {Kind::Resistor, 999.4, "999_Ohm"},
        {Kind::Resistor, 0.0, "0_Ohm"},
        {Kind::Capacitor, 1e-15, "0_pF"},
        {Kind::Resistor, 1e12, "1000_GOhm"},
        {Kind::Resistor, -4700.0, "-4,7_kOhm"},
        {Kind::Capacitor, 4.7e-6, "4,7_uF"},
        {Kind::Capacitor, 1e-6, "1_uF"},
        {Kind::Capacitor, 1.5e-11, "15_pF"},
        {Kind::Pot, 2.2e6, "2,2_MOhm"},
        {Kind::Resistor, 1.2, "1,2_Ohm"},
        {Kind::Resistor, 12.34, "12,3_Ohm"},
        {Kind::Resistor, 3.333, "3,33_Ohm"},
        {Kind::Resistor, 10.0, "10_Ohm"},
        {Kind::Switch, 1.0, "1_Ohm"},
        {Kind::Resistor, inf, "inf"},
        {Kind::Resistor, -inf, "inf"},
    };
    for (const EngineeringCase& c : cases)
        EXPECT_EQ(readableNumber(qrn::engineeringValue(c.kind, c.x, ',')), c.expected)
            << "kind " << static_cast<int>(c.kind) << ", " << c.x;
    // The table runs with a comma only, so this checks that the caller's mark is used.
    EXPECT_EQ(readableNumber(qrn::engineeringValue(Kind::Resistor, 4700.0, '.')), "4.7_kOhm");
}

struct FrequencyCase {
    double hz;
    const char* expected;
};

TEST(NumberText, FrequenciesToTwoSignificantDigits)
{
    // Rounding comes before the choice of unit: 999 Hz becomes 1000 at two digits and so prints as
    // "1,0_kHz". Below 10 kHz a significant zero stays, as in "0,050_Hz". From 10 kHz up there is
    // one decimal, dropped when zero: 12345 gives "12,3" but 120000 gives "120". Zero, negative
    // and non-finite input gives a dash without a unit.
    const FrequencyCase cases[] = {
        {0.456, "0,46_Hz"},
        {4.56, "4,6_Hz"},
        {45.6, "46_Hz"},
        {456.0, "460_Hz"},
        {999.0, "1,0_kHz"},
        {1234.0, "1,2_kHz"},
        {9949.0, "9,9_kHz"},
        {9999.0, "10_kHz"},
        {10000.0, "10_kHz"},
        {12345.0, "12,3_kHz"},
        {99949.0, "99,9_kHz"},
        {120000.0, "120_kHz"},
        {1000.0, "1,0_kHz"},
        {0.05, "0,050_Hz"},
        {99.96, "100_Hz"},
        {0.0994, "0,099_Hz"},
        {0.0, "--"},
        {-50.0, "--"},
        {std::numeric_limits<double>::infinity(), "--"},
        {std::numeric_limits<double>::quiet_NaN(), "--"},
    };
    for (const FrequencyCase& c : cases)
        EXPECT_EQ(readableNumber(qrn::frequencyText(c.hz, ',', "Hz", "kHz")), c.expected) << c.hz << " Hz";
}

// The odd letter case shows that both unit strings are printed exactly as passed.
TEST(NumberText, UnitsComeFromTheCaller)
{
    EXPECT_EQ(readableNumber(qrn::frequencyText(1234.0, '.', "hz", "KHZ")), "1.2_KHZ");
    EXPECT_EQ(readableNumber(qrn::frequencyText(45.6, '.', "hz", "KHZ")), "46_hz");
}

// A global C++ locale with a comma decimal point and digit grouping must not leak into the texts.
struct GroupingComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '\''; }
    // The string holds one character of value 3, meaning groups of three digits. A stream using
    // this locale would write 1234.5 as 1'234,5.
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberText, ProcessLocaleIsIgnored)
{
    // The new locale owns the facet and deletes it, so no delete is needed here. The call returns
    // the former global locale, kept for restoring.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupingComma));
    const std::string plain = qrn::numberText(1234.5, 1, '.');
    const std::string value = readableNumber(qrn::engineeringValue(Kind::Capacitor, 2.2e-9, '.'));
    const std::string frequency = readableNumber(qrn::frequencyText(12345.0, '.', "Hz", "kHz"));
    // Restored before the checks, so that they and later tests run under the former locale.
    std::locale::global(previous);
    EXPECT_EQ(plain, "1234.5");
    EXPECT_EQ(value, "2.2_nF");
    EXPECT_EQ(frequency, "12.3_kHz");
}

TEST(NumberText, SubnormalFrequencyStillGivesAText)
{
    // 5e-324 is the smallest positive double. Only the start and end of its text are checked, not
    // the digits between.
    const std::string text = readableNumber(qrn::frequencyText(5e-324, ',', "Hz", "kHz"));
    // Searching backwards from position 0 can match only there, which makes this a starts-with
    // test.
    EXPECT_EQ(text.rfind("0,", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "_Hz") << text;
}

}  // namespace
