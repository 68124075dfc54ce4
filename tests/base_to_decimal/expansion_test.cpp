// The positional expansion of a typed number: which parts are numbers of the base, and the
// value the 6-byte sum gives, against exact arithmetic.
#include "base_to_decimal/expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace base_to_decimal;

namespace {

struct Part {
    const RadixProfile* profile;
    const char* text;  // code page 866 bytes
    bool numeral;
};

TEST(is_numeral, OnlyTheDigitsOfTheBaseAndNothingElse) {
    const std::string cyrillic_a = std::string(console::utf8_to_cp866("а"));  // looks like a
    const std::string thirty = std::string(30, '1');
    const Part cases[] = {
        {&kHexDec, "", true},
        {&kHexDec, "0123456789abcdef", true},
        {&kHexDec, "1a", true},
        {&kHexDec, "1A", false},
        {&kHexDec, "FF", false},
        {&kHexDec, "g", false},
        {&kHexDec, " 1", false},
        {&kHexDec, "1 ", false},
        {&kHexDec, "1 1", false},
        {&kHexDec, "1a.8", false},
        {&kHexDec, "-1", false},
        {&kHexDec, "+1", false},
        {&kHexDec, "1,5", false},
        {&kHexDec, cyrillic_a.c_str(), false},
        {&kHexDec, "\t1", false},
        {&kOctDec, "01234567", true},
        {&kOctDec, "8", false},
        {&kOctDec, "19", false},
        {&kOctDec, "7a", false},
        {&kBinDec, "0110", true},
        {&kBinDec, thirty.c_str(), true},
        {&kBinDec, "102", false},
        {&kBinDec, "1b", false},
    };
    for (const Part& c : cases)
        EXPECT_EQ(is_numeral(*c.profile, c.text), c.numeral)
            << c.profile->base << " [" << console::cp866_to_utf8(c.text) << "]";
    EXPECT_FALSE(is_numeral(kHexDec, std::string_view("1\0", 2)));
    for (char d = '2'; d <= '9'; ++d)
        EXPECT_FALSE(is_numeral(kBinDec, std::string(1, d))) << d;
}

TEST(expand, TermsInTheOrderTheyAreWritten) {
    const Expansion e = expand(kHexDec, "1a", "08");
    ASSERT_EQ(e.integer_terms.size(), 2u);
    EXPECT_EQ(e.integer_terms[0].digit, 1);
    EXPECT_EQ(e.integer_terms[0].power, 1);
    EXPECT_EQ(e.integer_terms[1].digit, 10);
    EXPECT_EQ(e.integer_terms[1].power, 0);
    ASSERT_EQ(e.fraction_terms.size(), 2u);
    EXPECT_EQ(e.fraction_terms[0].digit, 0);
    EXPECT_EQ(e.fraction_terms[0].power, 1);
    EXPECT_EQ(e.fraction_terms[1].digit, 8);
    EXPECT_EQ(e.fraction_terms[1].power, 2);
    EXPECT_EQ(e.S.value(), 26);
    EXPECT_EQ(e.D.value(), 0.03125L);
}

// The exact value of a digit string, kept as its set bits: every digit of a base 2^b is b
// bits of the number in their place, so no arithmetic is needed to know it.
std::vector<int> set_bits(const RadixProfile& profile, const std::string& T, const std::string& U) {
    const int b = profile.base == 16 ? 4 : profile.base == 8 ? 3 : 1;
    std::vector<int> bits;
    auto place = [&](char digit, int power) {
        const auto value = static_cast<int>(profile.digits.find(digit));
        for (int j = 0; j < b; ++j) {
            if (value >> j & 1)
                bits.push_back(b * power + j);
        }
    };
    for (std::size_t i = 0; i < T.size(); ++i)
        place(T[i], static_cast<int>(T.size() - 1 - i));
    for (std::size_t i = 0; i < U.size(); ++i)
        place(U[i], -static_cast<int>(i + 1));
    return bits;
}

// Numbers that span at most 40 bits from their highest to their lowest one-bit are summed
// exactly, however long the parts and wherever the digits stand in them.
TEST(expand, ExactWheneverTheNumberSpansAtMost40Bits) {
    std::mt19937 random(1505);
    for (const RadixProfile* profile : {&kHexDec, &kOctDec, &kBinDec}) {
        const int b = profile->base == 16 ? 4 : profile->base == 8 ? 3 : 1;
        for (int n = 0; n < 3000; ++n) {
            auto pick = [&](int low, int high) {
                return std::uniform_int_distribution<int>(low, high)(random);
            };
            const int lt = pick(0, 30), lu = pick(0, 30);
            std::string digits(static_cast<std::size_t>(lt + lu), '0');
            if (!digits.empty()) {
                const int width = pick(1, 40 / b + 1);  // now and then one digit too many
                const int first = pick(0, static_cast<int>(digits.size()) - 1);
                for (int i = first; i < std::min<int>(first + width, lt + lu); ++i)
                    digits[static_cast<std::size_t>(i)] =
                        profile->digits[static_cast<std::size_t>(pick(0, profile->base - 1))];
            }
            const std::string T = digits.substr(0, static_cast<std::size_t>(lt));
            const std::string U = digits.substr(static_cast<std::size_t>(lt));
            const std::vector<int> bits = set_bits(*profile, T, U);

            const Expansion e = expand(*profile, T, U);
            const Real48 sum = e.S + e.D;
            if (bits.empty()) {
                EXPECT_TRUE(sum.is_zero()) << T << "." << U;
                continue;
            }
            const auto [low, high] = std::minmax_element(bits.begin(), bits.end());
            if (*high - *low >= 40)
                continue;  // longer than the significand: rounded, see below
            long double exact = 0;
            for (int bit : bits)
                exact += std::ldexp(1.0L, bit);  // exact: the bits are distinct and few
            EXPECT_EQ(sum.value(), exact) << profile->base << ": " << T << "." << U;
        }
    }
}

struct Rounded {
    const RadixProfile* profile;
    std::string T, U;
    long double sum;
    const char* why;
};

// Numbers longer than the significand, their sums worked out by hand.
TEST(expand, RoundedSumsOfLongerNumbers) {
    const std::string f30(30, 'f'), ones30(30, '1');
    const std::string two29 = "1" + std::string(29, '0');
    const Rounded cases[] = {
        {&kHexDec, "ffffffffffff", "", 0x1p48L - 256,
         "after ten digits 40 one-bits; the last two terms lie 40 or more places below"},
        {&kHexDec, f30, f30, 0x1p120L - 0x1p80L, "every term after the tenth is ignored"},
        {&kBinDec, ones30, ones30, 0x1p30L, "2^30 - 2^-30, 60 bits, rounds up to 2^30"},
        {&kHexDec, "10000000003", "", 0x1p40L + 4, "41 bits, half a unit: away from zero"},
        {&kHexDec, "10000000001", "", 0x1p40L, "the 1 lies 40 places below: ignored"},
        {&kOctDec, "77777777777777", "", 0x1p42L, "2^42 - 1, the last 7 rounds the sum up"},
        {&kBinDec, two29, "00000000011", 0x1p29L + 0x1p-9L,
         "the fraction 39 places below, rounded up"},
        {&kBinDec, two29, "000000000011", 0x1p29L, "the fraction 40 places below: ignored"},
    };
    for (const Rounded& c : cases) {
        const Expansion e = expand(*c.profile, c.T, c.U);
        EXPECT_EQ((e.S + e.D).value(), c.sum) << c.T << "." << c.U << ": " << c.why;
    }
}

}  // namespace
