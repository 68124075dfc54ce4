// The bytes that bring a terminal from what it shows (the glass) to the text screen. A pure
// function over bytes, so it is tested without a terminal.
#pragma once

#include <string>

#include "console/present/terminal/colours.h"
#include "console/present/terminal/glass.h"
#include "console/screen/screen.h"

namespace console::term {

// Appends what brings the terminal from `glass` to the text cells and cursor of `screen` and
// records the result in `glass`. Only cells that differ are written, unless the glass is not
// valid: then the terminal is cleared and every cell written. The screen is drawn from the
// terminal's top-left corner.
void append_text_frame(std::string& out, const Screen& screen, Glass& glass, Pen& pen,
                       ColourDepth depth);

}  // namespace console::term
