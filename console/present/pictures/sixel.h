// The graphics screen in sixel: the whole picture once, then one picture of the part that
// changed (or the whole again, when that comes out shorter), scaled here to the layout's size
// and, where the cells are known, padded in black to the whole cells it takes.
//
// A sixel picture is "ESC P 0;1;0 q", its size in 1:1 pixels, its colours, then bands of six
// pixel rows, each a run of characters per colour whose six bits are the band's pixels of
// that colour. Background 1 keeps what is under pixels not painted, so a picture whose height
// is not a multiple of six leaves the rows below it alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/present/glass/glass.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

// A picture of `width` x `height` pixels (colour numbers, row by row), drawn from the cursor's
// cell. Only the colours it uses are defined.
void append_sixel(std::string& out, std::span<const std::uint8_t> pixels, int width, int height);

// `changed`: the frame's pixels that differ from what the glass shows.
void append_sixels(std::string& out, const Screen& screen, const Glass& glass,
                   const GraphicsLayout& layout, Rect changed, bool full);

}  // namespace console::pictures
