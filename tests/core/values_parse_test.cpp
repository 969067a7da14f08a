/*
 * Checks how typed component values become numbers with a status. parseValue reads by kind and,
 * for pots, also takes off a taper word; parseDcr reads winding resistance, and parseResistance
 * takes its limits from the caller and may accept infinity. The text is read first and the limits
 * are tested afterwards, so a value out of range is still returned beside tooSmall or tooLarge,
 * while empty and unreadable texts give 0. The tables run through expectValue, which checks the
 * status and the number together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/values.h"

namespace qrn {
namespace {

// Serves both as an expected result and as an upper limit that no finite value exceeds.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Any value outside the enum also prints as switch, so a failure for the cast kind in the limit
// table carries that name.
const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Resistor: return "resistor";
    case Kind::Capacitor: return "capacitor";
    case Kind::Inductor: return "inductor";
    case Kind::Pot: return "pot";
    default: return "switch";
    }
}

struct ValueCase {
    Kind kind;
    const char* text;
    ParseError status;
    double value;
};

// The tolerance is relative, so 1e-7 may be off by 1e-19 only; an expected 0 leaves no tolerance
// and must match exactly.
void expectValue(const ParsedValue& got, ParseError status, double value, const std::string& label)
{
    EXPECT_EQ(got.status, status) << label;
    // The difference of two infinities is NaN, so infinity is compared for equality instead.
    if (std::isinf(value)) {
        EXPECT_EQ(got.value, value) << label;
    } else {
        EXPECT_NEAR(got.value, value, std::fabs(value) * 1e-12) << label;
    }
}

// Case matters for m and M alone: 2mH is 0.002, but 2MH is 2e6 and too large for an inductor. K, R
// and the unit names are read in either case.
TEST(ValueParsing, ReadsMarkingsUnitsAndDecimalMarksOfEveryKind)
{
    // A group letter may stand for the decimal mark, but then no other mark may appear and a digit
    // must come before it: 4k7 reads, while 4.7k5, 4k7.5 and k7 do not. Signs and exponents are
    // refused. One unit comes off the end, so 100nFF fails, yet an ohm sign passes even on a
    // capacitor. Literals are split after a hex escape so that the next digit or F does not join
    // it.
    const ValueCase cases[] = {
        {Kind::Resistor, "4k7", ParseError::ok, 4700},
        {Kind::Resistor, "4,7k", ParseError::ok, 4700},
        {Kind::Resistor, "4.7 k\xCE\xA9", ParseError::ok, 4700},     // Greek omega
        {Kind::Resistor, "4.7k\xE2\x84\xA6", ParseError::ok, 4700},  // ohm sign
        {Kind::Resistor, "4K7", ParseError::ok, 4700},
        {Kind::Resistor, "4700 ohms", ParseError::ok, 4700},
        {Kind::Resistor, "4700 OHM", ParseError::ok, 4700},
        {Kind::Resistor, "4R7", ParseError::ok, 4.7},
        {Kind::Resistor, "4r7", ParseError::ok, 4.7},
        {Kind::Resistor, "1M5", ParseError::ok, 1.5e6},
        {Kind::Resistor, "1 000", ParseError::ok, 1000},
        {Kind::Resistor,
         "1\xC2\xA0"
         "000",
         ParseError::ok, 1000},  // no-break space
        {Kind::Resistor, "\t47\t", ParseError::ok, 47},
        {Kind::Resistor, "5.", ParseError::ok, 5},
        {Kind::Resistor, ".5", ParseError::tooSmall, 0.5},
        {Kind::Resistor, "1m", ParseError::tooSmall, 0.001},
        {Kind::Resistor, "4.7k5", ParseError::unreadable, 0},
        {Kind::Resistor, "k7", ParseError::unreadable, 0},
        {Kind::Resistor, "4k7.5", ParseError::unreadable, 0},
        {Kind::Resistor, "1meg", ParseError::unreadable, 0},
        {Kind::Resistor, "-5", ParseError::unreadable, 0},
        {Kind::Resistor, "+5", ParseError::unreadable, 0},
        {Kind::Resistor, "1e3", ParseError::unreadable, 0},
        {Kind::Resistor, ".", ParseError::unreadable, 0},
        {Kind::Resistor, "4x", ParseError::unreadable, 0},
        {Kind::Resistor, "4\xC3\xA9", ParseError::unreadable, 0},  // é
        {Kind::Resistor, "   ", ParseError::empty, 0},
        {Kind::Resistor, "", ParseError::empty, 0},
        {Kind::Resistor, " \t\xC2\xA0", ParseError::empty, 0},
        {Kind::Resistor, "\xE2\x84\xA6", ParseError::empty, 0},  // the unit alone
        {Kind::Capacitor, "100nF", ParseError::ok, 1e-7},
        {Kind::Capacitor, "100 n", ParseError::ok, 1e-7},
        {Kind::Capacitor,
         "0,1\xC2\xB5"
         "F",
         ParseError::ok, 1e-7},  // micro sign
        {Kind::Capacitor,
         "0.1\xCE\xBC"
         "F",
         ParseError::ok, 1e-7},  // Greek mu
        {Kind::Capacitor, "0.1uf", ParseError::ok, 1e-7},
        {Kind::Capacitor, "2n2", ParseError::ok, 2.2e-9},
        {Kind::Capacitor, "100n\xCE\xA9", ParseError::ok, 1e-7},
        {Kind::Capacitor, "4R7", ParseError::unreadable, 0},
        {Kind::Capacitor, "100nFF", ParseError::unreadable, 0},
        {Kind::Capacitor, "1F", ParseError::tooLarge, 1},
        {Kind::Capacitor, "0.1p", ParseError::tooSmall, 1e-13},
        {Kind::Inductor, "2mH", ParseError::ok, 0.002},
        {Kind::Inductor, "2 m", ParseError::ok, 0.002},
        {Kind::Inductor, "2MH", ParseError::tooLarge, 2e6},
        {Kind::Inductor, "4,7mH", ParseError::ok, 0.0047},
        {Kind::Inductor, "100uh", ParseError::ok, 1e-4},
        {Kind::Inductor, "1R", ParseError::unreadable, 0},
        {Kind::Pot, "47", ParseError::tooSmall, 47},
        {Kind::Pot, "100k", ParseError::ok, 1e5},
        {Kind::Pot, "4k7 ohm", ParseError::ok, 4700},
        {Kind::Switch, "0", ParseError::ok, 0},
        {Kind::Switch, "1", ParseError::tooLarge, 1},
        {Kind::Switch, "1p", ParseError::tooLarge, 1e-12},
    };
    for (const ValueCase& c : cases) {
        const ParsedValue got = parseValue(c.kind, c.text);
        expectValue(got, c.status, c.value, std::string(kindName(c.kind)) + " '" + c.text + "'");
        // No text in this table has a taper word, so the flag must stay false for every kind, pots
        // included.
        EXPECT_FALSE(got.hasTaper) << c.text;
    }
}

TEST(ValueParsing, LimitsWithTheirSlackAreInclusive)
{
    // The slack is a billionth of the limit: 1e7 x 1e-9 = 0.01, so 10000000.01 is the last value
    // accepted and 10000000.0100001 is refused.
    EXPECT_EQ(parseValue(Kind::Resistor, "10000000.01").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Resistor, "10000001").status, ParseError::tooLarge);
    EXPECT_EQ(parseValue(Kind::Resistor, "10M").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Resistor, "1").status, ParseError::ok);
    // At the lower end the same slack is 1e-9 below 1, so 0.999999999 passes and 0.9999999989 does
    // not.
    EXPECT_EQ(parseValue(Kind::Resistor, "0.999999999").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Resistor, "0.9999999989").status, ParseError::tooSmall);
    EXPECT_EQ(parseValue(Kind::Resistor, "10000000.0100001").status, ParseError::tooLarge);
    EXPECT_EQ(parseValue(Kind::Resistor, "0.99999").status, ParseError::tooSmall);
    // The slack scales with the limit: for a pot's minimum of 100 it is 1e-7, which makes
    // 99.9999999 the lowest accepted value.
    EXPECT_EQ(parseValue(Kind::Pot, "99.9999999").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Pot, "99.9999").status, ParseError::tooSmall);
    // A number times its prefix can round to a double just beside the limit; the slack keeps such
    // texts on the accepted side.
    EXPECT_EQ(parseValue(Kind::Capacitor, "1p").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Capacitor, "1m").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Inductor, "1u").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Inductor, "10").status, ParseError::ok);
    EXPECT_EQ(parseValue(Kind::Inductor, "10.1").status, ParseError::tooLarge);
}

TEST(ValueParsing, LimitTables)
{
    // These are the bare limits without slack, compared exactly. An unknown kind gets the switch's
    // empty range of 0 to 0.
    struct {
        Kind kind;
        double min, max;
    } const cases[] = {
        {Kind::Resistor, 1, 1e7}, {Kind::Capacitor, 1e-12, 1e-3}, {Kind::Inductor, 1e-6, 10},
        {Kind::Pot, 100, 1e7},    {Kind::Switch, 0, 0},           {static_cast<Kind>(9), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(limitsFor(c.kind).min, c.min) << kindName(c.kind);
        EXPECT_EQ(limitsFor(c.kind).max, c.max) << kindName(c.kind);
    }
    // Unlike a resistor, a winding may have zero resistance.
    EXPECT_EQ(dcrLimits().min, 0.0);
    EXPECT_EQ(dcrLimits().max, 10000.0);
}

TEST(ValueParsing, PotTaperWordAtEitherEnd)
{
    // The end of the text is tried before the start: in lin 100k revlog the last word comes off
    // and sets the taper, and the lin left behind makes the number unreadable. The longer word
    // must win over log, or 100k revlog would leave 100k rev. No space is needed before the word.
    // The taper is reported even when the number fails, as in 47 log.
    struct {
        const char* text;
        ParseError status;
        double value;
        bool hasTaper;
        Taper taper;
    } const cases[] = {
        {"100k log", ParseError::ok, 1e5, true, Taper::log10A},
        {"log 100k", ParseError::ok, 1e5, true, Taper::log10A},
        {"100k LOG", ParseError::ok, 1e5, true, Taper::log10A},
        {"100klog", ParseError::ok, 1e5, true, Taper::log10A},
        {"  100k log  ", ParseError::ok, 1e5, true, Taper::log10A},
        {"100k revlog", ParseError::ok, 1e5, true, Taper::revlog10A},
        {"RevLog 1M", ParseError::ok, 1e6, true, Taper::revlog10A},
        {"10k lin", ParseError::ok, 1e4, true, Taper::lin},
        {"10k", ParseError::ok, 1e4, false, Taper::lin},
        {"47 log", ParseError::tooSmall, 47, true, Taper::log10A},
        // Only one word comes off.
        {"lin 100k revlog", ParseError::unreadable, 0, true, Taper::revlog10A},
        {"log", ParseError::unreadable, 0, true, Taper::log10A},
        // Only spaces are trimmed before the test, so a trailing tab hides the word.
        {"100k log\t", ParseError::unreadable, 0, false, Taper::lin},
    };
    for (const auto& c : cases) {
        const ParsedValue got = parseValue(Kind::Pot, c.text);
        expectValue(got, c.status, c.value, std::string("pot '") + c.text + "'");
        EXPECT_EQ(got.hasTaper, c.hasTaper) << c.text;
        // Without a word the taper reads lin, so hasTaper is what tells a typed lin from none.
        EXPECT_EQ(got.taper, c.taper) << c.text;
    }
    // Other kinds never read a taper word.
    const ParsedValue resistor = parseValue(Kind::Resistor, "100k log");
    EXPECT_EQ(resistor.status, ParseError::unreadable);
    EXPECT_FALSE(resistor.hasTaper);
}

TEST(ValueParsing, WindingResistance)
{
    // The kind column only fills the struct, since parseDcr takes no kind. The maximum of 10000
    // has the same relative slack, 1e-5 here, so 10000.00001 is just accepted.
    const ValueCase cases[] = {
        {Kind::Resistor, "0", ParseError::ok, 0},
        {Kind::Resistor, "10k", ParseError::ok, 10000},
        {Kind::Resistor, "10000.00001", ParseError::ok, 10000.00001},
        {Kind::Resistor, "10.1k", ParseError::tooLarge, 10100},
        {Kind::Resistor, "4R7", ParseError::ok, 4.7},
        {Kind::Resistor, "12 ohms", ParseError::ok, 12},
        {Kind::Resistor, "12 \xE2\x84\xA6", ParseError::ok, 12},
        {Kind::Resistor, "  ", ParseError::empty, 0},
        {Kind::Resistor, "-1", ParseError::unreadable, 0},
        {Kind::Resistor, "inf", ParseError::unreadable, 0},
    };
    for (const ValueCase& c : cases)
        expectValue(parseDcr(c.text), c.status, c.value, std::string("dcr '") + c.text + "'");
}

TEST(ValueParsing, SourceAndLoadResistance)
{
    // Infinity is the sign or one of the words inf, infinite and infini in any case; infinity is
    // not among them. Where it is not allowed, the result is tooLarge with value 0, not an
    // infinite value. Finite texts follow the caller's limits inclusively: 1000000M is 1e12 and
    // passes. With an infinite maximum even 1e21 is accepted, but exponents and G stay unreadable.
    struct {
        const char* text;
        double min, max;
        bool allowInfinite;
        ParseError status;
        double value;
    } const cases[] = {
        {"\xE2\x88\x9E", 500, 1e12, true, ParseError::ok, kInfinity},
        {"inf", 500, 1e12, true, ParseError::ok, kInfinity},
        {"INF", 500, 1e12, true, ParseError::ok, kInfinity},
        {"Infinite", 500, 1e12, true, ParseError::ok, kInfinity},
        {"INFINI", 500, 1e12, true, ParseError::ok, kInfinity},
        {" inf ", 500, 1e12, true, ParseError::ok, kInfinity},
        {"infinity", 500, 1e12, true, ParseError::unreadable, 0},
        {"499", 500, 1e12, true, ParseError::tooSmall, 499},
        {"1M", 500, 1e12, true, ParseError::ok, 1e6},
        {"1000000M", 500, 1e12, true, ParseError::ok, 1e12},
        {"2000000M", 500, 1e12, true, ParseError::tooLarge, 2e12},
        {"inf", 0, 10000, false, ParseError::tooLarge, 0},
        {"\xE2\x88\x9E", 0, 10000, false, ParseError::tooLarge, 0},
        {"600 ohm", 0, 10000, false, ParseError::ok, 600},
        {"0", 0, 10000, false, ParseError::ok, 0},
        {"", 0, 10000, false, ParseError::empty, 0},
        {"1G", 0, 10000, false, ParseError::unreadable, 0},
        {"1e9", 0, kInfinity, false, ParseError::unreadable, 0},
        {"1000000000000000M", 0, kInfinity, false, ParseError::ok, 1e21},
    };
    for (const auto& c : cases)
        expectValue(parseResistance(c.text, c.min, c.max, c.allowInfinite), c.status, c.value,
                    std::string("resistance '") + c.text + "'");
}

TEST(ValueParsing, OverlongDigitRunsAreUnreadableNotInfinite)
{
    // 400 nines exceed the largest double, about 1.8e308, so the number cannot be held as a finite
    // value.
    const std::string digits(400, '9');
    for (Kind kind : {Kind::Resistor, Kind::Capacitor, Kind::Pot}) {
        const ParsedValue got = parseValue(kind, digits);
        // The status is unreadable rather than tooLarge because there is no finite value to return
        // with it.
        EXPECT_EQ(got.status, ParseError::unreadable) << kindName(kind);
        EXPECT_EQ(got.value, 0.0);
    }
    EXPECT_EQ(parseDcr(digits).status, ParseError::unreadable);
    // Infinity is allowed in this call, yet an overflow must not pass for it.
    EXPECT_EQ(parseResistance(digits, 500, 1e12, true).status, ParseError::unreadable);
    // A long fraction is fine: only the integer part can overflow.
    const ParsedValue longFraction = parseValue(Kind::Resistor, "1." + std::string(400, '5'));
    EXPECT_EQ(longFraction.status, ParseError::ok);
    EXPECT_NEAR(longFraction.value, 1.5555555555555556, 1e-12);
}

}  // namespace
}  // namespace qrn
