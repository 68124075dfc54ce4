// The graphics screen in a protocol whose pictures are shown at the size they are sent, from
// the cell the cursor is in: sixel, and inline images. The whole picture once, then a picture
// for each box of the change (or the whole again, when that comes out shorter), scaled here to
// the layout's size and, where the cells are known, padded in black to the whole cells it
// takes: a picture ending inside a cell may leave the rest of it to the terminal's own
// background (mlterm's sixels), or take the cell whole from the picture below (xterm.js keeps
// one picture a cell).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/present/glass/glass.h"
#include "console/present/pictures/boxes.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

struct PlacedProtocol {
    // Appends a picture of `width` x `height` pixels (colour numbers, row by row), drawn from
    // the cursor's cell.
    void (*append)(std::string& out, std::span<const std::uint8_t> pixels, int width, int height);
    // What its pictures cost, a row of eight pixels at the frame's own size.
    BoxPrices prices;
};

// `changed`: the frame's pixels that differ from what the glass shows.
void append_placed_pictures(std::string& out, const Screen& screen, const Glass& glass,
                            const GraphicsLayout& layout, Rect changed, bool full,
                            const PlacedProtocol& protocol);

}  // namespace console::pictures
