// Fonts compiled into the programs, generated at build time; no font file is read at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

// 8 x 16 cells for the 256 code page 866 characters: row by row, bit 7 is the left pixel.
using CellFont = std::array<std::array<std::uint8_t, 16>, 256>;
extern const CellFont kCellFont;

// A stroked font, taken from the Hershey fonts. Coordinates are font units: x to the right,
// y downwards, the capital line at kStrokeCapLine and the baseline at kStrokeBaseline (the
// tallest letters of a font may reach a unit or so higher: its `top`). A glyph is runs of
// points joined by straight strokes; a point whose x is kPenUp ends a run.
inline constexpr int kStrokeCapLine = -12;
inline constexpr int kStrokeBaseline = 9;
inline constexpr std::int8_t kPenUp = -128;

struct StrokePoint {
    std::int8_t x, y;
};

struct StrokeGlyph {
    bool present = false;                // the font has a shape for this character
    std::int8_t left = 0, right = 0;     // bearings: the pen advances by right - left
    std::uint16_t first = 0, count = 0;  // its points, in the font's point table
};

struct StrokeFont {
    std::array<StrokeGlyph, 256> glyphs;  // by code page 866 byte
    const StrokePoint* points;
    std::size_t point_count;
    int top;  // the highest point of its letters and digits: the top of a line of text
};

extern const StrokeFont kTriplexFont;  // font 1: Roman triplex
extern const StrokeFont kSansFont;     // font 3: single-stroke sans-serif

}  // namespace console
