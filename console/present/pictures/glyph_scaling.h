// Console text drawn smaller: a glyph of the 8 x 16 cell font in fewer pixels, kept the letter
// it is. Made smaller block by block as any picture, a glyph loses what tells it from others:
// where a block takes in two strokes they fuse (М becomes Н, the slash of a zero fills it in).
// Here each glyph's columns are merged where that fuses the fewest of its strokes (a blank
// column into its neighbour, two alike columns into one, before any stroke into another), and
// its rows as one table says for the height (blank rows first, the cap line, the x-height and
// the baseline kept apart), so that the letters of a line keep one baseline.
#pragma once

#include <array>
#include <cstdint>

namespace console::pictures {

// The cell sizes glyphs are drawn at so: narrower than 8 pixels or lower than 16, down to
// half of that. Others are scaled as any picture.
bool glyph_scalable(int width, int height);

// A glyph made smaller: its columns, each a mask of its lit rows (bit j: row j).
using ScaledGlyph = std::array<std::uint16_t, 8>;

// The glyph (its 16 rows, the leftmost pixel in each row's top bit) made `width` x `height`
// pixels, a size glyph_scalable takes.
ScaledGlyph scale_glyph(const std::array<std::uint8_t, 16>& glyph, int width, int height);

}  // namespace console::pictures
