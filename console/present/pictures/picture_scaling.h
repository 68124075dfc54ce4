// The frame scaled for a terminal that shows a picture at the size it is sent (sixel).
//
// Each pixel of the scaled picture stands for a block of the frame's pixels, the blocks
// dividing the frame between them; enlarged, the block is the one pixel under it. Made
// smaller, a pixel takes the block's ink where it has any -- the pixels that differ from the
// background of their 8 x 16 cell, in the most common of their colours -- and the background
// otherwise: a stroke one pixel wide never falls between the pixels of a smaller picture, so
// that digits keep every stroke, in its place scaled, and no colour is blended.
#pragma once

#include <cstdint>
#include <vector>

#include "console/present/pictures/braille.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

class ScaledFrame {
  public:
    ScaledFrame(const Frame& frame, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The colours of the pixels of `r` (in the scaled picture), row by row.
    std::vector<std::uint8_t> pixels(Rect r);
    bool same_size() const { return width_ == kFrameWidth && height_ == kFrameHeight; }
    // The scaled picture's pixels that stand for some of the frame's pixels in `r`, grown to
    // the whole cells of the frame (whose backgrounds decide the ink); `r` itself at the
    // frame's own size.
    Rect covering(Rect r) const;

  private:
    std::uint8_t at(int x, int y);

    const Frame& frame_;
    int width_, height_;
    Backgrounds backgrounds_;
    // The frame's columns (rows) each column (row) of the scaled picture stands for.
    std::vector<std::int16_t> first_x_, last_x_, first_y_, last_y_;
};

}  // namespace console::pictures
