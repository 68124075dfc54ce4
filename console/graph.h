// The graphics canvas of the running program, in the calls the programs are written in: the
// 640 x 480, 16-colour screen with stroked lettering.
//
// While graphics is on, console text keeps being drawn into pixel rows 0..399 (80 x 25 cells
// of 8 x 16 pixels), and clearing the console clears that band, drawn text included.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace console {

// A program's texts for the error codes the canvas has none for (those past -14), and how
// it writes a code it has no text for either: "Graphics error (" code ")".
struct OwnErrorTexts {
    struct Text {
        std::int16_t code;
        std::string_view text;
    };
    std::span<const Text> texts;
    bool code_as_unsigned = false;  // as an unsigned 16-bit number, else signed
};

}  // namespace console

namespace console::graph {

// Driver 0 detects the display and picks its best mode (640 x 480, 16 colours), written back
// into `mode`; driver 9 (VGA) with mode 2 asks for that mode itself. On success the screen is
// in graphics mode and black; graphresult tells. Fails with -2 when the display cannot show
// graphics or TUTOR_GRAPHICS=off is set.
void initgraph(std::int16_t* driver, std::int16_t* mode, std::string_view path);
std::int16_t graphresult();  // of the last operation; 0 is success
// The English text for a code: the canvas's own for 0..-14, the program's `own` past them.
std::string grapherrormsg(std::int16_t code, const OwnErrorTexts& own);
void setcolor(int colour);
// Font 0 (bitmap), 1 (triplex) or 3 (sans-serif); size 1..10 (others are taken to the
// nearest); text runs horizontally whatever the direction. A font that cannot be had leaves
// the style as it was (graphresult then says -14).
void settextstyle(int font, int direction, int size);
// Draws code page 866 text with its top-left corner at (x, y), clipped at the edges.
void outtextxy(int x, int y, std::string_view text);
// Back to the text mode in force before initgraph; after a failed initgraph, nothing.
void closegraph();

}  // namespace console::graph
