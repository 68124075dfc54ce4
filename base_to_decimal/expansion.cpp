#include "base_to_decimal/expansion.h"

#include <algorithm>

namespace base_to_decimal {

namespace {

// The value of one digit: its place in the profile's digits ('0'..'9', then 'a'..'f').
std::int32_t value_of(const RadixProfile& profile, char digit) {
    const auto place = profile.digits.find(digit);
    return place == std::string_view::npos ? 0 : static_cast<std::int32_t>(place);
}

// base^0 .. base^n. The working builds base^k afresh for every digit by k multiplications
// from 1; each power here is the one before it times the base, which is the same products in
// the same order, so every power is bit for bit the working's, at one multiplication each.
std::vector<Real48> powers_of_base(const RadixProfile& profile, int n) {
    const Real48 base = Real48::from_integer(profile.base);
    std::vector<Real48> powers;
    powers.reserve(static_cast<std::size_t>(n) + 1);
    Real48 O = Real48::from_integer(1);
    powers.push_back(O);
    for (int J = 1; J <= n; ++J) {
        O = O * base;
        powers.push_back(O);
    }
    return powers;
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
    const std::vector<Real48> powers =
        powers_of_base(profile, std::max(length - 1, static_cast<int>(U.size())));
    auto power_of_base = [&](int n) { return powers[static_cast<std::size_t>(n)]; };
    for (int I = 1; I <= length; ++I) {
        const std::int32_t A = value_of(profile, T[static_cast<std::size_t>(I - 1)]);
        const Real48 O = power_of_base(length - I);
        e.S = e.S + Real48::from_integer(A) * O;
        e.integer_terms.push_back({A, length - I});
    }
    for (int I = 1; I <= static_cast<int>(U.size()); ++I) {
        const std::int32_t A = value_of(profile, U[static_cast<std::size_t>(I - 1)]);
        const Real48 O = power_of_base(I);
        e.D = e.D + Real48::from_integer(A) / O;
        e.fraction_terms.push_back({A, I});
    }
    return e;
}

}  // namespace base_to_decimal
