// Fonts compiled into the programs, generated at build time; no font file is read at run time.
#pragma once

#include <array>
#include <cstdint>

namespace console {

// 8 x 16 cells for the 256 code page 866 characters: row by row, bit 7 is the left pixel.
using CellFont = std::array<std::array<std::uint8_t, 16>, 256>;
extern const CellFont kCellFont;

}  // namespace console
