/*
 * Formats in a stack buffer; six significant digits turn 1234567 into 1.23457e+06.
 */
#include "core/number_writer.h"

namespace qrn {

std::string generalText(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

}  // namespace qrn
