/*
 * Turns character cells and text windows into pixel ranges of the frame. Cell positions count from
 * 0, but window edges count from 1 and include the last cell, so one is taken off the left and top
 * edges alone. The cells themselves are not changed here: a caller stores a character before
 * having it painted.
 */
#include "console/band.h"

#include <algorithm>
#include <cstring>

#include "console/fonts.h"
#include "console/text_console.h"

namespace console {
namespace {

std::uint8_t foreground(std::uint8_t attribute) {
    return attribute & 0x0F;
}
// Bit 7 is dropped: 0x9E gives background 1, not 9.
std::uint8_t background(std::uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}

}  // namespace

void paint_cell(Screen& screen, int column, int row) {
    const Cell& cell = screen.cells[row][column];
    const auto& glyph = kCellFont[cell.ch];
    std::uint8_t fg = foreground(cell.attr);
    std::uint8_t bg = background(cell.attr);
    for (int y = 0; y < kCellHeight; ++y) {
        auto& pixels = screen.frame[row * kCellHeight + y];
        for (int x = 0; x < kCellWidth; ++x) {
            // Bit 7 is the leftmost pixel.
            pixels[column * kCellWidth + x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
        }
    }
}

void scroll_band(Screen& screen, const TextWindow& window, std::uint8_t attribute) {
    int x0 = (window.left - 1) * kCellWidth;
    int width = window.width() * kCellWidth;
    int top = (window.top - 1) * kCellHeight;
    int bottom = window.bottom * kCellHeight;  // one past the last pixel row
    // Going downwards reads each row before it is overwritten; a window one row high copies
    // nothing.
    for (int y = top; y + kCellHeight < bottom; ++y) {
        std::memcpy(&screen.frame[y][x0], &screen.frame[y + kCellHeight][x0], width);
    }
    for (int y = bottom - kCellHeight; y < bottom; ++y) {
        std::fill_n(&screen.frame[y][x0], width, background(attribute));
    }
}

void fill_band(Screen& screen, const TextWindow& window, std::uint8_t attribute) {
    int x0 = (window.left - 1) * kCellWidth;
    int width = window.width() * kCellWidth;
    for (int y = (window.top - 1) * kCellHeight; y < window.bottom * kCellHeight; ++y) {
        std::fill_n(&screen.frame[y][x0], width, background(attribute));
    }
}

}  // namespace console
