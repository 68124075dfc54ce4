// How the terminal presenter shows the graphics screen: as a picture where the terminal can
// show one (kitty graphics protocol or sixel), otherwise as a rendering in character cells
// with console text shown as real characters.
#pragma once

#include <string>

#include "console/present/terminal/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

// The terminal cells the graphics screen needs, from its top-left corner.
struct GraphicsArea {
    int columns = 80;
    int rows = 30;
};
GraphicsArea graphics_area(const TerminalAbilities& abilities);

// Appends what brings the terminal from the picture in `glass` to the one on `screen` (the
// whole of it when `full`, otherwise only what changed) and records it in `glass`.
void append_graphics(std::string& out, const Screen& screen, Glass& glass,
                     const TerminalAbilities& abilities, bool full);

}  // namespace console::pictures
