// A number typed in the tool's base, turned into its decimal value the way it is done by
// hand: every digit times the power of the base that belongs to its place, summed in the
// 6-byte real arithmetic.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base_to_decimal/profile.h"
#include "base_to_decimal/real48.h"

namespace base_to_decimal {

// Whether every character of a part is a digit of the base. An empty part is a number too.
bool is_numeral(const RadixProfile& profile, std::string_view part);

// One term of the expansion: digit * base^power in the integer part, digit / base^power in
// the fraction part.
struct Term {
    std::int32_t digit;
    int power;
};

struct Expansion {
    std::vector<Term> integer_terms;   // from the first digit to the last
    std::vector<Term> fraction_terms;  // likewise
    Real48 S;                          // sum of the integer terms
    Real48 D;                          // sum of the fraction terms
};

// The expansion of the number T.U, both parts accepted by is_numeral.
Expansion expand(const RadixProfile& profile, std::string_view T, std::string_view U);

}  // namespace base_to_decimal
