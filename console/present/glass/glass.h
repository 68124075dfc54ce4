// What the terminal shows and what it can do, kept in the run's shared memory beside the
// screen: the next program of the run writes only what differs from what is really on the
// glass, and never asks the terminal again what the first program found out (but the size
// of its cells, which a resize may change).
#pragma once

#include <array>
#include <cstdint>

#include "console/screen/screen.h"

namespace console {

// What the terminal can do, found out by the first program of a run. The cell size is
// learnt again whenever the window changes: a font made larger or smaller changes it.
//
// The picture protocols: kitty graphics, sixel, and iTerm2's inline images (PNG pictures by
// "OSC 1337 ; File = ..."), which iTerm2, WezTerm and tutor-web's page take.
enum class PixelProtocol : std::uint8_t { None, Kitty, Sixel, InlineImage };
// A set of picture protocols, a bit for each (protocol_bit).
using PixelProtocols = std::uint8_t;
constexpr PixelProtocols protocol_bit(PixelProtocol protocol) {
    return static_cast<PixelProtocols>(1u << static_cast<unsigned>(protocol));
}
// The protocols pictures are drawn in, the best first: an inline image is a PNG, in the PC's
// exact colours, where sixel's colours are percentages (#AAAAAA comes out #ABABAB).
inline constexpr PixelProtocol kDrawnProtocols[] = {
    PixelProtocol::Kitty, PixelProtocol::InlineImage, PixelProtocol::Sixel};

// How colours are told to the terminal, poorest first: as the 16 ANSI colours, which take
// whatever the terminal's theme makes of them; as the entries of the 256-colour palette
// nearest the PC's colours, which no theme changes; or as the 24-bit colours themselves.
enum class ColourDepth : std::uint8_t { Ansi16, Palette256, Direct };

// Which terminal it is, as it says in its answer to the version query or in the environment
// it gives its programs. tmux and GNU screen keep what they do not know as a title.
enum class TerminalKind : std::uint8_t {
    Unknown,
    XTerm,
    Kitty,
    Tmux,
    Screen,
    WezTerm,
    ITerm2,
    TutorWeb,
    Other,  // it said a name not in this list
};

// A cell size in pixels that a terminal may really have: from the smallest legible font to a
// large one on a screen of many pixels.
inline constexpr int kLeastCellWidth = 2, kLargestCellWidth = 160;
inline constexpr int kLeastCellHeight = 4, kLargestCellHeight = 320;
constexpr bool sound_cell_size(int width_px, int height_px) {
    return width_px >= kLeastCellWidth && width_px <= kLargestCellWidth &&
           height_px >= kLeastCellHeight && height_px <= kLargestCellHeight;
}

struct TerminalAbilities {
    bool probed = false;
    ColourDepth colours = ColourDepth::Ansi16;
    // The protocol pictures are sent by: the best of the drawn ones that the terminal offers.
    PixelProtocol pixels = PixelProtocol::None;
    PixelProtocols offered = 0;
    TerminalKind kind = TerminalKind::Unknown;
    std::uint16_t cell_width_px = 0;  // 0 when the terminal did not say, or no longer does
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

// How the graphics screen is shown on a terminal of a given size.
//
// As a picture (kitty graphics, an inline image or sixel), from the top-left corner: the 640 x 480
// frame fills the pixels of 80 x 30 cells, or of the window where it is smaller, keeping its shape.
// It is scaled here to `width_px` x `height_px`, every stroke kept, and shown at that size; only a
// kitty picture made larger (or for cells of unknown size) kitty scales itself, to the
// `columns` x `rows` cells of its placement. Where it would come out smaller than 400 x 300
// pixels, the graphics screen is shown in cells instead: 80 columns and 24 to 30 rows (`rows`).
enum class GraphicsShape : std::uint8_t { Cells, Picture };
struct GraphicsLayout {
    GraphicsShape shape = GraphicsShape::Cells;
    bool scaled_by_terminal = false;  // kitty enlarges it to the placement's columns and rows
    bool cells_known =
        false;  // the terminal's cell size in pixels: pictures can be updated in part
    std::uint16_t cell_width_px = 8, cell_height_px = 16;
    std::uint16_t width_px = 640, height_px = 480;  // the picture as the terminal shows it
    std::uint8_t columns = 80, rows = 30;           // the cells it takes
    friend bool operator==(const GraphicsLayout&, const GraphicsLayout&) = default;
};

// The cell rendering: the frame's cell row each terminal row shows, -1 for none.
using RowsShown = std::array<std::int16_t, kFrameCellRows>;

// What is on the glass of the terminal right now. `valid` is false until some program has
// painted the terminal.
struct Glass {
    bool valid = false;
    bool alternate_screen = false;  // the run's first program switched to it
    bool graphics_shown = false;
    // The screen row on the terminal's first row: 1 when a terminal of 24 rows shows the
    // text screen's rows 2..25.
    std::uint8_t first_row = 0;
    // The window's size before the run first asked it to grow (0 x 0: never asked), the
    // largest size asked for, and the size it grew to at the run's request (0 x 0: it did not
    // grow). Only a window that grew is given its size back, and only while it keeps it.
    std::uint16_t columns_before = 0, rows_before = 0;
    std::uint16_t columns_asked = 0, rows_asked = 0;
    std::uint16_t columns_grown = 0, rows_grown = 0;
    CellGrid cells{};
    std::uint8_t cursor_x = 0, cursor_y = 0;
    bool cursor_visible = true;
    // The picture last sent while graphics was shown. Left without an initializer, like the
    // screen's frame, so that a text-only program never touches its pages.
    Frame frame;
    GraphicsLayout layout{};    // how the graphics screen was last shown
    LetteringGrid lettering{};  // the cells lettering took in the cell rendering last sent
    RowsShown row_shown{};      // the cell rendering's rows last sent
    // Kitty: the pictures laid over the whole one since it was sent.
    std::uint16_t kitty_overlays = 0;
};

}  // namespace console
