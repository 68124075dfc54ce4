#include "console/present/terminal/text_frame.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/present/glass/escapes.h"
#include "console/screen/cp866.h"

namespace console::term {
namespace {

// Each code page 866 byte as the UTF-8 text the terminal shows for it.
struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
};
const std::array<Glyph, 256>& glyphs() {
    static const std::array<Glyph, 256> kGlyphs = [] {
        std::array<Glyph, 256> result{};
        for (int c = 0; c < 256; ++c) {
            std::string utf8;
            append_utf8(utf8, kCp866ToUnicode[c]);
            for (char b : utf8)
                result[c].bytes[result[c].size++] = b;
        }
        return result;
    }();
    return kGlyphs;
}

bool shows_something(const Cell& cell) {
    bool blank = cell.ch == ' ' || cell.ch == 0x00 || cell.ch == 0xFF;
    return !blank || cell.attr.background() != 0;
}

bool row_shows_something(const std::array<Cell, kColumns>& row) {
    return std::any_of(row.begin(), row.end(), shows_something);
}

// Where the terminal's cursor is, when that is known: a place on the screen.
struct Place {
    int x = 0, y = 0;
    bool known = false;
    bool is(int column, int row) const { return known && x == column && y == row; }
};

// Cursor movement to a place on the screen whose row `first_row` is the terminal's first,
// shortest form for the case.
void append_move_to(std::string& out, Place from, int x, int y, int first_row) {
    if (from.known && from.y == y && from.x < x) {
        escapes::append_forward(out, x - from.x);
        return;
    }
    if (x == 0 && y == first_row) {
        out += escapes::kCursorHome;
        return;
    }
    escapes::append_move(out, y - first_row + 1, x + 1);
}

std::size_t move_cost(Place from, int x, int y, int first_row) {
    std::string move;
    append_move_to(move, from, x, y, first_row);
    return move.size();
}

// The cursor from `at` to (x, y). The cells between are already right: writing them again
// through can be shorter than moving over them.
void move_along(std::string& out, Place at, const std::array<Cell, kColumns>& row, int x, int y,
                const Pen& pen, int first_row) {
    const auto& glyph = glyphs();
    bool through = false;
    if (at.known && at.y == y && at.x < x && pen) {
        std::size_t bytes = 0;
        through = true;
        for (int k = at.x; k < x && through; ++k) {
            through = row[k].attr == *pen;
            bytes += glyph[row[k].ch].size;
        }
        through = through && bytes <= move_cost(at, x, y, first_row);
    }
    if (through) {
        for (int k = at.x; k < x; ++k)
            out += glyph[row[k].ch].view();
    } else {
        append_move_to(out, at, x, y, first_row);
    }
}

// The cursor where the screen has it, shown or hidden; a hidden one is left where the writing
// ended, unless that place is not known. The glass records it.
void place_cursor(std::string& out, const Screen& screen, Glass& glass, Place at, bool full,
                  int first_row, int end_row) {
    int target_x = screen.cursor_x;
    int target_y = screen.cursor_y;
    if (screen.cursor_visible) {
        if (!at.is(target_x, target_y))
            append_move_to(out, at, target_x, target_y, first_row);
        if (!glass.cursor_visible)
            out += escapes::kShowCursor;
        at = {target_x, target_y, true};
    } else {
        if (glass.cursor_visible || full)
            out += escapes::kHideCursor;
        if (!at.known) {
            // A hidden cursor on a row the terminal does not show waits at the first row.
            if (target_y < first_row || target_y >= end_row)
                target_y = first_row;
            append_move_to(out, at, target_x, target_y, first_row);
            at = {target_x, target_y, true};
        }
    }
    glass.cursor_x = static_cast<std::uint8_t>(at.x);
    glass.cursor_y = static_cast<std::uint8_t>(at.y);
    glass.cursor_visible = screen.cursor_visible;
    glass.valid = true;
}

// A frame written whole: the terminal cleared in the PC's black, whatever colours someone else
// left, so that the rows and columns of a larger window past the screen's are black too, not
// the terminal's own colour. The cursor is then at the first row's start.
Place begin_full_frame(std::string& out, Glass& glass, Pen& pen, ColourDepth depth, int first_row) {
    out.reserve(out.size() + 2 * kRows * kColumns + 256);  // a cell's character or two
    pen.reset();
    append_attribute(out, pen, kNormalAttribute, depth);
    out += escapes::kHideCursor;
    out += escapes::kCursorHome;
    out += escapes::kClearScreen;
    glass.cursor_visible = false;
    glass.first_row = static_cast<std::uint8_t>(first_row);
    return {0, first_row, true};
}

// How a frame's rows are written: with which pen, in which colours, whole or only where they
// changed.
struct RowWriting {
    Pen& pen;
    ColourDepth depth;
    bool full;
    int first_row;
};

// Writes row y's cells that the terminal does not show yet (all of them in a full frame),
// recording them in `shown`; the cursor goes from `at` to where the writing ends: not known
// after the last column, where terminals differ on whether the next character wraps.
Place append_row(std::string& out, const std::array<Cell, kColumns>& row,
                 std::array<Cell, kColumns>& shown, int y, Place at, const RowWriting& writing) {
    const auto& glyph = glyphs();
    for (int x = 0; x < kColumns; ++x) {
        if (!writing.full && row[x] == shown[x])
            continue;
        if (!at.is(x, y))
            move_along(out, at, row, x, y, writing.pen, writing.first_row);
        if (!writing.pen || *writing.pen != row[x].attr)
            append_attribute(out, writing.pen, row[x].attr, writing.depth);
        // The cell, and those like it that follow and are to be written too: a blank row at
        // once.
        int end = x + 1;
        while (end < kColumns && row[end] == row[x] && (writing.full || row[end] != shown[end]))
            ++end;
        const Glyph& shape = glyph[row[x].ch];
        if (shape.size == 1)
            out.append(static_cast<std::size_t>(end - x), shape.bytes[0]);
        else
            for (int k = x; k < end; ++k)
                out.append(shape.bytes.data(), shape.size);
        std::fill(shown.begin() + x, shown.begin() + end, row[x]);
        at = {end, y, end < kColumns};
        x = end - 1;
    }
    return at;
}

}  // namespace

int text_first_row(const Screen& screen, int terminal_rows, const Glass& glass) {
    if (terminal_rows >= kRows)
        return 0;
    constexpr int kLast = kRows - 1;
    if (screen.cursor_y == kLast)
        return 1;
    if (row_shows_something(screen.cells[kLast]))
        return screen.cursor_y != 0 ? 1 : 0;
    // Rows 1 and 25 both blank: either way shows everything, so the terminal keeps the rows
    // it shows, and a menu drawn over a page that left the cursor on row 25 does not move the
    // page under it.
    bool kept = glass.valid && !glass.graphics_shown && glass.first_row == 1;
    return kept && screen.cursor_y != 0 && !row_shows_something(screen.cells[0]) ? 1 : 0;
}

int last_row_in_use(const Glass& glass, int terminal_rows) {
    int shown = std::min(kRows - glass.first_row, terminal_rows);
    for (int row = shown; row > 0; --row) {
        if (row_shows_something(glass.cells[glass.first_row + row - 1]))
            return row;
    }
    return 0;
}

void append_text_frame(std::string& out, const Screen& screen, Glass& glass, Pen& pen,
                       ColourDepth depth, int terminal_rows) {
    const int first_row = text_first_row(screen, terminal_rows, glass);
    const int end_row = std::min(kRows, first_row + terminal_rows);
    const bool full = !glass.valid || glass.first_row != first_row;
    Place at = full ? begin_full_frame(out, glass, pen, depth, first_row)
                    : Place{glass.cursor_x, glass.cursor_y, true};
    const RowWriting writing{pen, depth, full, first_row};
    for (int y = first_row; y < end_row; ++y)
        at = append_row(out, screen.cells[y], glass.cells[y], y, at, writing);
    place_cursor(out, screen, glass, at, full, first_row, end_row);
}

}  // namespace console::term
