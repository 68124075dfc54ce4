// The graphics screen in character cells, for a terminal that shows no pictures: 80 columns of
// cells of 8 x 16 pixels, rows 1..25 being the console's own rows. Console text is shown as
// its characters, drawn lettering as its characters for as long as its strokes stand (the
// digits of one number side by side), and everything else in braille.
//
// The frame is 30 cells high. A terminal of 30 rows or more shows them all; one of 24 to 29
// rows leaves out rows that hold nothing (the lowest first), so that every row with console
// text, lettering or a drawing keeps a row of its own, in order; when there are more of those
// than rows, the topmost go, never the console cursor's.
#pragma once

#include <string>

#include "console/present/glass/glass.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

// Appends what brings the terminal from the cell rendering in `glass` to that of `screen`
// (all of it when `full`) and records it in `glass`, all but the frame. `changed`: the
// frame's pixels that differ from the glass's.
void append_cells(std::string& out, const Screen& screen, Glass& glass,
                  const TerminalAbilities& abilities, const GraphicsLayout& layout, Rect changed,
                  bool full);

// The frame's cell row each terminal row shows (-1: none), for a terminal of `rows` rows.
RowsShown rows_shown(const Screen& screen, int rows);

}  // namespace console::pictures
