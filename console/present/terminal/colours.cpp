/*
 * Builds the SGR sequences that set the terminal's colours and blinking. The pen remembers what
 * the terminal was last told: while it is empty everything is set from a reset, and afterwards
 * only the differences are sent.
 */
#include "console/present/terminal/colours.h"

#include "console/present/terminal/escapes.h"
#include "console/screen/palette.h"

namespace console::term {
namespace {

// One colour's SGR parameters: "38;2;r;g;b" or an ANSI number (30..37, 90..97; 40.. for
// backgrounds).
void append_colour_code(std::string& out, int pc_colour, bool background, ColourDepth depth) {
    if (depth == ColourDepth::Direct) {
        // The mask keeps the index within 16 colours.
        const Rgb& rgb = kPalette[pc_colour & 15];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
        return;
    }
    int ansi = ansi_colour(pc_colour);
    int base = background ? 40 : 30;
    // Bright colours sit 60 above the plain ones: ANSI 12 as foreground is 30 + 60 + 12 - 8 = 94,
    // ANSI 4 as background 44.
    out += std::to_string(ansi < 8 ? base + ansi : base + 60 + ansi - 8);
}

}  // namespace

void append_colours(std::string& out, int foreground, int background, bool blink,
                    ColourDepth depth) {
    out += escapes::kCsi;
    // The leading 0 resets everything, so the result doesn't depend on earlier settings, and
    // blinking needs mention only when on.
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
    // Puts a semicolon before each parameter but the first, whichever that turns out to be.
    auto separate = [&] {
        if (!first)
            out += ';';
        first = false;
    };
    if (from.blink() != to.blink()) {
        separate();
        // No reset is sent here, so blinking has to be ended explicitly by 25.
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
