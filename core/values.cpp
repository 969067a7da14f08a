/*
 * Turns typed value texts into numbers with a status, for component values, winding resistances
 * and source or load resistances. Each parser folds special symbols to ASCII, answers an empty
 * text at once, strips blanks and the unit, and hands the bare number to one shared reader before
 * the range test. The order matters: the reader accepts no blanks, units or taper words, so all of
 * them must be gone by then. Failures are reported through the status of the result.
 */
#include "core/values.h"

#include <cmath>
#include <limits>
#include <string>

namespace qrn {
namespace {

// The search resumes after the inserted text, so a replacement is never scanned again. The
// searched text must not be empty, or the loop would not end.
void replaceAll(std::string& text, std::string_view find, std::string_view replacement)
{
    std::size_t at = text.find(find);
    while (at != std::string::npos) {
        text.replace(at, find.size(), replacement);
        at = text.find(find, at + replacement.size());
    }
}

// Users type the unit symbols and the micro prefix from whatever keyboard or character map they
// have; all of them are folded to ASCII before reading.
std::string normalise(std::string_view in)
{
    std::string text(in);
    // Ohm signs vanish instead of becoming a word, so "4,7 kΩ" goes on as "4,7 k" and no later
    // step has to know them.
    replaceAll(text, "\xCE\xA9", "");         // U+03A9 Greek capital omega
    replaceAll(text, "\xE2\x84\xA6", "");     // U+2126 ohm sign
    replaceAll(text, "\xC2\xB5", "u");        // U+00B5 micro sign
    replaceAll(text, "\xCE\xBC", "u");        // U+03BC Greek small mu
    replaceAll(text, "\xE2\x88\x9E", "inf");  // U+221E infinity
    replaceAll(text, "\xC2\xA0", " ");        // U+00A0 no-break space
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only and keeps the length, so a word length matched in the lowered copy
// can be cut from the original. The original's case has to survive because "M" and "m" are
// different multipliers.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool allBlank(std::string_view text)
{
    for (char c : text)
        if (!isBlank(c))
            return false;
    return true;
}

std::string withoutBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!isBlank(c))
            out.push_back(c);
    return out;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool startsWith(std::string_view text, std::string_view head)
{
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

// Cuts "ohms", else "ohm", from the end, whatever their case.
void cutOhmWord(std::string& text)
{
    const std::string low = lowered(text);
    if (endsWith(low, "ohms"))
        text.resize(text.size() - 4);
    else if (endsWith(low, "ohm"))
        text.resize(text.size() - 3);
}

// The digits are summed by hand rather than handed to a library reader: the syntax (a multiplier
// letter in place of the decimal mark, either mark, no sign, no exponent) is not one any library
// reads, and the sum never depends on the process locale.
bool readNumber(std::string_view text, Kind kind, double& out)
{
    std::size_t i = 0;
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    const std::string_view integer = text.substr(intStart, i - intStart);

    std::string_view fraction;
    bool markUsed = false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        markUsed = true;
        ++i;
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fraction = text.substr(start, i - start);
    }
    // One side of the mark is enough: ".5" and "5." are read, while "." and "k5" are refused.
    if (integer.empty() && fraction.empty())
        return false;

    double multiplier = 1.0;
    if (i < text.size()) {
        switch (text[i]) {
        case 'K':
        case 'k': multiplier = 1e3; break;
        // Only here does case change the meaning: "1M" is a million and "1m" a thousandth, whereas
        // "k" and "r" are taken in both cases.
        case 'M': multiplier = 1e6; break;
        case 'R':
        case 'r':
            // The letter R is a decimal mark for resistances only, so "4R7" is refused for a
            // capacitor. The winding, source and load parsers pass Kind::Resistor and therefore
            // accept it.
            if (kind != Kind::Resistor && kind != Kind::Pot)
                return false;
            multiplier = 1.0;
            break;
        case 'm': multiplier = 1e-3; break;
        case 'u': multiplier = 1e-6; break;
        case 'n': multiplier = 1e-9; break;
        case 'p': multiplier = 1e-12; break;
        default: return false;
        }
        ++i;
        if (i < text.size()) {
            // "4.7k5" has two decimal marks.
            if (markUsed)
                return false;
            // Digits after the letter become the fraction: "4k7" has integer "4" and fraction "7",
            // giving 4.7 times 1e3, or 4700. With nothing after the letter, a fraction read
            // earlier stays, as in "4.7k".
            const std::size_t start = i;
            while (i < text.size() && isDigit(text[i])) ++i;
            fraction = text.substr(start, i - start);
        }
    }
    // Everything must have been consumed, so a second letter, as in "4k7k", or a leftover unit
    // makes the text unreadable.
    if (i != text.size())
        return false;

    double sum = 0.0;
    for (char c : integer) sum = sum * 10.0 + (c - '0');
    double weight = 1.0;
    for (char c : fraction) {
        weight *= 0.1;
        sum += (c - '0') * weight;
    }
    out = multiplier * sum;
    // A very long run of digits can overflow to infinity, which counts as unreadable. The output
    // has been written by then, so callers must look at it only when the result is true.
    return std::isfinite(out);
}

// Keeps the value even when it is out of range. With a maximum of 1e7, 10000000.01 still passes,
// as the slack there is 0.01; with a minimum of 0 the lower slack vanishes.
ParsedValue inRange(double value, double min, double max)
{
    ParsedValue result;
    result.value = value;
    if (value < min * 0.999999999)
        result.status = ParseError::tooSmall;
    else if (value > max * 1.000000001)
        result.status = ParseError::tooLarge;
    else
        result.status = ParseError::ok;
    return result;
}

// Takes a partly filled result so that a pot's taper survives: "abc log" is unreadable but still
// reports its taper.
ParsedValue unreadable(ParsedValue result = {})
{
    result.status = ParseError::unreadable;
    result.value = 0.0;
    return result;
}

void trimSpaces(std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    text = text.substr(begin, end - begin);
}

}  // namespace

Limits limitsFor(Kind kind)
{
    switch (kind) {
    case Kind::Resistor: return {1.0, 1e7};
    case Kind::Capacitor: return {1e-12, 1e-3};
    case Kind::Inductor: return {1e-6, 10.0};
    case Kind::Pot: return {100.0, 1e7};
    default: return {0.0, 0.0};
    }
}

// The lower limit is zero, unlike the component limits for inductors, because zero is a valid
// entry here.
Limits dcrLimits() { return {0.0, 10000.0}; }

ParsedValue parseValue(Kind kind, std::string_view input)
{
    std::string text = normalise(input);
    if (allBlank(text))
        return {};

    ParsedValue result;
    if (kind == Kind::Pot) {
        // Tabs are deliberately not trimmed here: only a word at the very ends (spaces aside)
        // is a taper word.
        trimSpaces(text);
        const std::string low = lowered(text);
        static constexpr struct {
            std::string_view word;
            Taper taper;
        } kWords[] = {{"revlog", Taper::revlog10A}, {"log", Taper::log10A}, {"lin", Taper::lin}};
        // "revlog" has to be tried before "log", which it ends with; otherwise "100k revlog" would
        // lose only "log" and leave "100krev". The loop stops at the first match, so one word at
        // most is cut and the lowered copy is never used after the text has changed.
        for (const auto& w : kWords) {
            if (endsWith(low, w.word)) {
                text.resize(text.size() - w.word.size());
            } else if (startsWith(low, w.word)) {
                text.erase(0, w.word.size());
            } else {
                continue;
            }
            result.hasTaper = true;
            result.taper = w.taper;
            break;
        }
    }

    // Runs after the taper search, which needs the blanks at the ends treated differently. Inner
    // blanks go too, so "4 700" reads as 4700.
    text = withoutBlanks(text);
    if (kind == Kind::Resistor || kind == Kind::Pot) {
        const std::string low = lowered(text);
        if (endsWith(low, "ohms"))
            text.resize(text.size() - 4);
        if (endsWith(lowered(text), "ohm"))
            text.resize(text.size() - 3);
    } else if (kind == Kind::Capacitor) {
        // One unit letter is dropped and the multiplier before it stays: "100nF" becomes "100n".
        if (!text.empty() && (text.back() == 'F' || text.back() == 'f'))
            text.pop_back();
    } else if (kind == Kind::Inductor) {
        if (!text.empty() && (text.back() == 'H' || text.back() == 'h'))
            text.pop_back();
    }

    double value = 0.0;
    if (!readNumber(text, kind, value))
        return unreadable(result);
    const Limits limits = limitsFor(kind);
    ParsedValue ranged = inRange(value, limits.min, limits.max);
    // The range test starts from a fresh result, so the taper found earlier has to be carried over
    // by hand.
    ranged.hasTaper = result.hasTaper;
    ranged.taper = result.taper;
    return ranged;
}

ParsedValue parseDcr(std::string_view input)
{
    std::string text = normalise(input);
    if (allBlank(text))
        return {};
    text = withoutBlanks(text);
    cutOhmWord(text);
    double value = 0.0;
    if (!readNumber(text, Kind::Resistor, value))
        return unreadable();
    const Limits limits = dcrLimits();
    return inRange(value, limits.min, limits.max);
}

ParsedValue parseResistance(std::string_view input, double min, double max, bool allowInfinite)
{
    std::string text = normalise(input);
    if (allBlank(text))
        return {};
    text = withoutBlanks(text);
    const std::string low = lowered(text);
    // The infinity sign has already become "inf" and an ohm sign has gone, so "∞ Ω" matches here
    // as well. This must come before the number reader, which knows digits and multiplier letters
    // only.
    if (low == "inf" || low == "infini" || low == "infinite") {
        ParsedValue result;
        if (allowInfinite) {
            // An allowed infinity skips the range test, so it is accepted whatever maximum the
            // caller gave.
            result.status = ParseError::ok;
            result.value = std::numeric_limits<double>::infinity();
        } else {
            result.status = ParseError::tooLarge;
            result.value = 0.0;
        }
        return result;
    }
    cutOhmWord(text);
    double value = 0.0;
    if (!readNumber(text, Kind::Resistor, value))
        return unreadable();
    return inRange(value, min, max);
}

}  // namespace qrn
