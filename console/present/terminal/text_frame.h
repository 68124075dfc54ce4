// The bytes that bring a terminal from what it shows (the glass) to the text screen. A pure
// function over bytes, so it is tested without a terminal.
#pragma once

#include <string>

#include "console/present/glass/colours.h"
#include "console/present/glass/glass.h"
#include "console/screen/screen.h"

namespace console::term {

// The fewest terminal rows the text screen is shown on: its 24 rows that matter.
inline constexpr int kTextRowsNeeded = kRows - 1;

// The screen row that a terminal of `terminal_rows` rows shows on its first: 0 when it has
// all 25; on one of 24, rows 1..24 while row 25 is blank and the cursor is not on it,
// otherwise rows 2..25 (a tool that scrolls has already left row 1 behind) unless the cursor
// is on row 1. Where rows 1 and 25 are both blank, the rows that `glass` shows stay.
int text_first_row(const Screen& screen, int terminal_rows, const Glass& glass);

// Appends what brings the terminal from `glass` to the text cells and cursor of `screen` and
// records the result in `glass`. Only cells that differ are written, unless the glass is not
// valid or shows other rows: then the terminal is cleared and every cell written. The screen
// is drawn from the terminal's top-left corner, on `terminal_rows` rows.
void append_text_frame(std::string& out, const Screen& screen, Glass& glass, Pen& pen,
                       ColourDepth depth, int terminal_rows = kRows);

// The last terminal row (1-based) on which the text screen in `glass` shows anything: a
// character or a colour other than black; 0 when it shows nothing.
int last_row_in_use(const Glass& glass, int terminal_rows);

}  // namespace console::term
