// The frame scaled for a terminal that shows a picture at the size it is sent (sixel, and
// kitty where the picture is smaller than the frame).
//
// Each pixel of the scaled picture stands for a block of the frame's pixels, the blocks
// dividing the frame between them; enlarged, the block is the one pixel under it. Made
// smaller, a pixel takes the block's ink where it has any -- the pixels that differ from the
// background of their 8 x 16 cell, in the most common of their colours -- and the background
// otherwise: a stroke one pixel wide never falls between the pixels of a smaller picture, so
// that drawn digits and lettering keep every stroke, in its place scaled, and no colour is
// blended. Console text is made smaller letter by letter instead (glyph_scaling.h): a cell of
// the band that shows just its character, in its colours, takes the pixels of the scaled picture
// whose blocks' middles lie in it, and shows there the glyph drawn in that many pixels.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "console/present/pictures/braille.h"
#include "console/present/pictures/glyph_scaling.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

class ScaledFrame {
  public:
    ScaledFrame(const Screen& screen, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The colours of the pixels of `r` (in the scaled picture), row by row.
    std::vector<std::uint8_t> pixels(Rect r);
    // The same into `out`, its rows `stride` bytes apart.
    void pixels_into(Rect r, std::uint8_t* out, std::size_t stride);
    bool same_size() const { return width_ == kFrameWidth && height_ == kFrameHeight; }
    // The scaled picture's pixels that stand for some of the frame's pixels in `r`: made
    // smaller, `r` grown to the whole cells of the frame first (whose backgrounds decide the
    // ink); `r` itself at the frame's own size.
    Rect covering(Rect r) const;

    // Made smaller: the scaled picture's pixels a cell of the frame (8 x 16 pixels) takes, those
    // whose blocks' middles lie in it.
    Rect cell_pixels(int column, int row) const;

  private:
    std::uint8_t at(int x, int y);
    // The scaled pixels of row y in `r`, each the one frame pixel under it: the picture at the
    // frame's size or enlarged. `above`: the row above it in `r`, already written, or null.
    void pixels_under(int y, Rect r, std::uint8_t* out, const std::uint8_t* above) const;
    // `count` of the frame's pixels from `from` as their colour numbers, at the frame's size.
    static void copy_colours(const std::uint8_t* from, std::size_t count, std::uint8_t* out);
    // The scaled pixels of row y from column `left` on, `width` of them, made smaller.
    void smaller_row(int y, int left, int width, std::uint8_t* out);
    // Whether the cell of the band shows just its character, in its colours (painted there by
    // the console, nothing drawn over it).
    bool shows_its_character(int column, int row);
    const ScaledGlyph& glyph_at(int column, int row);

    const Screen& screen_;
    const Frame& frame_;
    int width_, height_;
    Backgrounds backgrounds_;
    // The frame's columns (rows) each column (row) of the scaled picture stands for; at the
    // frame's size or enlarged, the first column of the scaled picture standing for each of the
    // frame's (one more entry: the scaled picture's width).
    std::vector<std::int16_t> first_x_, last_x_, first_y_, last_y_, start_x_;
    // The cell column (row) of the frame that holds the middle of each column's (row's)
    // block, and where each cell's columns (rows) of the scaled picture begin.
    std::vector<std::int16_t> cell_of_x_, cell_of_y_, cell_x_, cell_y_;
    // For each cell of the band: 0 not yet looked at, 1 showing its character, 2 not.
    std::vector<std::uint8_t> character_cells_;
    // The glyphs made smaller, by character, cell width and height.
    std::map<std::uint32_t, ScaledGlyph> glyphs_;
};

}  // namespace console::pictures
