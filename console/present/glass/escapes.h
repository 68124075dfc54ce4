// The escape sequences the terminal presenter sends, each named once. They are those of
// xterm, which every terminal a learner is likely to have understands; the picture protocols
// (kitty graphics, inline images, sixel) are sent only to terminals that said they have them.
#pragma once

#include <string>
#include <string_view>

namespace console::escapes {

inline constexpr std::string_view kPlainColours = "\x1b[0m";  // SGR 0
inline constexpr std::string_view kShowCursor = "\x1b[?25h";  // DECTCEM
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kCursorHome = "\x1b[H";    // CUP to row 1, column 1
inline constexpr std::string_view kClearScreen = "\x1b[2J";  // ED 2, in the current colours
// The alternate screen; the cursor is saved on the way in and restored on the way out.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
// CAN: cuts off any sequence a program was ended in the middle of.
inline constexpr std::string_view kCancelSequence = "\x18";
// Control sequence introducer and string terminator.
inline constexpr std::string_view kCsi = "\x1b[";
inline constexpr std::string_view kStringTerminator = "\x1b\\";  // ST

// Kitty graphics commands are APC strings: "ESC _ G keys ; payload ST". Every command of
// ours says q=2, so that the terminal answers nothing (an answer would arrive as keys).
inline constexpr std::string_view kKittyCommand = "\x1b_G";
// Deletes every picture and frees its data.
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// Sixel pictures are DCS strings: "ESC P 0;1;0 q" (pixels of 1:1, background 1: pixels not
// painted keep what is under them), then the picture, then ST.
inline constexpr std::string_view kSixelStart = "\x1bP0;1;0q";

// iTerm2's inline images are OSC strings: "ESC ] 1337 ; File = inline=1 ; size = N : data"
// where data is the file's N bytes (a PNG picture) in base64, put at the cursor's cell. BEL
// ends the string: every terminal that takes them accepts it, and it is a byte shorter than ST.
inline constexpr std::string_view kInlineImageStart = "\x1b]1337;File=inline=1;size=";
inline constexpr std::string_view kInlineImageEnd = "\x07";

// The queries to the terminal, and the replies they expect, are named in queries.h.

// CUP: the cursor to a 1-based row and column.
void append_move(std::string& out, int row, int column);
// CUF: the cursor `columns` forward on its row.
void append_forward(std::string& out, int columns);
// XTWINOPS 8: asks the terminal to make its window `rows` x `columns` cells. Terminals that
// do not resize on request leave it as it is.
void append_window_size(std::string& out, int rows, int columns);

}  // namespace console::escapes
