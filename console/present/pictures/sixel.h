// Sixel pictures. A sixel picture is "ESC P 0;1;0 q", its size in 1:1 pixels, its colours,
// then bands of six pixel rows, each a run of characters per colour whose six bits are the
// band's pixels of that colour. Background 1 keeps what is under pixels not painted, so a
// picture whose height is not a multiple of six leaves the rows below it alone. Its colours
// are percentages: the PC's #AAAAAA comes out #ABABAB.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/present/pictures/placed_pictures.h"

namespace console::pictures {

// A picture of `width` x `height` pixels (colour numbers, row by row), drawn from the cursor's
// cell. Only the colours it uses are defined.
void append_sixel(std::string& out, std::span<const std::uint8_t> pixels, int width, int height);

// A picture's escape, size and two colours; each row of eight pixels of the frame in it, of one
// colour (a run of one character) or of more (a character per column and colour).
inline constexpr PlacedProtocol kSixel{append_sixel, {60, 0.01, 1.5}};

}  // namespace console::pictures
