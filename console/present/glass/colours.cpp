/*
 * Turns PC colour numbers into SGR parameters appended to the caller's string, in one of three
 * forms chosen by the colour depth. The 256-colour form looks up a table built at compile time, so
 * nothing is searched while drawing. append_attribute sends only what changed since the pen, and
 * falls back to append_colours, which starts from a reset, when the pen is empty. Both spell each
 * colour through append_colour_code.
 */
#include "console/present/glass/colours.h"

#include <array>

#include "console/present/glass/escapes.h"
#include "console/screen/palette.h"

namespace console::term {
namespace {

// The colour of a 256-colour palette entry from 16 on, as xterm defines them.
constexpr Rgb palette_256_colour(int index) {
    if (index >= 232) {
        // The ramp runs from 8 at 232 to 238 at 255 in steps of 10.
        auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
    int n = index - 16;
    // Blue counts fastest: 196 gives n = 180, so levels 5, 0, 0 and the colour 255, 0, 0.
    return {kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]};
}

constexpr std::array<std::uint8_t, 16> kPalette256 = [] {
    std::array<std::uint8_t, 16> nearest{};
    for (std::size_t pc = 0; pc < kPalette.size(); ++pc) {
        const Rgb& want = kPalette[pc];
        int best = 16, best_distance = 1 << 30;
        for (int index = 16; index < 256; ++index) {
            Rgb have = palette_256_colour(index);
            int dr = have.r - want.r, dg = have.g - want.g, db = have.b - want.b;
            int distance = dr * dr + dg * dg + db * db;
            // Strictly less, so on a tie the lower index stays and a cube entry wins over a grey.
            if (distance < best_distance) {
                best = index;
                best_distance = distance;
            }
        }
        nearest[pc] = static_cast<std::uint8_t>(best);
    }
    return nearest;
}();

// One colour's SGR parameters: "38;2;r;g;b", "38;5;n", or an ANSI number (30..37, 90..97;
// 40.. for backgrounds).
void append_colour_code(std::string& out, int pc_colour, bool background, ColourDepth depth) {
    if (depth == ColourDepth::Palette256) {
        out += background ? "48;5;" : "38;5;";
        out += std::to_string(kPalette256[pc_colour & 15]);
        return;
    }
    if (depth == ColourDepth::Direct) {
        const Rgb& rgb = kPalette[pc_colour & 15];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
        return;
    }
    int ansi = ansi_colour(pc_colour);
    int base = background ? 40 : 30;
    // PC 9 is ANSI 12, past the eight plain colours, so it comes out as 94, or 104 as a
    // background.
    out += std::to_string(ansi < 8 ? base + ansi : base + 60 + ansi - 8);
}

}  // namespace

int palette_256_index(int pc_colour) {
    return kPalette256[pc_colour & 15];
}

void append_colours(std::string& out, int foreground, int background, bool blink,
                    ColourDepth depth) {
    out += escapes::kCsi;
    out += '0';
    if (blink)
        out += ";5";
    out += ';';
    append_colour_code(out, foreground, false, depth);
    out += ';';
    append_colour_code(out, background, true, depth);
    out += 'm';
}

void append_attribute(std::string& out, Pen& pen, Attribute to, ColourDepth depth) {
    // Equal attributes must return here: with nothing to change, the sequence would be "ESC [ m",
    // which resets everything.
    if (pen && *pen == to)
        return;
    if (!pen) {
        append_colours(out, to.foreground(), to.background(), to.blink(), depth);
        pen = to;
        return;
    }
    Attribute from = *pen;
    out += escapes::kCsi;
    bool first = true;
    auto separate = [&] {
        if (!first)
            out += ';';
        first = false;
    };
    if (from.blink() != to.blink()) {
        separate();
        out += to.blink() ? "5" : "25";
    }
    if (from.foreground() != to.foreground()) {
        separate();
        append_colour_code(out, to.foreground(), false, depth);
    }
    if (from.background() != to.background()) {
        separate();
        append_colour_code(out, to.background(), true, depth);
    }
    out += 'm';
    pen = to;
}

}  // namespace console::term
