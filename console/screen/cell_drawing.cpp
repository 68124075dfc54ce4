#include "console/screen/cell_drawing.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/screen/fonts.h"

namespace console {
namespace {

// A row of a glyph (bit 7 the left pixel) as its eight pixels, 0xFF where lit, in the order
// they lie in memory: a row of a cell is then drawn with one store.
constexpr std::array<std::uint64_t, 256> kLitPixels = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        std::array<std::uint8_t, kCellWidth> pixels{};
        for (int x = 0; x < kCellWidth; ++x)
            pixels[x] = (bits & (0x80 >> x)) != 0 ? 0xFF : 0x00;
        table[bits] = std::bit_cast<std::uint64_t>(pixels);
    }
    return table;
}();

constexpr std::uint64_t kEveryPixel = 0x0101010101010101;

}  // namespace

void draw_cell(Frame& frame, int column, int row, Cell cell) {
    const auto& glyph = kCellFont[cell.ch];
    const std::uint64_t foreground =
        kEveryPixel * static_cast<std::uint64_t>(cell.attr.foreground());
    const std::uint64_t background =
        kEveryPixel * static_cast<std::uint64_t>(cell.attr.background());
    for (int y = 0; y < kCellHeight; ++y) {
        const std::uint64_t lit = kLitPixels[glyph[y]];
        const std::uint64_t pixels = (foreground & lit) | (background & ~lit);
        std::memcpy(&frame[row * kCellHeight + y][column * kCellWidth], &pixels, sizeof pixels);
    }
}

}  // namespace console
