#include "base_to_decimal/expansion.h"

namespace base_to_decimal {

namespace {

// The value of one digit: its place in the profile's digits ('0'..'9', then 'a'..'f').
std::int32_t value_of(const RadixProfile& profile, char digit) {
    const auto place = profile.digits.find(digit);
    return place == std::string_view::npos ? 0 : static_cast<std::int32_t>(place);
}

// base^n, built afresh by n multiplications, as the working is done for every digit.
Real48 power_of_base(const RadixProfile& profile, int n) {
    const Real48 base = Real48::from_integer(profile.base);
    Real48 O = Real48::from_integer(1);
    for (int J = 1; J <= n; ++J)
        O = O * base;
    return O;
}

}  // namespace

bool is_numeral(const RadixProfile& profile, std::string_view part) {
    for (char c : part) {
        if (profile.digits.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

Expansion expand(const RadixProfile& profile, std::string_view T, std::string_view U) {
    Expansion e;
    const int length = static_cast<int>(T.size());
    for (int I = 1; I <= length; ++I) {
        const std::int32_t A = value_of(profile, T[static_cast<std::size_t>(I - 1)]);
        const Real48 O = power_of_base(profile, length - I);
        e.S = e.S + Real48::from_integer(A) * O;
        e.integer_terms.push_back({A, length - I});
    }
    for (int I = 1; I <= static_cast<int>(U.size()); ++I) {
        const std::int32_t A = value_of(profile, U[static_cast<std::size_t>(I - 1)]);
        const Real48 O = power_of_base(profile, I);
        e.D = e.D + Real48::from_integer(A) / O;
        e.fraction_terms.push_back({A, I});
    }
    return e;
}

}  // namespace base_to_decimal
