/*
 * Follows a terminal's colour sequences (SGR) and states the result in the console's 16 colour
 * numbers. apply_sgr splits the parameters with numbers_of and updates the caller's Pen code by
 * code, turning colours over to the pc_of_ functions. Colours without a counterpart become
 * kForeignColour, while codes it does not handle are returned to the caller.
 */
#include "tests/support/terminal_colours.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>

#include "console/screen/palette.h"

namespace tutor_test {
namespace {

// An empty piece counts as 0, as from_chars leaves `value` alone when it finds no digits: "" gives
// {0}, a reset, and "1;;5" gives {1, 0, 5}.
std::vector<int> numbers_of(std::string_view body) {
    std::vector<int> result;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = body.find_first_of(";:", start);
        std::string_view piece =
            body.substr(start, end == std::string_view::npos ? end : end - start);
        int value = 0;
        std::from_chars(piece.data(), piece.data() + piece.size(), value);
        result.push_back(value);
        if (end == std::string_view::npos)
            return result;
        start = end + 1;
    }
}

}  // namespace

// The two orders swap the red and blue bits, and bit 8, the bright half, is kept: ANSI 9 becomes 4
// + 8 = 12.
int pc_of_ansi(int ansi) {
    constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcOfAnsi[ansi & 7] + (ansi & 8);
}

int pc_of_rgb(int r, int g, int b) {
    for (std::size_t i = 0; i < console::kPalette.size(); ++i) {
        const auto& c = console::kPalette[i];
        if (c.r == r && c.g == g && c.b == b)
            return static_cast<int>(i);
    }
    return kForeignColour;
}

int pc_of_palette_256(int index) {
    if (index < 16)
        return index < 0 ? kForeignColour : pc_of_ansi(index);
    // A 6 x 6 x 6 colour cube from 16, 24 greys from 232.
    int r = 0, g = 0, b = 0;
    if (index >= 232) {
        r = g = b = 8 + 10 * (index - 232);
    } else {
        constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
        // Index 196 is 180 into the cube, so the levels are 5, 0, 0: red 255, green 0, blue 0.
        r = kLevels[(index - 16) / 36];
        g = kLevels[(index - 16) / 6 % 6];
        b = kLevels[(index - 16) % 6];
    }
    // The cube's levels need not hit the palette exactly: 175 is accepted for a palette value from
    // 163 to 187. The lowest colour number that fits on all three channels wins.
    constexpr int kNear = 12;
    for (std::size_t c = 0; c < console::kPalette.size(); ++c) {
        const auto& pc = console::kPalette[c];
        if (std::abs(pc.r - r) <= kNear && std::abs(pc.g - g) <= kNear &&
            std::abs(pc.b - b) <= kNear) {
            return static_cast<int>(c);
        }
    }
    return kForeignColour;
}

std::vector<int> apply_sgr(Pen& pen, std::string_view parameters) {
    std::vector<int> p = numbers_of(parameters);
    std::vector<int> unknown;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        // 38 and 48: a colour of the 256 (5;n) or a 24-bit one (2;r;g;b).
        auto extended = [&](int& target) {
            if (i + 2 < p.size() && p[i + 1] == 5) {
                target = pc_of_palette_256(p[i + 2]);
                // Moves the loop past the arguments, which would otherwise be taken for codes: in
                // "38;5;1" the 5 would start blinking and the 1 bold.
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                target = pc_of_rgb(p[i + 2], p[i + 3], p[i + 4]);
                i += 4;
            } else {
                unknown.push_back(n);
            }
        };
        if (n == 0) {
            pen = Pen{};
        } else if (n == 1) {
            pen.bold = true;
        } else if (n == 22) {
            pen.bold = false;
        } else if (n == 5) {
            pen.blink = true;
        } else if (n == 25) {
            pen.blink = false;
        } else if (n >= 30 && n <= 37) {
            pen.foreground = pc_of_ansi(n - 30);
        } else if (n >= 90 && n <= 97) {
            // Bright colours are 8 to 15 in ANSI order: 91 is passed on as 9.
            pen.foreground = pc_of_ansi(n - 90 + 8);
        } else if (n == 39) {
            pen.foreground = kDefaultColour;
        } else if (n >= 40 && n <= 47) {
            pen.background = pc_of_ansi(n - 40);
        } else if (n >= 100 && n <= 107) {
            pen.background = pc_of_ansi(n - 100 + 8);
        } else if (n == 49) {
            pen.background = kDefaultColour;
        } else if (n == 38) {
            extended(pen.foreground);
        } else if (n == 48) {
            extended(pen.background);
        } else {
            unknown.push_back(n);
        }
    }
    return unknown;
}

}  // namespace tutor_test
