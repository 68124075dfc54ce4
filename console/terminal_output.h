// Pieces of xterm-style terminal output shared by the presenters' text and graphics parts.
#pragma once

#include <cstdint>
#include <string>

namespace console::term {

// PC colour numbers order blue and red the other way round from ANSI colour numbers:
// PC 1 is blue, ANSI 1 is red. Bright colours are 8..15 in both.
constexpr int ansi_color(int pc_color) {
    constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsiOfPc[pc_color & 7] + (pc_color & 8);
}

// CUP: the cursor to a 1-based row and column.
void append_move(std::string& out, int row, int column);
// SGR: the colours (PC numbers) and blinking of the characters written next, as 24-bit
// colours from the palette when `truecolor`, otherwise as the 16 ANSI colours.
void append_colors(std::string& out, int foreground, int background, bool blink, bool truecolor);

}  // namespace console::term
