// The base-to-decimal tools' digit check and expansion over any typed parts. The first byte
// picks the tool; the rest, up to a '.', is the integer part and after it the fraction part.
// A part is a numeral exactly when every character is one of the base's digits (lower-case
// letters only); a numeral's expansion has a term for each digit, with its value and power,
// an integer sum that is exact below 2^40 and close to the exact one up to the format's
// largest magnitude, a fraction sum within a few units of the last
// place of the exact one; and its result is written in the 17 characters of its field.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base_to_decimal/expansion.h"
#include "base_to_decimal/profile.h"

namespace {

using base_to_decimal::RadixProfile;

// The value of a digit of `base` by the rules of the numerals, or -1.
int digit_value(int base, char c) {
    int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    return value < base ? value : -1;
}

bool numeral(int base, std::string_view part) {
    for (char c : part) {
        if (digit_value(base, c) < 0)
            return false;
    }
    return true;
}

void check(bool holds) {
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const RadixProfile* const kProfiles[] = {&base_to_decimal::kBinDec, &base_to_decimal::kOctDec,
                                             &base_to_decimal::kHexDec};
    const RadixProfile& profile = *kProfiles[data[0] % 3];
    const int base = profile.base;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t point = text.find('.');
    std::string_view T = text.substr(0, point);
    std::string_view U =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);

    const bool T_ok = base_to_decimal::is_numeral(profile, T);
    const bool U_ok = base_to_decimal::is_numeral(profile, U);
    check(T_ok == numeral(base, T));
    check(U_ok == numeral(base, U));
    if (!T_ok || !U_ok || T.size() > 200 || U.size() > 200)
        return 0;  // the tools take at most 200 characters a part

    base_to_decimal::Expansion e = base_to_decimal::expand(profile, T, U);
    check(e.integer_terms.size() == T.size() && e.fraction_terms.size() == U.size());
    long double integer = 0, fraction = 0, place = 1;
    for (std::size_t i = 0; i < T.size(); ++i) {
        const auto& term = e.integer_terms[i];
        check(term.digit == digit_value(base, T[i]));
        check(term.power == static_cast<int>(T.size() - 1 - i));
        integer = integer * base + term.digit;
    }
    for (std::size_t i = 0; i < U.size(); ++i) {
        const auto& term = e.fraction_terms[i];
        check(term.digit == digit_value(base, U[i]));
        check(term.power == static_cast<int>(i + 1));
        place /= base;
        fraction += term.digit * place;
    }
    check(!e.S.negative() && !e.D.negative());
    if (integer < 0x1p40L) {
        check(e.S.value() == integer);
    } else if (integer < 0x1p126L) {
        check(std::fabs(e.S.value() - integer) <= integer * 0x1p-37L * (T.size() + 1));
    } else {
        check(e.S.value() >= 0x1p125L);  // at the top of the format's range, not wrapped round
    }
    check(e.D.value() <= 1.0L);
    check(std::fabs(e.D.value() - fraction) <= 0x1p-36L * (U.size() + 1));
    check(base_to_decimal::exponent_form(e.S + e.D).size() ==
          static_cast<std::size_t>(base_to_decimal::kExponentFormWidth));
    return 0;
}
