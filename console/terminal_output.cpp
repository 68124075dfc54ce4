/*
 * Appends xterm escape sequences to the caller's string: a cursor move, or a colour setting that
 * stands complete on its own.
 */
#include "console/terminal_output.h"

#include "console/palette.h"

namespace console::term {

void append_move(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

void append_colors(std::string& out, int foreground, int background, bool blink, bool truecolor) {
    // The leading 0 resets all attributes, so blinking set by an earlier call ends here without a
    // code of its own.
    out += "\x1b[0";
    if (blink)
        out += ";5";
    if (truecolor) {
        const Rgb& f = kPalette[foreground & 15];
        const Rgb& b = kPalette[background & 15];
        out +=
            ";38;2;" + std::to_string(f.r) + ';' + std::to_string(f.g) + ';' + std::to_string(f.b);
        out +=
            ";48;2;" + std::to_string(b.r) + ';' + std::to_string(b.g) + ';' + std::to_string(b.b);
    } else {
        int fg = ansi_color(foreground);
        int bg = ansi_color(background);
        // PC 12 is ANSI 9, so as a foreground it is written 91.
        out += ';' + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
        out += ';' + std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8);
    }
    out += 'm';
}

}  // namespace console::term
