// The colours a terminal is told, read back as the console's PC colour numbers: the model of
// SGR sequences that the terminal doubles and the tmux captures share.
#pragma once

#include <string_view>
#include <vector>

namespace tutor_test {

// A colour that is the terminal's default (SGR 39 or 49, or nothing set yet).
inline constexpr int kDefaultColour = -1;
// A colour that is none of the sixteen of the palette.
inline constexpr int kForeignColour = -2;

// PC and ANSI colour numbers swap blue and red (and cyan and brown); the swap is its own
// inverse, so this also gives the ANSI number of a PC colour.
int pc_of_ansi(int ansi);
// The palette colour of exactly these 24-bit values, or kForeignColour.
int pc_of_rgb(int r, int g, int b);
// The PC colour an entry of xterm's 256-colour palette stands for (within a few steps of each
// of its parts), or kForeignColour.
int pc_of_palette_256(int index);

// The colours and looks SGR sequences set, as PC colour numbers.
struct Pen {
    int foreground = kDefaultColour;
    int background = kDefaultColour;
    bool blink = false;
    bool bold = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// Applies the parameters of "ESC [ parameters m" to `pen` (`;` or `:` between them; an empty
// parameter is 0). Returns the parameters it does not know, for a double that notes them.
std::vector<int> apply_sgr(Pen& pen, std::string_view parameters);

}  // namespace tutor_test
