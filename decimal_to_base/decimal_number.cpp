#include "decimal_to_base/decimal_number.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>

namespace decimal_to_base {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Past the digits that start at `at`.
std::size_t skip_digits(std::string_view text, std::size_t at) {
    while (at < text.size() && is_digit(text[at]))
        ++at;
    return at;
}

// Whether a decimal number written as `digits` with the point after `point` digits and the
// exponent `exponent` lies above 1 (it overflows) rather than below it (it underflows).
// Only asked of a number that does not fit a double, so its first nonzero digit decides.
bool is_beyond_largest(std::string_view digits, std::size_t point, long long exponent) {
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return false;
    return exponent + static_cast<long long>(point) - static_cast<long long>(first) > 0;
}

}  // namespace

double read_decimal_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    std::size_t integer_end = skip_digits(text, at);
    std::string digits(text.substr(at, integer_end - at));
    std::size_t point = digits.size();
    std::size_t end = integer_end;
    if (end < text.size() && text[end] == '.') {
        std::size_t fraction_end = skip_digits(text, end + 1);
        digits += text.substr(end + 1, fraction_end - end - 1);
        end = fraction_end;
    }
    if (digits.empty())
        return 0.0;

    // The exponent counts only when digits follow the e and its sign. Its size is capped far
    // beyond any double, so that a long run of exponent digits cannot overflow the count.
    long long exponent = 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t sign_at = end + 1;
        bool exponent_negative = false;
        if (sign_at < text.size() && (text[sign_at] == '+' || text[sign_at] == '-')) {
            exponent_negative = text[sign_at] == '-';
            ++sign_at;
        }
        std::size_t exponent_end = skip_digits(text, sign_at);
        if (exponent_end > sign_at) {
            for (std::size_t k = sign_at; k < exponent_end; ++k) {
                if (exponent < 1'000'000)
                    exponent = exponent * 10 + (text[k] - '0');
            }
            if (exponent_negative)
                exponent = -exponent;
        }
    }

    // The plain form "DIGITS.DIGITSeEXP" of what was read, for the library's correctly
    // rounded conversion.
    std::string whole = point > 0 ? digits.substr(0, point) : "0";
    std::string fraction = point < digits.size() ? digits.substr(point) : "0";
    std::string plain = whole + "." + fraction + "e" + std::to_string(exponent);
    double value = 0.0;
    auto [rest, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                         std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        value = is_beyond_largest(digits, point, exponent) ? std::numeric_limits<double>::infinity()
                                                           : 0.0;
    }
    return negative ? -value : value;
}

}  // namespace decimal_to_base
