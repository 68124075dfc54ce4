/*
 * Repeats changes of the text cells in the pixel frame, either for one cell or for the whole
 * rectangle a text window covers. Each function clears frame_black, as it writes pixels that may
 * not be black.
 */
#include "console/text/text_in_frame.h"

#include <algorithm>
#include <cstring>

#include "console/screen/cell_drawing.h"

namespace console {

void paint_cell(Screen& screen, int column, int row) {
    screen.frame_black = false;
    draw_cell(screen.frame, column, row, screen.cells[row][column]);
}

void scroll_band(Screen& screen, const TextWindow& window, Attribute attribute) {
    // A window from column 11 to 20 starts at pixel 80 and is 80 pixels wide.
    int x0 = (window.left - 1) * kCellWidth;
    int width = window.width() * kCellWidth;
    int top = (window.top - 1) * kCellHeight;
    int bottom = window.bottom * kCellHeight;  // one past the last pixel row
    screen.frame_black = false;
    // Source and target rows lie a cell height apart, so memcpy never overlaps, and going
    // downwards reads each row before it is overwritten.
    for (int y = top; y + kCellHeight < bottom; ++y) {
        std::memcpy(&screen.frame[y][x0], &screen.frame[y + kCellHeight][x0], width);
    }
    for (int y = bottom - kCellHeight; y < bottom; ++y) {
        std::fill_n(&screen.frame[y][x0], width, static_cast<std::uint8_t>(attribute.background()));
    }
}

void fill_band(Screen& screen, const TextWindow& window, Attribute attribute) {
    screen.frame_black = false;
    int x0 = (window.left - 1) * kCellWidth;
    int width = window.width() * kCellWidth;
    for (int y = (window.top - 1) * kCellHeight; y < window.bottom * kCellHeight; ++y) {
        std::fill_n(&screen.frame[y][x0], width, static_cast<std::uint8_t>(attribute.background()));
    }
}

}  // namespace console
