// The graphics screen in sixel: the whole picture once, then the tiles that changed.
//
// A sixel picture is "ESC P 0;1;0 q", its size in 1:1 pixels, the 16 colours, then bands of
// six pixel rows, each a run of characters per colour whose six bits are the band's pixels of
// that colour. Background 1 keeps what is under pixels not painted, so a picture whose height
// is not a multiple of six leaves the rows below it alone.
#pragma once

#include <string>

#include "console/present/terminal/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

void append_sixels(std::string& out, const Screen& screen, const Glass& glass,
                   const TerminalAbilities& abilities, bool full);

}  // namespace console::pictures
