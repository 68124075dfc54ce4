// What the terminal shows and what it can do, kept in the run's shared memory beside the
// screen: the next program of the run writes only what differs from what is really on the
// glass, and never asks the terminal again what the first program found out.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen/screen.h"

namespace console {

// What the terminal can do, found out once by the first program of a run.
enum class PixelProtocol : std::uint8_t { None, Kitty, Sixel };
// How colours are told to the terminal, poorest first: as the 16 ANSI colours, which take
// whatever the terminal's theme makes of them; as the entries of the 256-colour palette
// nearest the PC's colours, which no theme changes; or as the 24-bit colours themselves.
enum class ColourDepth : std::uint8_t { Ansi16, Palette256, Direct };
struct TerminalAbilities {
    bool probed = false;
    ColourDepth colours = ColourDepth::Ansi16;
    PixelProtocol pixels = PixelProtocol::None;
    std::uint16_t cell_width_px = 0;  // 0 when the terminal did not say
    std::uint16_t cell_height_px = 0;
};

// The frame in terminal cells of the cell rendering: 80 x 30 cells of 8 x 16 pixels.
inline constexpr int kFrameCellColumns = kFrameWidth / kCellWidth;  // 80
inline constexpr int kFrameCellRows = kFrameHeight / kCellHeight;   // 30

// A terminal cell that drawn lettering takes in the cell rendering: one of its characters or
// a blank, in its colour. `ch` 0: no lettering takes the cell.
struct LetteringCell {
    std::uint8_t ch = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const LetteringCell&, const LetteringCell&) = default;
};
using LetteringGrid = std::array<std::array<LetteringCell, kFrameCellColumns>, kFrameCellRows>;

// What is on the glass of the terminal right now. `valid` is false until some program has
// painted the terminal.
struct Glass {
    bool valid = false;
    bool alternate_screen = false;  // the run's first program switched to it
    bool graphics_shown = false;
    // The screen row on the terminal's first row: 1 when a terminal of 24 rows shows the
    // text screen's rows 2..25.
    std::uint8_t first_row = 0;
    // The run asked the terminal to grow (it does so once), and the size it had before, to
    // be given back at the end.
    bool size_asked = false;
    std::uint16_t columns_before = 0, rows_before = 0;
    CellGrid cells{};
    std::uint8_t cursor_x = 0, cursor_y = 0;
    bool cursor_visible = true;
    // The picture last sent while graphics was shown. Left without an initializer, like the
    // screen's frame, so that a text-only program never touches its pages.
    Frame frame;
    LetteringGrid lettering{};  // the cells lettering took in the cell rendering last sent
};

}  // namespace console
