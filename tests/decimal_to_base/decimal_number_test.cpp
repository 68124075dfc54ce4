// The number reader: what a typed line gives as the number to convert.
#include "decimal_to_base/decimal_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using decimal_to_base::read_decimal_number;

struct Reading {
    std::string text;
    double value;
};

class ReadsTheLeadingNumber : public testing::TestWithParam<Reading> {};

TEST_P(ReadsTheLeadingNumber, AsTheNearestDouble) {
    const Reading& reading = GetParam();
    double value = read_decimal_number(reading.text);
    EXPECT_EQ(value, reading.value) << "\"" << reading.text << "\"";
    EXPECT_EQ(std::signbit(value), std::signbit(reading.value)) << "\"" << reading.text << "\"";
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsTheLeadingNumber,
    testing::Values(
        // Plain numbers, blanks and signs.
        Reading{"255.5", 255.5}, Reading{"0.1", 0.1}, Reading{"  \t12", 12.0}, Reading{"+7", 7.0},
        Reading{"-3.25", -3.25}, Reading{"-0", -0.0}, Reading{".5", 0.5}, Reading{"5.", 5.0},
        Reading{"0007.50", 7.5},
        Reading{"123456789012345678901234567890", 123456789012345678901234567890.0},
        // Exponents: counted only with digits after the e and its sign.
        Reading{"1e3", 1000.0}, Reading{"1E+2", 100.0}, Reading{"2.5e-1", 0.25},
        Reading{".5E1", 5.0}, Reading{"1e", 1.0}, Reading{"1e+", 1.0}, Reading{"1ex", 1.0},
        Reading{"1e2.5", 100.0}, Reading{"0.0001e310", 1e306},
        // The number ends where the grammar does.
        Reading{"1,5", 1.0}, Reading{"12abc", 12.0}, Reading{"1.2.3", 1.2}, Reading{"1 000", 1.0},
        // No number at the start: 0, and never hexadecimal, "inf" or "nan".
        Reading{"", 0.0}, Reading{"abc", 0.0}, Reading{".", 0.0}, Reading{"-", 0.0},
        Reading{"- 3", 0.0}, Reading{"--3", 0.0}, Reading{"e5", 0.0}, Reading{"0x1A", 0.0},
        Reading{"inf", 0.0}, Reading{"-inf", 0.0}, Reading{"nan", 0.0}, Reading{"infinity", 0.0},
        Reading{"\xa0\xa1", 0.0},
        // Beyond the range of a double: infinity above, zero below.
        Reading{"1e400", kInfinity}, Reading{"-1e400", -kInfinity},
        Reading{"1e99999999999999999999", kInfinity}, Reading{"1e-400", 0.0},
        Reading{"-1e-400", -0.0}, Reading{"0e99999", 0.0},
        Reading{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        Reading{"1.7976931348623157e308", std::numeric_limits<double>::max()}));

}  // namespace
