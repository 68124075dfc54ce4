// The colours of a screen cell, as the PC's text screen keeps them in one byte: bits 0-3 the
// foreground (0..15), bits 4-6 the background (0..7), bit 7 blinking.
#pragma once

#include <cstdint>

namespace console {

struct Attribute {
    std::uint8_t bits = 0x07;  // light grey on black

    constexpr Attribute() = default;
    constexpr Attribute(std::uint8_t byte) : bits(byte) {}  // NOLINT: the byte is the attribute
    // The colours of text on a background, neither blinking.
    static constexpr Attribute of(int foreground, int background) {
        return static_cast<std::uint8_t>((background & 0x07) << 4 | (foreground & 0x0F));
    }

    constexpr int foreground() const { return bits & 0x0F; }
    constexpr int background() const { return (bits >> 4) & 0x07; }
    constexpr bool blink() const { return (bits & 0x80) != 0; }

    // The colour rules of the text console: a foreground above 15 is that colour mod 16,
    // blinking; a background is taken mod 8. Each keeps the rest of the attribute.
    constexpr Attribute with_foreground(int colour) const {
        auto c = static_cast<std::uint8_t>(colour);
        return static_cast<std::uint8_t>((bits & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
    }
    constexpr Attribute with_background(int colour) const {
        auto c = static_cast<std::uint8_t>(colour);
        return static_cast<std::uint8_t>((bits & 0x8F) | ((c & 0x07) << 4));
    }
    constexpr Attribute without_blink() const { return static_cast<std::uint8_t>(bits & 0x7F); }

    friend constexpr bool operator==(Attribute, Attribute) = default;
};

inline constexpr Attribute kNormalAttribute{0x07};  // light grey on black

}  // namespace console
