// Screens of the graphics presentation's tests, and what a terminal double shows of them: the
// decimal-to-base layout drawn straight into a frame or through this program's own console
// (as the tools draw it), the presenter's bytes for a terminal of a given kind and size, and
// the rows and cells the double then shows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/graphics/lettering.h"
#include "console/present/pictures/pictures.h"
#include "console/screen/screen.h"
#include "tests/console/graphics_terminal.h"
#include "tests/support/terminal_abilities.h"

namespace graphics_test {

using console::Glass;
using console::GraphicsLayout;
using console::PixelProtocol;
using console::Screen;
using console::TerminalAbilities;
using tutor_test::TerminalDouble;

inline constexpr console::Lettering kTriplex{console::FontKind::Triplex, 4};

// A screen and what a terminal that has been shown it shows, as the presenter keeps them.
struct ShownScreen : Screen {
    Glass glass{};
};

using tutor_test::abilities_of;

// The screen as the headless run of the program leaves it after the keys: its cells and its
// frame, from its last snapshot.
std::unique_ptr<Screen> screen_after(const std::string& program, std::string_view keys);

// A terminal: what it can do and its size in cells.
struct Terminal {
    TerminalAbilities abilities;
    int columns = 80, rows = 30;
    GraphicsLayout layout() const;
    // Fresh, of this size and cell size; filling what a sixel picture leaves of its cells
    // where the cells are known.
    TerminalDouble double_of() const;
};
inline const Terminal kCells80x30{abilities_of(PixelProtocol::None, 0, 0), 80, 30};

// The presenter's bytes for the screen on the terminal: all of it, or what changed since the
// glass was last shown.
std::string show(const Screen& screen, Glass& glass, const Terminal& terminal, bool full);
inline std::string show(ShownScreen& screen, const Terminal& terminal, bool full) {
    return show(screen, screen.glass, terminal, full);
}

// The decimal-to-base screen drawn straight into the frame: console text in rows 1 and 2,
// then the drawn lines (no lettering marks: the cell rendering shows their strokes as dots).
std::unique_ptr<ShownScreen> layout_screen();
// One more integer digit, third from the right, in its 20 x 30 pixel place.
inline constexpr int kNewDigitX = 580, kNewDigitY = 190;
void draw_new_digit(Screen& screen);

// The frame as a picture.
tutor_test::Picture picture_of(const Screen& screen);

// This test program's own console, shown by no device: the canvas draws through it as the
// tools do, marks included.
Screen& live_screen();
Glass& live_glass();
void start_graphics();
void letter(int x, int y, int colour, int font, std::string_view text);
inline constexpr std::string_view kSplitLine =
    "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000";
inline constexpr std::string_view kLastStep =
    "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000";
// dechex at the end of a pass over 255.5, drawn as the tool draws it, with the limit message
// at its place too.
void draw_dechex_screen();
// The cell rendering of the screen as it is now, shown whole on a fresh terminal.
std::unique_ptr<TerminalDouble> shown_whole(const Screen& screen, const Terminal& terminal);

// Row `row` (0-based) of the double as text; a row of ASCII text from a column, blank to the
// 80th; cells showing braille dots, as "column,row "; and what differs between two doubles,
// cell by cell (text and colours).
std::string row_of(const TerminalDouble& glass, int row);
std::string padded(std::string_view text, std::size_t column = 0);
bool is_braille(const std::string& text);
std::string braille_cells(const TerminalDouble& glass, int rows = 30);
std::string differences(const TerminalDouble& a, const TerminalDouble& b, int rows = 30);

}  // namespace graphics_test
