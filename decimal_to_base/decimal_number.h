// Reading the number a learner types: the longest leading part of the text that is a decimal
// number, as C's atof takes it, but decimal only. Hexadecimal floats, "inf" and "nan" are
// not numbers here, so "0x1A" gives 0 and "inf" gives 0.
#pragma once

#include <string_view>

namespace decimal_to_base {

// Grammar: blanks, an optional sign, digits with an optional point and digits (at least one
// digit in all), then an optional exponent: e or E, an optional sign and digits. The value is
// the nearest double; a value too large for a double is infinity with its sign, one too small
// is zero. No number at the start of the text gives 0.
double read_decimal_number(std::string_view text);

}  // namespace decimal_to_base
