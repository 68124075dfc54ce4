#include "console/present/pictures/cell_rendering.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/graphics/lettering.h"
#include "console/present/glass/colours.h"
#include "console/present/glass/escapes.h"
#include "console/present/pictures/braille.h"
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
    std::uint64_t kept =
        count_colour(frame, InkBox{mark.left, mark.top, mark.right, mark.bottom}, mark.colour);
    return 2 * kept >= mark.lit;
}

// A standing mark and where its characters go.
struct Placed {
    const LetteringMark* mark = nullptr;
    int row = 0, column = 0;
};

// Single characters drawn side by side on a row (the digits of a number, drawn one at a time a
// pitch apart, the pitch being wider than a cell) are shown in adjacent cells, so that they
// read as one number: the first drawn keeps its column, the others are put next to it in the
// order of their places. Characters drawn at one place share its cell.
void close_up_runs(std::vector<Placed>& placed) {
    std::vector<std::size_t> singles;  // by row, then by place, then by age
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (placed[i].mark->length == 1)
            singles.push_back(i);
    std::stable_sort(singles.begin(), singles.end(), [&](std::size_t a, std::size_t b) {
        if (placed[a].row != placed[b].row)
            return placed[a].row < placed[b].row;
        return placed[a].mark->x < placed[b].mark->x;
    });
    auto height = [&](std::size_t i) { return placed[i].mark->bottom - placed[i].mark->top + 1; };
    for (std::size_t start = 0; start < singles.size();) {
        // A run: the next place is at most a character's height along; one place: less than
        // half of that.
        std::vector<int> place_of{0};  // for each single of the run, the number of its place
        std::size_t end = start + 1;
        for (; end < singles.size(); ++end) {
            std::size_t before = singles[end - 1], here = singles[end];
            int step = placed[here].mark->x - placed[before].mark->x;
            int tallest = std::max(height(before), height(here));
            if (placed[here].row != placed[before].row || step > tallest)
                break;
            place_of.push_back(place_of.back() + (2 * step >= tallest ? 1 : 0));
        }
        std::size_t first_drawn = start;  // marks are placed oldest first
        for (std::size_t k = start + 1; k < end; ++k)
            if (singles[k] < singles[first_drawn])
                first_drawn = k;
        int anchor_column = placed[singles[first_drawn]].column;
        int anchor_place = place_of[first_drawn - start];
        for (std::size_t k = start; k < end; ++k) {
            placed[singles[k]].column = std::clamp(
                anchor_column + place_of[k - start] - anchor_place, 0, kFrameCellColumns - 1);
        }
        start = end;
    }
}

// The cells the standing marks take, each over the marks drawn before it: its characters on
// the row of its box's middle (a single one in the column of the middle, a longer text from
// the column where it starts, one a cell), and blanks in the rest of its box, where the dots
// of its strokes would only blur the characters.
LetteringGrid lettering_cells(const Screen& screen) {
    std::vector<Placed> placed;  // oldest first
    const LetteringMarks& all = screen.lettering;
    for (std::size_t i = 0; i < LetteringMarks::kCount; ++i) {
        const LetteringMark& mark = all.marks[(all.next + i) % LetteringMarks::kCount];
        if (mark.length == 0 || !standing(screen.frame, mark))
            continue;
        int row = (mark.top + mark.bottom) / 2 / kCellHeight;
        int column = mark.length == 1 ? (mark.left + mark.right) / 2 / kCellWidth
                                      : std::max(mark.x, 0) / kCellWidth;
        placed.push_back({&mark, row, column});
    }
    close_up_runs(placed);
    // The blanks first: a run's characters may stand in the box of a character beside them.
    LetteringGrid grid{};
    for (const Placed& p : placed) {
        const LetteringMark& mark = *p.mark;
        for (int row = mark.top / kCellHeight; row <= mark.bottom / kCellHeight; ++row)
            for (int column = mark.left / kCellWidth; column <= mark.right / kCellWidth; ++column)
                grid[row][column] = LetteringCell{' ', mark.colour};
    }
    for (const Placed& p : placed) {
        const LetteringMark& mark = *p.mark;
        for (int k = 0; k < mark.length && p.column + k < kFrameCellColumns; ++k) {
            std::uint8_t ch = mark.text[static_cast<std::size_t>(k)];
            grid[p.row][p.column + k] =
                LetteringCell{blank(ch) ? std::uint8_t{' '} : ch, mark.colour};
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

// Whether a frame row shows anything but blanks: console text, lettering's characters, or a
// drawing outside the lettering.
bool row_holds_something(const Screen& screen, const LetteringGrid& lettering,
                         Backgrounds& backgrounds, int row) {
    bool one_colour = backgrounds.row_colour(row) >= 0;
    for (int column = 0; column < kFrameCellColumns; ++column) {
        if (row < kRows && !blank(screen.cells[row][column].ch))
            return true;
        std::uint8_t taken = lettering[row][column].ch;
        if (taken != 0 && taken != ' ')
            return true;
        if (taken == 0 && !one_colour && !backgrounds.uniform(column, row))
            return true;
    }
    return false;
}

// Whether a frame row is blanks of one colour and nothing else, as most rows of a screen are.
bool blank_row(const Screen& screen, const LetteringGrid& lettering, Backgrounds& backgrounds,
               int row) {
    if (backgrounds.row_colour(row) < 0)
        return false;
    for (int column = 0; column < kFrameCellColumns; ++column) {
        if ((row < kRows && !blank(screen.cells[row][column].ch)) || lettering[row][column].ch != 0)
            return false;
    }
    return true;
}

RowsShown choose_rows(const Screen& screen, const LetteringGrid& lettering,
                      Backgrounds& backgrounds, int rows) {
    std::array<bool, kFrameCellRows> left_out{};
    int to_leave = std::max(0, kFrameCellRows - rows);
    for (int row = kFrameCellRows - 1; row >= 0 && to_leave > 0; --row) {
        if (!row_holds_something(screen, lettering, backgrounds, row)) {
            left_out[row] = true;
            --to_leave;
        }
    }
    for (int row = 0; row < kFrameCellRows && to_leave > 0; ++row) {
        if (!left_out[row] && row != screen.cursor_y) {
            left_out[row] = true;
            --to_leave;
        }
    }
    RowsShown shown;
    shown.fill(-1);
    int terminal_row = 0;
    for (int row = 0; row < kFrameCellRows; ++row)
        if (!left_out[row])
            shown[terminal_row++] = static_cast<std::int16_t>(row);
    return shown;
}

// What a row of the cell rendering is drawn from.
struct RowSources {
    const Screen& screen;
    const Glass& glass;
    const LetteringGrid& lettering;
    Backgrounds& backgrounds;
    Colours& colours;
};

// The cells of frame row `row` on terminal row `terminal_row` that changed (all of them where
// `whole_row`): console text as its characters, lettering as its characters, the rest in
// braille dots.
void append_row_cells(std::string& out, RowSources shown, int row, int terminal_row, bool whole_row,
                      bool pixels_changed) {
    const Screen& screen = shown.screen;
    const Glass& glass = shown.glass;
    const LetteringGrid& lettering = shown.lettering;
    Backgrounds& backgrounds = shown.backgrounds;
    Colours& colours = shown.colours;
    const bool console_row = row < kRows;
    int cursor = -1;  // the column the terminal's cursor is in, when known
    for (int column = 0; column < kFrameCellColumns; ++column) {
        Rect block{column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight};
        LetteringCell taken = lettering[row][column];
        bool cell_changed =
            whole_row || (pixels_changed && !same_pixels(screen.frame, glass.frame, block)) ||
            (console_row && screen.cells[row][column] != glass.cells[row][column]) ||
            taken != glass.lettering[row][column];
        if (!cell_changed)
            continue;
        if (cursor != column)
            escapes::append_move(out, terminal_row + 1, column + 1);
        const Cell* text = console_row ? &screen.cells[row][column] : nullptr;
        if (text != nullptr && !blank(text->ch)) {
            // Console text is shown as the characters themselves, over any lettering: on
            // the real screen too it is written over the drawing.
            colours.use(out, text->attr.foreground(), text->attr.background(), text->attr.blink());
            append_utf8(out, kCp866ToUnicode[text->ch]);
        } else if (taken.ch != 0) {
            int background = background_under(screen.frame, backgrounds, column, row, taken.colour);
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

// Frame row `row` on terminal row `terminal_row`, where something in it changed: the pixels in
// `changed`, its console text or its lettering. A terminal row that showed another frame row,
// or any row of a `full` rendering, is written whole; a blank one as spaces at once.
void append_shown_row(std::string& out, RowSources sources, int row, int terminal_row, Rect changed,
                      bool full) {
    const Screen& screen = sources.screen;
    const Glass& glass = sources.glass;
    bool whole_row = full || glass.row_shown[terminal_row] != row;
    bool console_row = row < kRows;
    bool pixels_changed = changed.top < (row + 1) * kCellHeight &&
                          changed.bottom() > row * kCellHeight && !changed.empty();
    if (!whole_row && !pixels_changed && (!console_row || screen.cells[row] == glass.cells[row]) &&
        sources.lettering[row] == glass.lettering[row]) {
        return;  // nothing changed in this row
    }
    if (whole_row && blank_row(screen, sources.lettering, sources.backgrounds, row)) {
        escapes::append_move(out, terminal_row + 1, 1);
        sources.colours.use_for_blank(out, sources.backgrounds.row_colour(row));
        out.append(kFrameCellColumns, ' ');
        return;
    }
    append_row_cells(out, sources, row, terminal_row, whole_row, pixels_changed);
}

}  // namespace

RowsShown rows_shown(const Screen& screen, int rows) {
    Backgrounds backgrounds(screen.frame);
    return choose_rows(screen, lettering_cells(screen), backgrounds, rows);
}

void append_cells(std::string& out, const Screen& screen, Glass& glass,
                  const TerminalAbilities& abilities, const GraphicsLayout& layout, Rect changed,
                  bool full) {
    Colours colours(abilities.colours);
    Backgrounds backgrounds(screen.frame);
    LetteringGrid lettering = lettering_cells(screen);
    RowsShown shown = choose_rows(screen, lettering, backgrounds, layout.rows);
    const RowSources sources{screen, glass, lettering, backgrounds, colours};
    for (int terminal_row = 0; terminal_row < layout.rows; ++terminal_row) {
        int row = shown[terminal_row];
        if (row >= 0)
            append_shown_row(out, sources, row, terminal_row, changed, full);
    }
    if (colours.used())
        out += escapes::kPlainColours;  // the presenter's own text starts from plain colours
    glass.cells = screen.cells;
    glass.lettering = lettering;
    glass.row_shown = shown;
}

}  // namespace console::pictures
