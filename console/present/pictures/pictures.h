// How the terminal presenter shows the graphics screen: as a picture where the terminal can
// show one (kitty graphics protocol, inline images or sixel), otherwise as a rendering in
// character cells with console text shown as real characters. What fits a terminal of a given
// size is decided here (GraphicsLayout in glass.h): the presenter shows a notice only where
// nothing does.
#pragma once

#include <optional>
#include <string>

#include "console/present/glass/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

// The least cell rendering: 80 columns and the 24 rows of the usual default window.
inline constexpr int kLeastCellRows = 24;

// How the graphics screen is shown on a terminal of `columns` x `rows` cells: a picture where
// the terminal shows pictures and one comes out at 400 x 300 pixels or more (five eighths of
// the frame, where console text keeps its letters), otherwise in cells where 80 x 24 fit;
// nothing (nullopt) in a terminal too small for either.
std::optional<GraphicsLayout> graphics_layout(const TerminalAbilities& abilities, int columns,
                                              int rows);

// A terminal size in cells.
struct GraphicsArea {
    int columns = kFrameCellColumns;
    int rows = kLeastCellRows;
};
// The least terminal that shows the graphics screen, for the notice and the window-size
// request: where it can be shown at `columns` x `rows`, a size that fits within that;
// otherwise, of the cell rendering and the least picture (400 x 297 pixels), the one that
// needs fewer cells more.
GraphicsArea graphics_area(const TerminalAbilities& abilities, int columns, int rows);
// The terminal that shows the graphics screen at its largest: 80 x 30 cells, and a row below
// them for a sixel picture (what a request to grow asks for).
GraphicsArea graphics_area_in_full(const TerminalAbilities& abilities);

// Appends what brings the terminal from what `glass` shows to the screen in `layout` (the
// whole of it when `full`, otherwise only what changed) and records it in `glass`.
void append_graphics(std::string& out, const Screen& screen, Glass& glass,
                     const TerminalAbilities& abilities, const GraphicsLayout& layout, bool full);

}  // namespace console::pictures
