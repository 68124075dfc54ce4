// The decimal tools' number reader against a second, plain reader of its grammar: blanks, an
// optional sign, digits with an optional point and more digits (one digit at least), then an
// optional exponent (e or E, an optional sign, digits). The second reader finds the longest
// such start and hands just it to strtod, which rounds correctly to the nearest double, gives
// infinity past the largest and zero below the smallest. Every input must give the same bits.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decimal_to_base/decimal_number.h"

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

double by_the_grammar(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && blank(text[at]))
        ++at;
    const std::size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::size_t digits = 0;
    while (at < text.size() && digit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        std::size_t after = at + 1;
        std::size_t fraction = 0;
        while (after < text.size() && digit(text[after])) {
            ++after;
            ++fraction;
        }
        // A point with no digit on either side is no number; one after digits belongs to it.
        if (digits + fraction > 0)
            at = after;
        digits += fraction;
    }
    if (digits == 0)
        return 0.0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t after = at + 1;
        if (after < text.size() && (text[after] == '+' || text[after] == '-'))
            ++after;
        if (after < text.size() && digit(text[after])) {
            while (after < text.size() && digit(text[after]))
                ++after;
            at = after;
        }
    }
    std::string number(text.substr(start, at - start));
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double read = decimal_to_base::read_decimal_number(text);
    double expected = by_the_grammar(text);
    if (std::bit_cast<std::uint64_t>(read) != std::bit_cast<std::uint64_t>(expected)) {
        std::fprintf(stderr, "[%.*s] reads %.17g, the grammar says %.17g\n", static_cast<int>(size),
                     text.data(), read, expected);
        std::abort();
    }
    return 0;
}
