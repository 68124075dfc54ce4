#include "console/present/pictures/cell_rendering.h"

#include <algorithm>
#include <array>

#include "console/present/pictures/braille.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/terminal/colours.h"
#include "console/present/terminal/escapes.h"
#include "console/screen/cp866.h"

namespace console::pictures {
namespace {

bool blank(std::uint8_t ch) {
    return ch == ' ' || ch == 0x00 || ch == 0xFF;
}

// The colours the terminal writes with, as far as this output has set them.
class Colours {
  public:
    explicit Colours(ColourDepth depth) : depth_(depth) {}
    void use(std::string& out, int foreground, int background, bool blink) {
        if (known_ && foreground == foreground_ && background == background_ && blink == blink_) {
            return;
        }
        term::append_colours(out, foreground, background, blink, depth_);
        known_ = true;
        foreground_ = foreground;
        background_ = background;
        blink_ = blink;
    }
    // A blank needs only the background right.
    void use_for_blank(std::string& out, int background) {
        if (known_ && background == background_ && !blink_)
            return;
        use(out, known_ ? foreground_ : 7, background, false);
    }

    bool used() const { return known_; }

  private:
    ColourDepth depth_;
    bool known_ = false;
    int foreground_ = 0, background_ = 0;
    bool blink_ = false;
};

// Drawn lettering reads badly in dots of 4 x 4 pixels (a digit of the tools is three dots by
// five), so the cell rendering shows what the canvas drew as the characters themselves, for
// as long as the strokes stand.

// A mark stands while its box holds at least half the pixels it lit in its colour: the same
// text drawn over it in black, a cleared console band or other drawing over it makes it fall.
bool standing(const Frame& frame, const LetteringMark& mark) {
    std::uint64_t kept = 0;
    for (int y = mark.top; y <= mark.bottom; ++y)
        kept += static_cast<std::uint64_t>(
            std::count(&frame[y][mark.left], &frame[y][mark.right] + 1, mark.colour));
    return 2 * kept >= mark.lit;
}

// The cells the standing marks take, each over the marks drawn before it: its characters on
// the row of its box's middle (a single one in the column of the middle, so that digits keep
// their order; a longer text from the column where it starts, one a cell), and blanks in
// the rest of its box, where the dots of its strokes would only blur the characters.
LetteringGrid lettering_cells(const Screen& screen) {
    LetteringGrid grid{};
    const LetteringMarks& all = screen.lettering;
    for (std::size_t i = 0; i < LetteringMarks::kCount; ++i) {
        const LetteringMark& mark = all.marks[(all.next + i) % LetteringMarks::kCount];
        if (mark.length == 0 || !standing(screen.frame, mark))
            continue;
        for (int row = mark.top / kCellHeight; row <= mark.bottom / kCellHeight; ++row)
            for (int column = mark.left / kCellWidth; column <= mark.right / kCellWidth; ++column)
                grid[row][column] = LetteringCell{' ', mark.colour};
        int row = (mark.top + mark.bottom) / 2 / kCellHeight;
        int column = mark.length == 1 ? (mark.left + mark.right) / 2 / kCellWidth
                                      : std::max(mark.x, 0) / kCellWidth;
        for (int k = 0; k < mark.length && column + k < kFrameCellColumns; ++k) {
            std::uint8_t ch = mark.text[static_cast<std::size_t>(k)];
            grid[row][column + k] = LetteringCell{blank(ch) ? std::uint8_t{' '} : ch, mark.colour};
        }
    }
    return grid;
}

// What lettering is shown on: the cell's background, or, where the lettering's own colour
// fills most of the cell, the most common of the others.
int background_under(const Frame& frame, Backgrounds& backgrounds, int column, int row,
                     int colour) {
    int background = backgrounds.of(column, row);
    if (background != colour)
        return background;
    std::array<int, 16> count{};
    for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y)
        for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x)
            ++count[frame[y][x] & 0x0F];
    count[static_cast<std::size_t>(colour)] = 0;
    int best = colour;
    for (int c = 0; c < 16; ++c)
        if (count[c] > 0 && (best == colour || count[c] > count[best]))
            best = c;
    return best;
}

}  // namespace

void append_cells(std::string& out, const Screen& screen, Glass& glass,
                  const TerminalAbilities& abilities, bool full) {
    Colours colours(abilities.colours);
    Backgrounds backgrounds(screen.frame);
    LetteringGrid lettering = lettering_cells(screen);
    for (int row = 0; row < kFrameCellRows; ++row) {
        bool console_row = row < kRows;
        if (!full &&
            same_pixels(screen.frame, glass.frame,
                        {0, row * kCellHeight, kFrameWidth, kCellHeight}) &&
            (!console_row || screen.cells[row] == glass.cells[row]) &&
            lettering[row] == glass.lettering[row]) {
            continue;  // nothing changed in this row
        }
        int cursor = -1;  // the column the terminal's cursor is in, when known
        for (int column = 0; column < kFrameCellColumns; ++column) {
            Rect block{column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight};
            LetteringCell taken = lettering[row][column];
            bool changed = full || !same_pixels(screen.frame, glass.frame, block) ||
                           (console_row && screen.cells[row][column] != glass.cells[row][column]) ||
                           taken != glass.lettering[row][column];
            if (!changed)
                continue;
            if (cursor != column)
                escapes::append_move(out, row + 1, column + 1);
            const Cell* text = console_row ? &screen.cells[row][column] : nullptr;
            if (text != nullptr && !blank(text->ch)) {
                // Console text is shown as the characters themselves, over any lettering: on
                // the real screen too it is written over the drawing.
                colours.use(out, text->attr.foreground(), text->attr.background(),
                            text->attr.blink());
                append_utf8(out, kCp866ToUnicode[text->ch]);
            } else if (taken.ch != 0) {
                int background =
                    background_under(screen.frame, backgrounds, column, row, taken.colour);
                if (taken.ch == ' ') {
                    colours.use_for_blank(out, background);
                    out += ' ';
                } else {
                    colours.use(out, taken.colour, background, false);
                    append_utf8(out, kCp866ToUnicode[taken.ch]);
                }
            } else {
                BrailleCell cell = braille_of(screen.frame, backgrounds, column, row);
                if (cell.dots == 0) {
                    colours.use_for_blank(out, cell.background);
                    out += ' ';
                } else {
                    colours.use(out, cell.foreground, cell.background, false);
                    append_utf8(out, kBrailleBlank + cell.dots);
                }
            }
            cursor = column + 1;
        }
    }
    if (colours.used())
        out += escapes::kPlainColours;  // the presenter's own text starts from plain colours
    glass.cells = screen.cells;
    glass.lettering = lettering;
}

}  // namespace console::pictures
