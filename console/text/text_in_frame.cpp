#include "console/text/text_in_frame.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/screen/fonts.h"

namespace console {
namespace {

static_assert(kCellWidth == 8 && std::endian::native == std::endian::little,
              "a row of a cell is one 64-bit word, its first pixel in the lowest byte");

// Each row of a glyph (its leftmost pixel in the top bit) as a mask of the cell row's eight
// pixel bytes in memory order: 0xFF where the pixel is lit.
constexpr std::array<std::uint64_t, 256> kRowMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits)
        for (int x = 0; x < kCellWidth; ++x)
            if (bits & (0x80 >> x))
                masks[static_cast<std::size_t>(bits)] |= std::uint64_t{0xFF} << (8 * x);
    return masks;
}();

// The byte `colour` in all eight bytes of a word.
constexpr std::uint64_t repeated(std::uint8_t colour) {
    return std::uint64_t{colour} * 0x0101010101010101ull;
}

}  // namespace

void paint_cell(Screen& screen, int column, int row) {
    const Cell& cell = screen.cells[row][column];
    const auto& glyph = kCellFont[cell.ch];
    const std::uint64_t foreground = repeated(static_cast<std::uint8_t>(cell.attr.foreground()));
    const std::uint64_t background = repeated(static_cast<std::uint8_t>(cell.attr.background()));
    for (int y = 0; y < kCellHeight; ++y) {
        std::uint64_t mask = kRowMasks[glyph[y]];
        std::uint64_t pixels = (foreground & mask) | (background & ~mask);
        std::memcpy(&screen.frame[row * kCellHeight + y][column * kCellWidth], &pixels, 8);
    }
}

void scroll_band(Screen& screen, const TextWindow& window, Attribute attribute) {
    int x0 = (window.left - 1) * kCellWidth;
    int width = window.width() * kCellWidth;
    int top = (window.top - 1) * kCellHeight;
    int bottom = window.bottom * kCellHeight;  // one past the last pixel row
    for (int y = top; y + kCellHeight < bottom; ++y) {
        std::memcpy(&screen.frame[y][x0], &screen.frame[y + kCellHeight][x0], width);
    }
    for (int y = bottom - kCellHeight; y < bottom; ++y) {
        std::fill_n(&screen.frame[y][x0], width, static_cast<std::uint8_t>(attribute.background()));
    }
}

void fill_band(Screen& screen, const TextWindow& window, Attribute attribute) {
    int x0 = (window.left - 1) * kCellWidth;
    int width = window.width() * kCellWidth;
    for (int y = (window.top - 1) * kCellHeight; y < window.bottom * kCellHeight; ++y) {
        std::fill_n(&screen.frame[y][x0], width, static_cast<std::uint8_t>(attribute.background()));
    }
}

}  // namespace console
