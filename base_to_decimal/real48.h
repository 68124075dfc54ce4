// The 6-byte real the base-to-decimal tools compute in, reproduced bit for bit so that every
// result they show is the package's own, the last digit of a rounded one included.
//
// Byte 0 is the exponent e with bias 129 (e = 0 is the value zero); bytes 1 to 5 hold 40 bits,
// least significant byte first: the top bit is the sign, the other 39 the fraction f below a
// hidden 1. The value is (-1)^sign * (1 + f / 2^39) * 2^(e - 129): a 40-bit significand, and
// magnitudes from about 2.9E-39 to about 1.7E+38.
//
// Every operation rounds its result to the 40-bit significand, to nearest, halfway cases away
// from zero. Addition first aligns the smaller operand to the larger keeping 8 bits beyond the
// significand (the rest is cut off), and ignores it altogether when its exponent lies 40 or
// more below the larger one's. A result too small for the format becomes zero, one too large
// (or a division by zero) the largest magnitude of its sign; the tools never come near either.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace base_to_decimal {

class Real48 {
  public:
    using Bytes = std::array<std::uint8_t, 6>;

    constexpr Real48() = default;  // zero
    static constexpr Real48 from_bytes(const Bytes& bytes) {
        Real48 r;
        r.bytes_ = bytes;
        if (bytes[0] == 0)
            r.bytes_ = {};  // every zero is the one zero
        return r;
    }
    // Exact for magnitudes below 2^40, rounded above.
    static Real48 from_integer(long long n);

    constexpr const Bytes& bytes() const { return bytes_; }
    constexpr std::uint8_t exponent() const { return bytes_[0]; }  // biased; 0 for zero
    constexpr bool is_zero() const { return bytes_[0] == 0; }
    constexpr bool negative() const { return (bytes_[5] & 0x80) != 0; }
    // The 40-bit significand with its hidden bit, 2^39 to 2^40 - 1; 0 for zero.
    constexpr std::uint64_t significand() const {
        if (is_zero())
            return 0;
        std::uint64_t m = 0;
        for (int i = 5; i >= 1; --i)
            m = (m << 8) | bytes_[static_cast<std::size_t>(i)];
        return (m & 0x7FFFFFFFFFull) | (1ull << 39);
    }
    // The value exactly: a long double's 64-bit significand holds any 40-bit one.
    long double value() const;

    friend Real48 operator+(Real48 a, Real48 b);
    friend Real48 operator*(Real48 a, Real48 b);
    friend Real48 operator/(Real48 a, Real48 b);
    friend bool operator==(const Real48&, const Real48&) = default;
    friend std::strong_ordering operator<=>(const Real48& a, const Real48& b);

  private:
    Bytes bytes_{};
};

// Characters in the exponent form of a real: a blank or "-", the first significant digit, ".",
// ten further digits, "E", the sign of the decimal exponent and its two digits.
inline constexpr int kExponentFormWidth = 17;

// The real in exponent form, rounded to the eleven significant digits the field has room for.
// The digits are found in the 6-byte arithmetic itself: the value is scaled by a power of ten
// into [1, 10), itself built from rounded 6-byte products, and twelve digits are read off the
// scaled value; so a value very close to halfway between two results may round either way.
std::string exponent_form(Real48 x);

}  // namespace base_to_decimal
