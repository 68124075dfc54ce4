// A terminal for the graphics presentation's tests: it takes the bytes written to it and keeps
// what a terminal would show: cells with their characters and colours, and the pictures sent
// by the kitty graphics protocol, as inline images or as sixels, in pixels. What it does not
// understand, and anything that would make a real terminal scroll or answer, is noted as a problem.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/terminal_colours.h"

namespace tutor_test {

class TerminalDouble {
  public:
    TerminalDouble(int columns, int rows, int cell_width_px = 8, int cell_height_px = 16);

    void feed(std::string_view bytes);
    // The window made `columns` x `rows`: what fits stays at the top left.
    void resize(int columns, int rows);

    // How the terminal takes what it does not draw: scrolling (instead of noting a problem),
    // kitty's commands printed as text, as a terminal without the protocol may, and what a
    // sixel picture leaves of the cells it ends in filled with the terminal's own background,
    // as mlterm does (pixel kFilledByTerminal).
    bool scrolls = false;
    bool prints_kitty_commands = false;
    bool fills_cells_past_sixels = false;
    static constexpr int kFilledByTerminal = -3;
    // As tmux and GNU screen do: an APC string it does not know becomes the window's title,
    // which nothing painted later wipes.
    bool keeps_titles = false;
    // As urxvt does: a window made shorter keeps its bottom rows, the top ones going to the
    // rows scrolled off.
    bool keeps_bottom_rows = false;
    const std::string& title() const { return title_; }

    // The text of a row (0-based), every cell; the cursor; whether the alternate screen is in
    // use.
    std::string row_text(int row) const;
    int cursor_column() const { return column_; }
    int cursor_row() const { return row_; }
    bool on_alternate_screen() const { return alternate_; }
    // The rows scrolled off the top of the normal screen, a line each.
    const std::string& scrolled_off() const { return scrolled_off_; }
    // The column of the first cell from which `text` reads along row `row`; -1 if none.
    int column_of(int row, std::string_view text) const;

    // A cell: its character, and its colours as PC colour numbers (Pen).
    struct Cell : Pen {
        std::string text = " ";  // UTF-8
    };
    const Cell& cell(int column, int row) const;  // 0-based

    struct KittyImage {
        int id = 0, column = 0, row = 0, z = 0;
        int scaled_columns = 0, scaled_rows = 0;  // 0: shown at its own size
        IndexedImage image;
    };
    // The pictures shown, in the order they were placed.
    const std::vector<KittyImage>& kitty_images() const { return images_; }
    // The colour of a pixel of the glass as the pictures (kitty at their own size, sixels,
    // inline images) made it; -1 where none painted.
    int pixel(int x, int y) const;
    // The picture the kitty images make together, in the pixels of the one at the top-left
    // corner beneath the others, however the terminal scales them: its colours row by row, -1
    // where none is. An image laid over it at another scale is noted as a problem.
    struct KittyPicture {
        int width = 0, height = 0;
        std::vector<int> pixels;
        int at(int x, int y) const {
            return x < width && y < height ? pixels[static_cast<std::size_t>(y * width + x)] : -1;
        }
    };
    KittyPicture kitty_picture();

    // Cells written to since the last call, as (column, row).
    std::vector<std::pair<int, int>> take_written();
    int sixel_pictures = 0;
    int kitty_pictures = 0;
    int inline_images = 0;
    std::vector<std::string> problems;

    using KittyKeys = std::map<std::string, std::string>;

  private:
    // The kitty images, the lowest first.
    std::vector<const KittyImage*> images_by_depth() const;
    // An escape sequence whole, from its ESC to its end; a control byte.
    void escape(std::string_view sequence);
    void control(unsigned char byte);
    void csi(std::string_view body, char final);
    void sgr(std::string_view parameters);
    void apc(std::string_view body);
    void kitty_command(KittyKeys first);
    void dcs(std::string_view body);
    void osc(std::string_view body);
    void paint_cell_picture(const IndexedImage& image);
    void put(std::string_view character);
    void line_feed();

    int columns_, rows_, cell_width_, cell_height_;
    int column_ = 0, row_ = 0;
    bool wrap_pending_ = false;
    Pen pen_;
    std::vector<Cell> cells_;
    std::vector<Cell> saved_cells_;  // the normal screen, while the alternate one is shown
    bool alternate_ = false;
    std::string scrolled_off_;
    int saved_column_ = 0, saved_row_ = 0;
    std::vector<int> pixels_;  // what sixels and inline images painted
    std::vector<KittyImage> images_;
    std::string kitty_keys_, kitty_payload_;
    bool kitty_receiving_ = false;
    std::vector<std::pair<int, int>> written_;
    std::string title_;
};

// How much of `bytes` a terminal can take now: up to the first escape sequence or character
// cut short at their end, for feeding a terminal double what a program has written so far.
std::size_t complete_length(std::string_view bytes);

class PlayedTerminal;
// What the played terminal shows now: everything the program wrote, fed into `glass` (a model
// of the size the window had at first) with the window's changes of size where they came.
void replay(const PlayedTerminal& terminal, TerminalDouble& glass);

// A terminal cell as shown, for checking a braille rendering.
struct ShownCell {
    std::string text;  // UTF-8
    int foreground = -1, background = -1;
};

// What is wrong with the cells (80 x 30, from `first_row` down, 0-based) as a braille
// rendering of the picture, each dot standing for 4 x 4 pixels: a dot lit over no ink (a
// pixel not the cell's background), ink with no lit dot at or next to its own, a dot in a
// colour that no ink of its cell has, a cell that is neither braille nor blank. "" when
// nothing is.
std::string braille_problems(const std::function<ShownCell(int column, int row)>& cell,
                             const Picture& picture, int first_row);

}  // namespace tutor_test
