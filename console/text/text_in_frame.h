// Console text on the graphics screen: while graphics is on, the 80 x 25 cells are drawn into
// pixel rows 0..399 as 8 x 16 pixel boxes, so what the console writes, scrolls and clears
// changes the picture the way it changes the text screen.
#pragma once

#include "console/screen/screen.h"
#include "console/text/text_window.h"

namespace console {

// Draws the cell's character in its colours into its 8 x 16 box.
void paint_cell(Screen& screen, int column, int row);  // 0-based
// Moves the pixels of the window's cells up one row; the freed row takes the background
// colour of the attribute.
void scroll_band(Screen& screen, const TextWindow& window, Attribute attribute);
// Fills the pixels of the window's cells with the background colour of the attribute.
void fill_band(Screen& screen, const TextWindow& window, Attribute attribute);

}  // namespace console
