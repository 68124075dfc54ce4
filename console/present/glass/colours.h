// Colours as the terminal is told them: SGR sequences for PC colour numbers.
#pragma once

#include <optional>
#include <string>

#include "console/present/glass/glass.h"
#include "console/screen/attribute.h"

namespace console::term {

// PC colour numbers order blue and red the other way round from ANSI colour numbers:
// PC 1 is blue, ANSI 1 is red. Bright colours are 8..15 in both.
constexpr int ansi_colour(int pc_colour) {
    constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsiOfPc[pc_colour & 7] + (pc_colour & 8);
}

// The entry of the 256-colour palette nearest a PC colour, among those no theme changes: the
// 6 x 6 x 6 colour cube (16..231) and the grey ramp (232..255).
int palette_256_index(int pc_colour);

// SGR that sets everything from plain: the colours (PC numbers 0..15) and blinking of the
// characters written next.
void append_colours(std::string& out, int foreground, int background, bool blink,
                    ColourDepth depth);

// The attribute the terminal writes with now; empty when not known (another program may have
// written since, or nothing was written yet).
using Pen = std::optional<Attribute>;

// SGR for the attribute `to`: only the parts that differ from `pen` (all of them, from plain,
// when the pen is not known). Updates the pen.
void append_attribute(std::string& out, Pen& pen, Attribute to, ColourDepth depth);

}  // namespace console::term
