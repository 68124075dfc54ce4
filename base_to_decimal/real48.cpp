#include "base_to_decimal/real48.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace base_to_decimal {

namespace {

__extension__ typedef unsigned __int128 Wide;  // room for a product of two significands

constexpr int kBias = 129;
constexpr int kSignificandBits = 40;
constexpr int kGuardBits = 8;  // kept beyond the significand while operands are aligned
constexpr std::uint64_t kLargestSignificand = (1ull << kSignificandBits) - 1;

constexpr int bit_width(Wide m) {
    int width = 0;
    while (m != 0) {
        m >>= 1;
        ++width;
    }
    return width;
}

constexpr Real48 packed(bool negative, int exponent, std::uint64_t significand) {
    Real48::Bytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(exponent);
    for (std::size_t i = 1; i <= 5; ++i) {
        bytes[i] = static_cast<std::uint8_t>(significand & 0xFF);
        significand >>= 8;
    }
    bytes[5] = static_cast<std::uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return Real48::from_bytes(bytes);
}

// The real nearest to m * 2^scale (m > 0), halfway cases away from zero. That rule looks only
// at the first bit below the significand, so m may be a value already cut short below it.
constexpr Real48 rounded(bool negative, Wide m, int scale) {
    const int drop = bit_width(m) - kSignificandBits;
    if (drop > 0) {
        const bool round_up = ((m >> (drop - 1)) & 1) != 0;
        m >>= drop;
        scale += drop;
        if (round_up && ++m >> kSignificandBits) {
            m >>= 1;
            ++scale;
        }
    } else {
        m <<= -drop;
        scale += drop;
    }
    const int exponent = scale + (kSignificandBits - 1) + kBias;
    if (exponent <= 0)
        return Real48{};
    if (exponent > 255)
        return packed(negative, 255, kLargestSignificand);
    return packed(negative, exponent, static_cast<std::uint64_t>(m));
}

// The scale of a real's significand: value = significand * 2^scale_of(x).
constexpr int scale_of(const Real48& x) {
    return x.exponent() - kBias - (kSignificandBits - 1);
}

// 10^(4i) correctly rounded, for i = 0 .. 9: the table the decimal exponent form is scaled by.
constexpr std::array<Real48, 10> kTenThousandPowers = [] {
    std::array<Real48, 10> table{};
    Wide five_power = 1;
    for (int i = 0; i < 10; ++i) {
        table[static_cast<std::size_t>(i)] = rounded(false, five_power, 4 * i);
        five_power *= 625;
    }
    return table;
}();

}  // namespace

Real48 Real48::from_integer(long long n) {
    if (n == 0)
        return Real48{};
    const auto magnitude = static_cast<unsigned long long>(n < 0 ? -(n + 1) : n) + (n < 0 ? 1 : 0);
    return rounded(n < 0, magnitude, 0);
}

long double Real48::value() const {
    const auto magnitude =
        std::ldexp(static_cast<long double>(significand()), is_zero() ? 0 : scale_of(*this));
    return negative() ? -magnitude : magnitude;
}

Real48 operator+(Real48 a, Real48 b) {
    if (a.is_zero())
        return b;
    if (b.is_zero())
        return a;
    if (a.exponent() < b.exponent())
        std::swap(a, b);
    const int distance = a.exponent() - b.exponent();
    if (distance >= kSignificandBits)
        return a;
    const Wide larger = Wide{a.significand()} << kGuardBits;
    const Wide smaller = (Wide{b.significand()} << kGuardBits) >> distance;
    const int scale = scale_of(a) - kGuardBits;
    if (a.negative() == b.negative())
        return rounded(a.negative(), larger + smaller, scale);
    if (larger == smaller)
        return Real48{};
    if (larger > smaller)
        return rounded(a.negative(), larger - smaller, scale);
    return rounded(b.negative(), smaller - larger, scale);  // same exponent, b the larger
}

Real48 operator*(Real48 a, Real48 b) {
    if (a.is_zero() || b.is_zero())
        return Real48{};
    return rounded(a.negative() != b.negative(), Wide{a.significand()} * b.significand(),
                   scale_of(a) + scale_of(b));
}

Real48 operator/(Real48 a, Real48 b) {
    const bool negative = a.negative() != b.negative();
    if (b.is_zero())
        return packed(negative, 255, kLargestSignificand);
    if (a.is_zero())
        return Real48{};
    // 41 or 42 quotient bits: the first one below the significand decides the rounding.
    constexpr int kQuotientShift = kSignificandBits + 1;
    const Wide quotient = (Wide{a.significand()} << kQuotientShift) / b.significand();
    return rounded(negative, quotient, scale_of(a) - scale_of(b) - kQuotientShift);
}

std::strong_ordering operator<=>(const Real48& a, const Real48& b) {
    // Order of magnitudes: exponent, then significand.
    auto magnitude = [](const Real48& x) {
        return (static_cast<std::uint64_t>(x.exponent()) << kSignificandBits) | x.significand();
    };
    const int sign_a = a.is_zero() ? 0 : (a.negative() ? -1 : 1);
    const int sign_b = b.is_zero() ? 0 : (b.negative() ? -1 : 1);
    if (sign_a != sign_b)
        return sign_a <=> sign_b;
    return sign_a < 0 ? magnitude(b) <=> magnitude(a) : magnitude(a) <=> magnitude(b);
}

namespace {

constexpr int kDigitsRead = 12;
constexpr int kSignificantDigits = kExponentFormWidth - 6;
using Digits = std::array<int, kDigitsRead>;

// Nonzero `x` scaled by a power of ten to a magnitude from 1 to 10, and that power, `k`:
// x = scaled * 10^k.
Real48 scaled_to_units(Real48 x, int& k) {
    const Real48 ten = Real48::from_integer(10);
    // The decimal exponent, estimated from the binary one: 77/256 is log10(2) in a byte.
    const auto binary = static_cast<std::int8_t>(x.exponent() - 128);
    k = static_cast<std::int16_t>(binary * 77 + 5) >> 8;
    if (k == -39)
        k = -38;  // 10^39 lies beyond the format; 10^38 scales the smallest values well

    const int n = std::abs(k);
    Real48 power = kTenThousandPowers[static_cast<std::size_t>(n / 4)];
    for (int i = 0; i < n % 4; ++i)
        power = power * ten;
    Real48 scaled = k <= 0 ? x * power : x / power;
    if (scaled.exponent() < kBias) {  // below 1 in magnitude
        scaled = scaled * ten;
        --k;
    }
    return scaled;
}

// The first decimal digits of a magnitude from 1 to 10, from its units on.
Digits decimal_digits(Real48 scaled) {
    // Fixed point with 40 bits below the units: multiplying by 10 is exact, and the units are
    // the next digit.
    constexpr int kFractionBits = 40;
    constexpr std::uint64_t kFractionMask = (1ull << kFractionBits) - 1;
    std::uint64_t fixed = scaled.significand();
    const int shift = kFractionBits + scale_of(scaled);
    fixed = shift >= 0 ? fixed << shift : fixed >> -shift;
    Digits digit{};
    for (int& d : digit) {
        d = static_cast<int>(fixed >> kFractionBits);
        fixed = (fixed & kFractionMask) * 10;
    }
    return digit;
}

// Rounds at the twelfth digit; a carry out of the first gives 1 and a larger exponent `k`.
void round_digits(Digits& digit, int& k) {
    if (digit[kSignificantDigits] < 5)
        return;
    int i = kSignificantDigits - 1;
    while (i >= 0 && digit[static_cast<std::size_t>(i)] == 9)
        digit[static_cast<std::size_t>(i--)] = 0;
    if (i >= 0) {
        ++digit[static_cast<std::size_t>(i)];
    } else {
        digit[0] = 1;
        ++k;
    }
}

}  // namespace

std::string exponent_form(Real48 x) {
    Digits digit{};
    int k = 0;
    if (!x.is_zero()) {
        digit = decimal_digits(scaled_to_units(x, k));
        round_digits(digit, k);
    }

    std::string field;
    field += x.negative() ? '-' : ' ';
    for (int i = 0; i < kSignificantDigits; ++i) {
        field += static_cast<char>('0' + digit[static_cast<std::size_t>(i)]);
        if (i == 0)
            field += '.';
    }
    field += 'E';
    field += k < 0 ? '-' : '+';
    field += static_cast<char>('0' + std::abs(k) / 10);
    field += static_cast<char>('0' + std::abs(k) % 10);
    return field;
}

}  // namespace base_to_decimal
