// Console text on the graphics screen: while graphics is on, the 80 x 25 cells are drawn into
// pixel rows 0..399 as 8 x 16 pixel boxes, so what the console writes, scrolls and clears
// changes the picture the way it changes the text screen.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace console {

struct TextWindow;

// Draws the cell's character in its colours into its 8 x 16 box.
void paint_cell(Screen& screen, int column, int row);  // 0-based
// Moves the pixels of the window's cells up one row; the freed row takes the background
// colour of the attribute.
void scroll_band(Screen& screen, const TextWindow& window, std::uint8_t attribute);
// Fills the pixels of the window's cells with the background colour of the attribute.
void fill_band(Screen& screen, const TextWindow& window, std::uint8_t attribute);

}  // namespace console
