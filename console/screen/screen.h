// The screen: what every program of a run writes into and what the presenters show.
//
// Like the video memory of the machine the package was made for, one screen serves the
// shell and every program it starts: a started program writes into the same cells, and the
// shell draws its menu over what that program left. The runtime keeps it in memory shared
// with the programs it starts (see console/run_memory.h); only one program runs at a time
// (the starter waits), so nothing here is locked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/screen/attribute.h"

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;
inline constexpr int kCellWidth = 8;    // console text drawn on the graphics screen
inline constexpr int kCellHeight = 16;  // covers the band of pixel rows 0..399

struct Cell {
    std::uint8_t ch = ' ';  // code page 866
    Attribute attr = kNormalAttribute;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class VideoMode : std::uint8_t {
    Text = 3,       // 80 x 25 colour text
    Graphics = 18,  // 640 x 480, 16 colours
};

using CellGrid = std::array<std::array<Cell, kColumns>, kRows>;
using Frame = std::array<std::array<std::uint8_t, kFrameWidth>, kFrameHeight>;  // palette index

// Text drawn on the graphics screen, remembered so that a rendering in character cells can
// show the characters themselves instead of their strokes, for as long as the strokes stand.
struct LetteringMark {
    static constexpr std::size_t kMaxText = kColumns;  // no more fit across the terminal
    std::uint8_t length = 0;                           // 0: the mark is unused
    std::uint8_t colour = 0;
    std::int16_t left = 0, top = 0, right = -1, bottom = -1;  // its box on the frame, inclusive
    // The top-left corner the text was drawn at, moved past any characters left off.
    std::int32_t x = 0, y = 0;
    std::uint32_t lit = 0;  // pixels of its colour in its box right after it was drawn
    // Code page 866: the characters on the screen, `length` of them. Left without an
    // initializer, so that setting up a screen does not write 20 KB of unused text.
    std::array<std::uint8_t, kMaxText> text;
};

// The marks of the lettering drawn since the graphics screen was last started or left, the
// oldest taken again first when all are in use.
struct LetteringMarks {
    static constexpr std::size_t kCount = 256;
    std::array<LetteringMark, kCount> marks;
    std::uint16_t next = 0;  // the mark taken next: the oldest once all are in use

    // No lettering: every mark unused. Cheaper than a fresh LetteringMarks{}, which writes
    // all of the marks' text.
    void clear() {
        for (LetteringMark& mark : marks)
            mark.length = 0;
        next = 0;
    }
};

struct Screen {
    CellGrid cells{};
    std::uint8_t cursor_x = 0, cursor_y = 0;  // 0-based, absolute
    bool cursor_visible = true;
    VideoMode mode = VideoMode::Text;
    // Every pixel of the frame known to be black: set where the frame is made black (fresh
    // memory, a graphics screen opened), cleared by every drawing on it. Not known is always
    // safe, and is what a Screen starts as.
    bool frame_black = false;
    // Left without an initializer: shared memory starts out zero, and the pages of a picture
    // that a text-only program never touches then cost it no memory.
    Frame frame;
    LetteringMarks lettering;
};

}  // namespace console
