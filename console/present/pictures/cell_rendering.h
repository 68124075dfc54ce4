// The graphics screen in character cells, for a terminal that shows no pictures: 80 x 30
// cells of 8 x 16 pixels, rows 1..25 being the console's own rows. Console text is shown as
// its characters, drawn lettering as its characters for as long as its strokes stand, and
// everything else in braille.
#pragma once

#include <string>

#include "console/present/terminal/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

// Appends what brings the terminal from the cell rendering in `glass` to that of `screen`
// (all of it when `full`) and records it in `glass`, all but the frame.
void append_cells(std::string& out, const Screen& screen, Glass& glass,
                  const TerminalAbilities& abilities, bool full);

}  // namespace console::pictures
