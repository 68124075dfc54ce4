// Checks of a screen that another program of the run wrote: its fields must hold what some
// program of the package can have written, before anything indexes or chooses by them.
#pragma once

#include <string>

#include "console/screen/screen.h"

namespace console {

// A bool read from memory another program wrote: any byte but 0 or 1 is no bool at all.
bool sound_bool(const bool& flag);

// "column X, row Y" of a cell (0-based), for the messages below.
std::string cell_at(int x, int y);

// What is wrong with the screen: a cursor off the screen, an unknown mode, a lettering box off
// the frame, a bool that is neither, said for a learner's eyes; "" when nothing is. The frame's
// pixels are not looked at: every use takes them modulo 16.
std::string screen_fault(const Screen& screen);

}  // namespace console
