#pragma once

// Numbers in messages and texts, written the same whatever the process locale: a German host must
// not turn 12.5 into 12,5, nor group 10000 into 10.000.

#include <charconv>
#include <concepts>
#include <string>

namespace qrn {

// Plain decimal digits, a minus sign in front of a negative value.
template <std::integral Integer>
std::string decimalText(Integer value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// As "%g" in the classic locale: six significant digits, trailing zeros dropped, an exponent for
// very large and very small magnitudes. A negative zero keeps its sign.
std::string generalText(double value);

}  // namespace qrn
