// The 6-byte real: its bytes, its rounding, and its exponent form, against values worked out
// by hand (or, for the exponent form across the whole range, against an exact conversion).
#include "base_to_decimal/real48.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using base_to_decimal::exponent_form;
using base_to_decimal::Real48;

namespace {

Real48 real(long long n) {
    return Real48::from_integer(n);
}

// The real with biased exponent e, fraction f (39 bits) and sign.
Real48 real_of_fields(int e, std::uint64_t f, bool negative = false) {
    Real48::Bytes b{};
    b[0] = static_cast<std::uint8_t>(e);
    for (std::size_t i = 1; i <= 5; ++i, f >>= 8)
        b[i] = static_cast<std::uint8_t>(f & 0xFF);
    b[5] = static_cast<std::uint8_t>((b[5] & 0x7F) | (negative ? 0x80 : 0));
    return Real48::from_bytes(b);
}

// The value exactly, to compare with hexadecimal floating literals.
long double exact(const Real48& x) {
    return x.value();
}

TEST(Real48, BytesOfTheValuesTheToolsStartFrom) {
    using B = Real48::Bytes;
    EXPECT_EQ(Real48{}.bytes(), (B{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(real(0).bytes(), (B{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(real(1).bytes(), (B{0x81, 0, 0, 0, 0, 0}));
    EXPECT_EQ(real(2).bytes(), (B{0x82, 0, 0, 0, 0, 0}));
    EXPECT_EQ(real(8).bytes(), (B{0x84, 0, 0, 0, 0, 0}));
    EXPECT_EQ(real(16).bytes(), (B{0x85, 0, 0, 0, 0, 0}));
    EXPECT_EQ(real(10).bytes(), (B{0x84, 0, 0, 0, 0, 0x20}));
    EXPECT_EQ(real(-1).bytes(), (B{0x81, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(real(-3).bytes(), (B{0x82, 0, 0, 0, 0, 0xC0}));
    // Bytes 1 to 5 run from the least significant: 2^39 + 1 sets bit 0 of byte 1.
    EXPECT_EQ(real((1ll << 39) + 1).bytes(), (B{0xA8, 1, 0, 0, 0, 0}));
    // Any exponent byte 0 is the one zero.
    EXPECT_EQ(real_of_fields(0, 12345, true), Real48{});
}

TEST(Real48, IntegersAreExactBelow2To40AndRoundedAbove) {
    EXPECT_EQ(exact(real((1ll << 40) - 1)), (1ll << 40) - 1);
    EXPECT_EQ(exact(real(-((1ll << 40) - 1))), -((1ll << 40) - 1));
    EXPECT_EQ(exact(real((1ll << 41) + 1)), 1ll << 41);        // below half a unit: down
    EXPECT_EQ(exact(real((1ll << 40) + 1)), (1ll << 40) + 2);  // half a unit: away from zero
    EXPECT_EQ(exact(real((1ll << 41) + 2)), (1ll << 41) + 4);
    EXPECT_EQ(exact(real(-(1ll << 41) - 2)), -(1ll << 41) - 4);
    EXPECT_EQ(exact(real(9223372036854775807ll)), 0x1p63L);
}

struct Sum {
    long double a, b, sum;
};

// Addition aligns the smaller operand to the larger; one 40 or more binary places below the
// other is not added at all, even where it would have rounded the sum up.
TEST(Real48, AdditionAlignsRoundsAndIgnoresWhatLiesTooFarBelow) {
    const long double t39 = 0x1p39L, t40 = 0x1p40L;
    const Sum cases[] = {
        {1, 2, 3},
        {t40 - 1, 1, t40},                    // carry out of the significand
        {t39, 1.5L, t39 + 2},                 // 39 places below, half a unit: away from zero
        {t39, 1.25L, t39 + 1},                // below half a unit: down
        {t39 + 1, 0.5L, t39 + 1},             // 40 places below: ignored
        {t40 - 1, 0.5L, t40 - 1},             // ignored although it is half a unit
        {t40 - 1, t39, 3 * t39},              // 41 bits, half a unit: up
        {0x1p48L - 256, 240, 0x1p48L - 256},  // the twelve f's of hexdec after ten digits
        {0x1p-30L, 0x1p30L, 0x1p30L},         // 60 places below
        {3, -1, 2},
        {1, -3, -2},
        {-1.5L, -1.5L, -3},
        {5, -5, 0},
        {t40, -1, t40},  // 40 places below: ignored, subtracted or not
        {t39 + 2, -1.5L, t39 + 1},
        // What lies beyond 8 places below the larger is cut off before subtracting: the exact
        // 2^39 - 1.25 - 2^-39 would round to 2^39 - 1.5.
        {t39, -(1.25L + 0x1p-39L), t39 - 1},  // 39 places: 2^39 + 0.5, the half rounded away
    };
    for (const Sum& c : cases) {
        auto real_of_value = [](long double v) {
            int e = 0;
            const long double f = std::frexp(std::fabs(v), &e);  // [0.5, 1) * 2^e
            if (v == 0)
                return Real48{};
            const auto m = static_cast<std::uint64_t>(std::ldexp(f, 40));
            return real_of_fields(e + 128, m & ((1ull << 39) - 1), v < 0);
        };
        const Real48 a = real_of_value(c.a), b = real_of_value(c.b);
        ASSERT_EQ(exact(a), c.a);
        ASSERT_EQ(exact(b), c.b);
        EXPECT_EQ(exact(a + b), c.sum) << std::hexfloat << c.a << " + " << c.b;
        EXPECT_EQ(exact(b + a), c.sum) << std::hexfloat << c.b << " + " << c.a;
    }
}

// Products and quotients rounded to nearest, halves away from zero; expected values worked out
// in exact fractions.
TEST(Real48, ProductsAndQuotientsAreRoundedToNearest) {
    EXPECT_EQ(exact(real(1) / real(3)), 0xaaaaaaaaabp-41L);  // 0.0101...: the dropped bit is 1, up
    EXPECT_EQ(exact(real(2) / real(3)), 0xaaaaaaaaabp-40L);
    EXPECT_EQ(exact(real(10) / real(3)), 0xd555555555p-38L);  // the dropped bit is 0, down
    EXPECT_EQ(exact(real(1) / real(7)), 0x9249249249p-42L);
    EXPECT_EQ(exact(real(1) / real(10)), 0xcccccccccdp-43L);
    EXPECT_EQ(exact(real(1) / real(10) * real(10)), 1);
    EXPECT_EQ(exact(real(-1) / real(10)), -0xcccccccccdp-43L);
    EXPECT_EQ(exact(real(1) / real(-10) * real(-10)), 1);
    EXPECT_EQ(exact(real((1ll << 40) - 1) / real(3)), 0xaaaaaaaaaap-1L);  // exact
    const Real48 big = real((1ll << 40) - 1);
    EXPECT_EQ(exact(big * big), 0xfffffffffep40L);  // 2^80 - 2^41 + 1: the 1 is dropped
    EXPECT_EQ(exact(real(3) * real(3)), 9);
    EXPECT_EQ(exact(real(0) * big), 0);
    EXPECT_EQ(exact(real(0) / big), 0);
    // 16^-30, the smallest term any tool forms, and 16^30, above the largest it adds up.
    Real48 power = real(1);
    for (int i = 0; i < 30; ++i)
        power = power * real(16);
    EXPECT_EQ(exact(power), 0x1p120L);
    EXPECT_EQ(exact(real(1) / power), 0x1p-120L);
}

TEST(Real48, BeyondTheRangeSaturatesOrBecomesZero) {
    const Real48 largest = real_of_fields(255, (1ull << 39) - 1);
    const Real48 smallest = real_of_fields(1, 0);
    EXPECT_EQ(largest * real(2), largest);
    EXPECT_EQ(largest + largest, largest);
    EXPECT_EQ(real(1) / real(0), largest);
    EXPECT_EQ(real(-1) / real(0), real_of_fields(255, (1ull << 39) - 1, true));
    EXPECT_EQ(smallest / real(2), Real48{});
    EXPECT_EQ(smallest * smallest, Real48{});
}

TEST(Real48, Ordering) {
    EXPECT_LT(real(-2), real(-1));
    EXPECT_LT(real(-1), real(0));
    EXPECT_LT(real(0), real(1));
    EXPECT_LT(real(1), real(1) + real_of_fields(90, 0));
    EXPECT_LT(real(15), real(16));
    EXPECT_EQ(real(7) <=> real(7), std::strong_ordering::equal);
}

struct Form {
    Real48 value;
    const char* field;
};

// The field of 17 characters, for values whose digits are known by hand.
TEST(exponent_form, HandCheckedValues) {
    const Form cases[] = {
        {real(0), " 0.0000000000E+00"},
        {real(1), " 1.0000000000E+00"},
        {real(10), " 1.0000000000E+01"},
        {real(9), " 9.0000000000E+00"},
        {real(1) / real(2), " 5.0000000000E-01"},
        {real(1) / real(10), " 1.0000000000E-01"},
        {real(-5) / real(2), "-2.5000000000E+00"},
        {real(255), " 2.5500000000E+02"},
        {real((1ll << 40) - 1), " 1.0995116278E+12"},
        {real(281474976710400), " 2.8147497671E+14"},
        {real(1) / real(1 << 20), " 9.5367431641E-07"},  // rounded up at the eleventh digit
        // 10000000000.5: the scaled value falls just below 1.00000000005, so it stays down,
        // where an exactly rounded conversion would give 1.0000000001E+10.
        {real(10000000000) + real(1) / real(2), " 1.0000000000E+10"},
        // 99999999999.5: the twelfth digit 5 carries through every nine.
        {real(99999999999) + real(1) / real(2), " 1.0000000000E+11"},
        {real(99999999999), " 9.9999999999E+10"},
        {real_of_fields(255, (1ull << 39) - 1), " 1.7014118346E+38"},  // the largest real
        {real_of_fields(1, 0), " 2.9387358771E-39"},                   // the smallest
    };
    for (const Form& c : cases)
        EXPECT_EQ(exponent_form(c.value), c.field) << std::hexfloat << exact(c.value);
}

// Across the whole range the field is well formed and within one unit of the eleventh digit of
// the exactly rounded value, and the same as it unless the value lies near halfway between two
// fields: the scaling by a power of ten is itself rounded.
TEST(exponent_form, AgreesWithAnExactConversionOverTheWholeRange) {
    struct Digits {
        long long eleven;   // the eleven digits as one number
        int k;              // the decimal exponent
        double beyond = 0;  // what follows them, in units of the eleventh
    };
    auto read = [](const char* field) {  // " d.dddddddddd[ddd...]E+kk"
        Digits d{field[1] - '0', 0};
        const char* p = field + 3;
        for (int i = 0; i < 10; ++i)
            d.eleven = d.eleven * 10 + (*p++ - '0');
        d.beyond = std::atof((std::string("0.") + std::string(p, std::strchr(p, 'E'))).c_str());
        d.k = std::atoi(std::strchr(p, 'E') + 1);
        return d;
    };
    std::mt19937_64 random(20240605);
    for (int e = 1; e <= 255; ++e) {
        for (int n = 0; n < 200; ++n) {
            const std::uint64_t f = n == 0 ? 0 : n == 1 ? (1ull << 39) - 1 : random() >> 25;
            const Real48 x = real_of_fields(e, f);
            const std::string field = exponent_form(x);
            ASSERT_EQ(field.size(), 17u);
            ASSERT_TRUE(field[0] == ' ' && field[2] == '.' && field[13] == 'E' &&
                        (field[14] == '+' || field[14] == '-'))
                << field;
            ASSERT_TRUE(field[1] >= '1' && field[1] <= '9') << field;
            for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16})
                ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(field[i]))) << field;

            char exact_text[64];
            std::snprintf(exact_text, sizeof exact_text, "% .30LE", exact(x));
            Digits ours = read(field.c_str()), truth = read(exact_text);
            const long long rounded = truth.eleven + (truth.beyond >= 0.5 ? 1 : 0);
            // Compare at the smaller exponent: 9.9999999999E+10 and 1.0000000000E+11 differ
            // by one unit of the first.
            long long a = ours.eleven, b = rounded;
            if (ours.k > truth.k)
                a *= 10;
            if (truth.k > ours.k)
                b *= 10;
            const bool near_halfway = truth.beyond > 0.2 && truth.beyond < 0.8;
            ASSERT_LE(std::llabs(a - b), near_halfway ? 1 : 0) << field << " exact " << exact_text;
        }
    }
}

}  // namespace
