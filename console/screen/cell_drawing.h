// Console text as pixels: a cell's character in the 8 x 16 cell font, in the cell's colours,
// as the graphics screen shows console text in its band and as a picture of the text screen
// shows every cell. Blinking is not drawn: the foreground stands.
#pragma once

#include "console/screen/screen.h"

namespace console {

// Draws `cell` into its 8 x 16 box of the frame, at `column` and `row` (0-based) of the text
// screen: pixel rows 0..399 hold the 25 rows of cells.
void draw_cell(Frame& frame, int column, int row, Cell cell);

}  // namespace console
