// The graphics screen in braille: each terminal cell shows an 8 x 16 block of the frame as a
// braille character of 2 x 4 dots, each dot standing for 4 x 4 pixels, over the block's most
// common colour.
#pragma once

#include <array>
#include <cstdint>

#include "console/present/glass/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

inline constexpr char32_t kBrailleBlank = 0x2800;  // the braille character with no dots

struct BrailleCell {
    int foreground = 7, background = 0;
    unsigned dots = 0;  // bit i: dot i + 1 of the braille pattern
};

// The cells' backgrounds (the most common colour of each block), each found when first
// wanted; most of a screen is whole rows of cells of one colour, which are found at once.
class Backgrounds {
  public:
    explicit Backgrounds(const Frame& frame) : frame_(frame) {
        known_.fill(kUnknown);
        row_colour_.fill(kUnknown);
    }
    int of(int column, int row);
    // Whether the cell's pixels are all of one colour (its background).
    bool uniform(int column, int row);
    // The colour of a row of cells whose pixels are all of one colour; -1 when they are not.
    int row_colour(int row);

  private:
    static constexpr std::int8_t kUnknown = -2;
    static constexpr std::int8_t kUniform = 0x40;  // with the colour in a cell's entry
    std::int8_t& entry(int column, int row);

    const Frame& frame_;
    std::array<std::int8_t, kFrameCellColumns * kFrameCellRows> known_;
    std::array<std::int8_t, kFrameCellRows> row_colour_;
};

// The cell's background is its most common colour and its dots are drawn in the most
// common of the others; the dots follow the thinned ink.
BrailleCell braille_of(const Frame& frame, Backgrounds& backgrounds, int column, int row);

}  // namespace console::pictures
