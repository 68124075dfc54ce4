// The screen shared by every program of a run.
//
// Like the video memory of the machine the package was made for, one screen serves the
// shell and every program it starts: a started program writes into the same cells, and the
// shell draws its menu over what that program left. The screen lives in an anonymous
// shared-memory segment whose descriptor is inherited by started programs; a program started
// on its own makes its own. Only one program runs at a time (the starter waits), so nothing
// here is locked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kFrameWidth = 640;
inline constexpr int kFrameHeight = 480;
inline constexpr int kCellWidth = 8;    // console text drawn on the graphics screen
inline constexpr int kCellHeight = 16;  // covers the band of pixel rows 0..399
inline constexpr int kFrameCellRows = kFrameHeight / kCellHeight;  // 30: the frame in such cells

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
inline constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

struct Cell {
    std::uint8_t ch = ' ';  // code page 866
    std::uint8_t attr = kNormalAttribute;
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
    std::array<std::uint8_t, kMaxText> text{};  // code page 866: the characters on the screen
};

// The marks of the lettering drawn since the graphics screen was last started or left, the
// oldest taken again first when all are in use.
struct LetteringMarks {
    static constexpr std::size_t kCount = 256;
    std::array<LetteringMark, kCount> marks{};
    std::uint16_t next = 0;  // the mark taken next: the oldest once all are in use
};

// A terminal cell that drawn lettering takes in the cell rendering: one of its characters or
// a blank, in its colour. `ch` 0: no lettering takes the cell.
struct LetteringCell {
    std::uint8_t ch = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const LetteringCell&, const LetteringCell&) = default;
};
using LetteringGrid = std::array<std::array<LetteringCell, kColumns>, kFrameCellRows>;

// What the terminal can do, found out once by the first program of a run.
enum class PixelProtocol : std::uint8_t { None, Kitty, Sixel };
struct TerminalAbilities {
    bool probed = false;
    bool truecolor = false;
    PixelProtocol pixels = PixelProtocol::None;
    std::uint16_t cell_width_px = 0;  // 0 when the terminal did not say
    std::uint16_t cell_height_px = 0;
};

// What is on the glass of the terminal right now, kept so that the next program of the run
// writes only what differs. `valid` is false until some program has painted the terminal.
struct Glass {
    bool valid = false;
    bool alternate_screen = false;  // the run's first program switched to it
    bool graphics_shown = false;
    CellGrid cells{};
    std::uint8_t cursor_x = 0, cursor_y = 0;
    bool cursor_visible = true;
    // The picture last sent while graphics was shown. Left without an initializer, like the
    // frame below: shared memory starts out zero, and pages of the pictures that a text-only
    // program never touches then cost it no memory.
    Frame frame;
    LetteringGrid lettering{};  // the cells lettering took in the cell rendering last sent
};

struct Screen {
    static constexpr std::uint32_t kMagic = 0x53594E54;  // "TNYS"
    static constexpr std::uint32_t kVersion = 2;
    std::uint32_t magic = kMagic;
    std::uint32_t version = kVersion;
    std::uint32_t size = sizeof(Screen);

    CellGrid cells{};
    std::uint8_t cursor_x = 0, cursor_y = 0;  // 0-based, absolute
    bool cursor_visible = true;
    VideoMode mode = VideoMode::Text;
    Frame frame;  // zero until drawn on (see Glass::frame)
    LetteringMarks lettering{};

    std::uint32_t snapshot_count = 0;  // numbers the snapshots of a run across programs
    TerminalAbilities terminal{};
    Glass glass{};
};

// The screen of this run: inherited from the starting program when there is one, otherwise
// created here and handed down to every program this one starts. Never fails: when shared
// memory cannot be had, the screen is private to this program.
Screen& shared_screen();

}  // namespace console
