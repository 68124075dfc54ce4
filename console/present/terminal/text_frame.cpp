#include "console/present/terminal/text_frame.h"

#include <array>
#include <string_view>

#include "console/present/terminal/escapes.h"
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

// Where the terminal's cursor is, when that is known.
struct Place {
    int x = 0, y = 0;
    bool known = false;
    bool is(int column, int row) const { return known && x == column && y == row; }
};

// Cursor movement, shortest form for the case.
void append_move_to(std::string& out, Place from, int x, int y) {
    if (from.known && from.y == y && from.x < x) {
        escapes::append_forward(out, x - from.x);
        return;
    }
    if (x == 0 && y == 0) {
        out += escapes::kCursorHome;
        return;
    }
    escapes::append_move(out, y + 1, x + 1);
}

std::size_t move_cost(Place from, int x, int y) {
    std::string move;
    append_move_to(move, from, x, y);
    return move.size();
}

}  // namespace

void append_text_frame(std::string& out, const Screen& screen, Glass& glass, Pen& pen,
                       ColourDepth depth) {
    const auto& glyph = glyphs();
    bool full = !glass.valid;
    // Where the terminal's cursor is: not known after writing the last column, where
    // terminals differ on whether the next character wraps.
    Place at;
    if (full) {
        // Plain colours first, so the clear does not paint in a colour left by someone else.
        out += escapes::kPlainColours;
        out += escapes::kHideCursor;
        out += escapes::kCursorHome;
        out += escapes::kClearScreen;
        pen.reset();
        glass.cursor_visible = false;
        at = {0, 0, true};
    } else {
        at = {glass.cursor_x, glass.cursor_y, true};
    }

    for (int y = 0; y < kRows; ++y) {
        const auto& row = screen.cells[y];
        auto& shown = glass.cells[y];
        for (int x = 0; x < kColumns; ++x) {
            if (!full && row[x] == shown[x])
                continue;
            if (!at.is(x, y)) {
                // The cells between are already right: writing them again through can be
                // shorter than moving over them.
                bool through = false;
                if (at.known && at.y == y && at.x < x && pen) {
                    std::size_t bytes = 0;
                    through = true;
                    for (int k = at.x; k < x && through; ++k) {
                        through = row[k].attr == *pen;
                        bytes += glyph[row[k].ch].size;
                    }
                    through = through && bytes <= move_cost(at, x, y);
                }
                if (through) {
                    for (int k = at.x; k < x; ++k)
                        out += glyph[row[k].ch].view();
                } else {
                    append_move_to(out, at, x, y);
                }
            }
            append_attribute(out, pen, row[x].attr, depth);
            out += glyph[row[x].ch].view();
            shown[x] = row[x];
            at = {x + 1, y, x + 1 < kColumns};
        }
    }

    int target_x = screen.cursor_x;
    int target_y = screen.cursor_y;
    if (screen.cursor_visible) {
        if (!at.is(target_x, target_y))
            append_move_to(out, at, target_x, target_y);
        if (!glass.cursor_visible)
            out += escapes::kShowCursor;
        at = {target_x, target_y, true};
    } else {
        if (glass.cursor_visible || full)
            out += escapes::kHideCursor;
        // A hidden cursor is left where the writing ended, unless that place is not known.
        if (!at.known) {
            append_move_to(out, at, target_x, target_y);
            at = {target_x, target_y, true};
        }
    }
    glass.cursor_x = static_cast<std::uint8_t>(at.x);
    glass.cursor_y = static_cast<std::uint8_t>(at.y);
    glass.cursor_visible = screen.cursor_visible;
    glass.valid = true;
}

}  // namespace console::term
