// A picture on the terminal is updated in tiles: pieces of whole cells, one cell row high,
// each sent as a small picture of its own over the whole one.
#pragma once

#include <string>

#include "console/present/pictures/picture_geometry.h"
#include "console/present/terminal/escapes.h"

namespace console::pictures {

// The width of a tile in cells.
inline constexpr int kTileCells = 8;

// Where the picture is updated in pieces: tiles of whole cells, one cell row high.
struct TileGrid {
    int width_px = 0, height_px = 0, columns = 0, rows = 0;
    Rect tile(int column, int row) const {
        Rect r{column * width_px, row * height_px, width_px, height_px};
        if (r.left + r.width > kFrameWidth)
            r.width = kFrameWidth - r.left;
        if (r.top + r.height > kFrameHeight)
            r.height = kFrameHeight - r.top;
        return r;
    }
};

inline TileGrid tile_grid(const TerminalAbilities& abilities) {
    TileGrid grid;
    grid.width_px = kTileCells * abilities.cell_width_px;
    grid.height_px = abilities.cell_height_px;
    grid.columns = ceil_div(kFrameWidth, grid.width_px);
    grid.rows = ceil_div(kFrameHeight, grid.height_px);
    return grid;
}

// Calls send(tile, number) with the cursor moved to each tile whose pixels differ from what
// the glass shows.
template <typename SendTile>
void append_changed_tiles(std::string& out, const Frame& frame, const Frame& shown,
                          const TerminalAbilities& abilities, SendTile send) {
    TileGrid grid = tile_grid(abilities);
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            Rect tile = grid.tile(column, row);
            if (same_pixels(frame, shown, tile))
                continue;
            escapes::append_move(out, row + 1, column * kTileCells + 1);
            send(tile, row * grid.columns + column);
        }
    }
}

}  // namespace console::pictures
