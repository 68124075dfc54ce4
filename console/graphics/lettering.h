// Lettering on the graphics screen: text drawn into the frame in the canvas's fonts.
//
// Font 0 is the 8 x 16 cell font of console text, each of its pixels drawn as a size x size
// block. Fonts 1 (triplex) and 3 (sans-serif) are stroked: their glyphs are scaled so that at
// size 4 a digit fits the 20-pixel pitch of the tools and a line of text about 26 pixels of
// height, and their strokes are drawn one pixel wide. The text's top-left corner is at (x, y):
// for the stroked fonts that is the top of the tallest letters at y and the left edge of the
// first glyph's advance at x. Whatever falls outside the frame is clipped.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen/screen.h"

namespace console {

enum class FontKind : std::uint8_t { Bitmap = 0, Triplex = 1, SansSerif = 3 };

struct Lettering {
    FontKind font = FontKind::Bitmap;
    int size = 1;  // 1..10
};

inline constexpr int kMinTextSize = 1;
inline constexpr int kMaxTextSize = 10;

// Whether the canvas has the font of this number.
bool font_available(int font);

// A box of pixels on the frame, both corners included.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
};

// Draws code page 866 text into the frame in one colour and gives the box of the pixels it
// lit (empty when all of it fell off the frame). A character that the font lacks is shown as
// an empty box of a capital's size.
InkBox draw_text(Frame& frame, long long x, long long y, std::uint8_t colour, Lettering style,
                 std::string_view text);

// A box of the frame that every pixel draw_text would light for the text lies in (empty when
// none would be on the frame): its bounds with a margin of the stroked fonts' ink around them.
InkBox text_reach(long long x, long long y, Lettering style, std::string_view text);

// How many pixels of the box (on the frame) are in `colour`.
std::uint64_t count_colour(const Frame& frame, const InkBox& box, std::uint8_t colour);

// The advance of the text and the height of a line in pixels.
long long text_width(Lettering style, std::string_view text);
int text_height(Lettering style);

// Where draw_text puts each character's advance: text.size() + 1 edges in pixels from the
// text's x, the first 0 and the last the text's width.
std::vector<long long> character_edges(Lettering style, std::string_view text);

}  // namespace console
