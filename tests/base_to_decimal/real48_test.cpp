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

using base_to_decimal::ExponentForm;
using base_to_decimal::Real48;

namespace {

Real48 R(long long n) {
    return Real48::FromInteger(n);
}

// The real with biased exponent e, fraction f (39 bits) and sign.
Real48 Make(int e, std::uint64_t f, bool negative = false) {
    Real48::Bytes b{};
    b[0] = static_cast<std::uint8_t>(e);
    for (std::size_t i = 1; i <= 5; ++i, f >>= 8)
        b[i] = static_cast<std::uint8_t>(f & 0xFF);
    b[5] = static_cast<std::uint8_t>((b[5] & 0x7F) | (negative ? 0x80 : 0));
    return Real48::FromBytes(b);
}

// The value exactly, to compare with hexadecimal floating literals.
long double V(const Real48& x) {
    return x.value();
}

TEST(Real48, BytesOfTheValuesTheToolsStartFrom) {
    using B = Real48::Bytes;
    EXPECT_EQ(Real48{}.bytes(), (B{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(R(0).bytes(), (B{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(R(1).bytes(), (B{0x81, 0, 0, 0, 0, 0}));
    EXPECT_EQ(R(2).bytes(), (B{0x82, 0, 0, 0, 0, 0}));
    EXPECT_EQ(R(8).bytes(), (B{0x84, 0, 0, 0, 0, 0}));
    EXPECT_EQ(R(16).bytes(), (B{0x85, 0, 0, 0, 0, 0}));
    EXPECT_EQ(R(10).bytes(), (B{0x84, 0, 0, 0, 0, 0x20}));
    EXPECT_EQ(R(-1).bytes(), (B{0x81, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(R(-3).bytes(), (B{0x82, 0, 0, 0, 0, 0xC0}));
    // Bytes 1 to 5 run from the least significant: 2^39 + 1 sets bit 0 of byte 1.
    EXPECT_EQ(R((1ll << 39) + 1).bytes(), (B{0xA8, 1, 0, 0, 0, 0}));
    // Any exponent byte 0 is the one zero.
    EXPECT_EQ(Make(0, 12345, true), Real48{});
}

TEST(Real48, IntegersAreExactBelow2To40AndRoundedAbove) {
    EXPECT_EQ(V(R((1ll << 40) - 1)), (1ll << 40) - 1);
    EXPECT_EQ(V(R(-((1ll << 40) - 1))), -((1ll << 40) - 1));
    EXPECT_EQ(V(R((1ll << 41) + 1)), 1ll << 41);        // below half a unit: down
    EXPECT_EQ(V(R((1ll << 40) + 1)), (1ll << 40) + 2);  // half a unit: away from zero
    EXPECT_EQ(V(R((1ll << 41) + 2)), (1ll << 41) + 4);
    EXPECT_EQ(V(R(-(1ll << 41) - 2)), -(1ll << 41) - 4);
    EXPECT_EQ(V(R(9223372036854775807ll)), 0x1p63L);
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
        auto real = [](long double v) {
            int e = 0;
            const long double f = std::frexp(std::fabs(v), &e);  // [0.5, 1) * 2^e
            if (v == 0)
                return Real48{};
            const auto m = static_cast<std::uint64_t>(std::ldexp(f, 40));
            return Make(e + 128, m & ((1ull << 39) - 1), v < 0);
        };
        const Real48 a = real(c.a), b = real(c.b);
        ASSERT_EQ(V(a), c.a);
        ASSERT_EQ(V(b), c.b);
        EXPECT_EQ(V(a + b), c.sum) << std::hexfloat << c.a << " + " << c.b;
        EXPECT_EQ(V(b + a), c.sum) << std::hexfloat << c.b << " + " << c.a;
    }
}

// Products and quotients rounded to nearest, halves away from zero; expected values worked out
// in exact fractions.
TEST(Real48, ProductsAndQuotientsAreRoundedToNearest) {
    EXPECT_EQ(V(R(1) / R(3)), 0xaaaaaaaaabp-41L);  // 0.0101...: the dropped bit is 1, up
    EXPECT_EQ(V(R(2) / R(3)), 0xaaaaaaaaabp-40L);
    EXPECT_EQ(V(R(10) / R(3)), 0xd555555555p-38L);  // the dropped bit is 0, down
    EXPECT_EQ(V(R(1) / R(7)), 0x9249249249p-42L);
    EXPECT_EQ(V(R(1) / R(10)), 0xcccccccccdp-43L);
    EXPECT_EQ(V(R(1) / R(10) * R(10)), 1);
    EXPECT_EQ(V(R(-1) / R(10)), -0xcccccccccdp-43L);
    EXPECT_EQ(V(R(1) / R(-10) * R(-10)), 1);
    EXPECT_EQ(V(R((1ll << 40) - 1) / R(3)), 0xaaaaaaaaaap-1L);  // exact
    const Real48 big = R((1ll << 40) - 1);
    EXPECT_EQ(V(big * big), 0xfffffffffep40L);  // 2^80 - 2^41 + 1: the 1 is dropped
    EXPECT_EQ(V(R(3) * R(3)), 9);
    EXPECT_EQ(V(R(0) * big), 0);
    EXPECT_EQ(V(R(0) / big), 0);
    // 16^-30, the smallest term any tool forms, and 16^30, above the largest it adds up.
    Real48 power = R(1);
    for (int i = 0; i < 30; ++i)
        power = power * R(16);
    EXPECT_EQ(V(power), 0x1p120L);
    EXPECT_EQ(V(R(1) / power), 0x1p-120L);
}

TEST(Real48, BeyondTheRangeSaturatesOrBecomesZero) {
    const Real48 largest = Make(255, (1ull << 39) - 1);
    const Real48 smallest = Make(1, 0);
    EXPECT_EQ(largest * R(2), largest);
    EXPECT_EQ(largest + largest, largest);
    EXPECT_EQ(R(1) / R(0), largest);
    EXPECT_EQ(R(-1) / R(0), Make(255, (1ull << 39) - 1, true));
    EXPECT_EQ(smallest / R(2), Real48{});
    EXPECT_EQ(smallest * smallest, Real48{});
}

TEST(Real48, Ordering) {
    EXPECT_LT(R(-2), R(-1));
    EXPECT_LT(R(-1), R(0));
    EXPECT_LT(R(0), R(1));
    EXPECT_LT(R(1), R(1) + Make(90, 0));
    EXPECT_LT(R(15), R(16));
    EXPECT_EQ(R(7) <=> R(7), std::strong_ordering::equal);
}

struct Form {
    Real48 value;
    const char* field;
};

// The field of 17 characters, for values whose digits are known by hand.
TEST(ExponentForm, HandCheckedValues) {
    const Form cases[] = {
        {R(0), " 0.0000000000E+00"},
        {R(1), " 1.0000000000E+00"},
        {R(10), " 1.0000000000E+01"},
        {R(9), " 9.0000000000E+00"},
        {R(1) / R(2), " 5.0000000000E-01"},
        {R(1) / R(10), " 1.0000000000E-01"},
        {R(-5) / R(2), "-2.5000000000E+00"},
        {R(255), " 2.5500000000E+02"},
        {R((1ll << 40) - 1), " 1.0995116278E+12"},
        {R(281474976710400), " 2.8147497671E+14"},
        {R(1) / R(1 << 20), " 9.5367431641E-07"},  // rounded up at the eleventh digit
        // 10000000000.5: the scaled value falls just below 1.00000000005, so it stays down,
        // where an exactly rounded conversion would give 1.0000000001E+10.
        {R(10000000000) + R(1) / R(2), " 1.0000000000E+10"},
        // 99999999999.5: the twelfth digit 5 carries through every nine.
        {R(99999999999) + R(1) / R(2), " 1.0000000000E+11"},
        {R(99999999999), " 9.9999999999E+10"},
        {Make(255, (1ull << 39) - 1), " 1.7014118346E+38"},  // the largest real
        {Make(1, 0), " 2.9387358771E-39"},                   // the smallest
    };
    for (const Form& c : cases)
        EXPECT_EQ(ExponentForm(c.value), c.field) << std::hexfloat << V(c.value);
}

// Across the whole range the field is well formed and within one unit of the eleventh digit of
// the exactly rounded value, and the same as it unless the value lies near halfway between two
// fields: the scaling by a power of ten is itself rounded.
TEST(ExponentForm, AgreesWithAnExactConversionOverTheWholeRange) {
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
            const Real48 x = Make(e, f);
            const std::string field = ExponentForm(x);
            ASSERT_EQ(field.size(), 17u);
            ASSERT_TRUE(field[0] == ' ' && field[2] == '.' && field[13] == 'E' &&
                        (field[14] == '+' || field[14] == '-'))
                << field;
            ASSERT_TRUE(field[1] >= '1' && field[1] <= '9') << field;
            for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16})
                ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(field[i]))) << field;

            char exact[64];
            std::snprintf(exact, sizeof exact, "% .30LE", V(x));
            Digits ours = read(field.c_str()), truth = read(exact);
            const long long rounded = truth.eleven + (truth.beyond >= 0.5 ? 1 : 0);
            // Compare at the smaller exponent: 9.9999999999E+10 and 1.0000000000E+11 differ
            // by one unit of the first.
            long long a = ours.eleven, b = rounded;
            if (ours.k > truth.k)
                a *= 10;
            if (truth.k > ours.k)
                b *= 10;
            const bool near_halfway = truth.beyond > 0.2 && truth.beyond < 0.8;
            ASSERT_LE(std::llabs(a - b), near_halfway ? 1 : 0) << field << " exact " << exact;
        }
    }
}

}  // namespace
