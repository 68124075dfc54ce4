// The escape sequences the terminal presenter sends, each named once. They are those of
// xterm, which every terminal a learner is likely to have understands; the picture protocols
// (kitty graphics, sixel) are sent only to terminals that said they have them.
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

// The start-up queries, in the order their answers come:
// - the colour a 24-bit colour became: the foreground is set to the 24-bit colour 1, 2, 3 and
//   the setting asked for (DECRQSS for SGR, answered "ESC P 1 $ r ... m ST", see
//   kSettingAnswer), then the colours are plain again;
// - kitty graphics (answered "ESC _ G i=31;OK ST" by a terminal that has it);
// - the cell size in pixels (XTWINOPS 16, answered "CSI 6 ; height ; width t");
// - the primary device attributes (DA1, "CSI ? ... c", attribute 4 for sixel), which every
//   terminal answers, so it comes last.
// A terminal that does not know one may show some of it as text: they are sent where the
// next paint clears.
inline constexpr std::string_view kProbeQueries =
    "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[c";
inline constexpr std::string_view kSettingAnswer = "\x1bP1$r";
// The cell size query alone (XTWINOPS 16), asked again when the window changes: a font made
// larger or smaller changes the cells' pixels, and not every terminal tells the pty so.
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";

// CUP: the cursor to a 1-based row and column.
void append_move(std::string& out, int row, int column);
// CUF: the cursor `columns` forward on its row.
void append_forward(std::string& out, int columns);
// XTWINOPS 8: asks the terminal to make its window `rows` x `columns` cells. Terminals that
// do not resize on request leave it as it is.
void append_window_size(std::string& out, int rows, int columns);

}  // namespace console::escapes
