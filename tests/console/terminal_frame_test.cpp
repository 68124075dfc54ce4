// What the terminal presenter writes: fed into a small model of a terminal, the bytes must
// make it show the screen, touching only what changed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/present/terminal/handover.h"
#include "console/present/terminal/probe.h"
#include "console/present/terminal/size_notice.h"
#include "console/present/terminal/text_frame.h"
#include "console/screen/cp866.h"
#include "tests/support/tmux_session.h"

using namespace console;
using tutor_test::PaneCell;

namespace {

// The part of an xterm the presenter relies on: CUP, CUF, ED 2, SGR, DECTCEM, UTF-8 text.
// Writes outside the terminal, and any sequence it does not know, are recorded as faults.
class TerminalModel {
  public:
    // Both sizes default to the full screen. Tests of shorter or taller windows pass their own row
    // count, so that text sent below the window ends in `faults` and not in a cell.
    TerminalModel(int columns = kColumns, int rows = kRows)
        : columns_(columns),
          rows_(rows),
          cells_(static_cast<std::size_t>(rows),
                 std::vector<PaneCell>(static_cast<std::size_t>(columns))) {}

    // Cuts the bytes into escape sequences for control() and UTF-8 characters for put(). Nothing
    // of an unfinished sequence is kept between calls, so a frame has to be fed whole. Control
    // characters other than Escape have no case here: a line feed would be put into a cell as
    // text.
    void feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b') {
                // An Escape that is the last byte, or is followed by anything but '[', is recorded
                // and skipped together with the byte after it. Reading then goes on, so that one
                // bad sequence does not hide the faults behind it.
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                    faults.push_back("escape not CSI");
                    i += 2;
                    continue;
                }
                std::size_t end = i + 2;
                // Parameters run up to the first byte in 0x40..0x7e, which is the final byte that
                // names the command. If the bytes run out first, '?' is passed in its place;
                // control() has no case for that, so a sequence cut short becomes a fault.
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e))
                    ++end;
                control(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : '?');
                i = end + 1;
                continue;
            }
            // Bytes of the form 10xxxxxx continue a UTF-8 character. 'П' is D0 9F: D0 starts it,
            // 9F & 0xC0 is 0x80, so the length becomes 2 and both bytes go into one cell.
            std::size_t length = 1;
            while (i + length < bytes.size() &&
                   (static_cast<unsigned char>(bytes[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            put(std::string(bytes.substr(i, length)));
            i += length;
        }
    }

    // Takes the column first, though the cells are stored by row. There is no bounds check, so x
    // and y must lie inside the size given to the constructor.
    const PaneCell& cell(int x, int y) const {
        return cells_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    }
    // The attribute byte the cell shows, -1 in the terminal's default colours.
    int attr(int x, int y) const {
        const PaneCell& c = cell(x, y);
        if (c.foreground < 0 || c.background < 0)
            return -1;
        // Puts the PC attribute byte together again: blink in bit 7, the background in bits 4 to
        // 6, the foreground in the low four. Yellow 14 on red 4 gives 0x4E, which can be compared
        // directly with a screen cell's attribute.
        return (c.blink ? 0x80 : 0) | (c.background << 4) | c.foreground;
    }
    // Sets what the terminal shows as the glass says it shows.
    void show(const Glass& glass) {
        // Fills all kRows by kColumns cells, so the model must be at least that large, and takes
        // no account of the glass's first row. The model's own pen is not set: a frame fed next,
        // written to go on from an earlier pen, must set both colours before its text for the
        // cells to come out right.
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kColumns; ++x) {
                PaneCell& c = cells_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                std::uint8_t a = glass.cells[y][x].attr.bits;
                c.text = cp866_to_utf8(std::string(1, static_cast<char>(glass.cells[y][x].ch)));
                c.foreground = a & 15;
                c.background = (a >> 4) & 7;
                c.blink = (a & 0x80) != 0;
            }
        }
        cursor_x = glass.cursor_x;
        cursor_y = glass.cursor_y;
        cursor_visible = glass.cursor_visible;
    }

    // The cursor position counts from 0, while the sequences count from 1.
    int cursor_x = 0, cursor_y = 0;
    bool cursor_visible = true;
    // The (column, row) pairs that text was put into since the start or the last clear(). Being a
    // set, it counts a cell written twice once. Erasing the screen adds nothing to it.
    std::set<std::pair<int, int>> written;
    std::vector<std::string> faults;

  private:
    void put(std::string text) {
        // Moving the cursor outside is not a fault by itself; the check comes when text is put
        // there. The text is then dropped and the cursor stays where it was, so a row that is too
        // long gives one fault for each extra character.
        if (cursor_x >= columns_ || cursor_y >= rows_) {
            faults.push_back("write outside at " + std::to_string(cursor_x) + "," +
                             std::to_string(cursor_y));
            return;
        }
        // The cell takes the pen's colours and blink as they stand now; a later colour change does
        // not touch it.
        PaneCell c = pen_;
        c.text = std::move(text);
        cells_[static_cast<std::size_t>(cursor_y)][static_cast<std::size_t>(cursor_x)] = c;
        written.insert({cursor_x, cursor_y});
        ++cursor_x;  // past the last column: the next write is a fault, as nothing may wrap
    }

    void control(std::string_view parameters, char final_byte) {
        // Gives the numeric parameter at `index`, or `fallback` where it is missing or empty.
        // "5;11" splits into 5 and 11; an empty string splits into one empty part, so a bare "H"
        // means row 1, column 1. A part that is not a number makes std::stoi throw, so private
        // forms with '?' must not come here.
        auto number = [&](std::size_t index, int fallback) {
            std::vector<int> values;
            std::size_t start = 0;
            for (;;) {
                std::size_t end = parameters.find(';', start);
                std::string part(
                    parameters.substr(start, end == std::string_view::npos ? end : end - start));
                values.push_back(part.empty() ? fallback : std::stoi(part));
                if (end == std::string_view::npos)
                    break;
                start = end + 1;
            }
            return index < values.size() ? values[index] : fallback;
        };
        if (final_byte == 'm') {
            tutor_test::apply_sgr(pen_, parameters);
        } else if (final_byte == 'H') {
            // The sequence gives the row first and counts from 1: "5;11" puts the cursor at y 4, x
            // 10.
            cursor_y = number(0, 1) - 1;
            cursor_x = number(1, 1) - 1;
        } else if (final_byte == 'C') {
            // A real terminal stops at the last column. Here the cursor may run past it, so that a
            // move which is too long shows up as a fault at the next write.
            cursor_x += number(0, 1);
        } else if (final_byte == 'J' && parameters == "2") {
            // Erased cells take the pen's colours, as on terminals that erase with the current
            // background, and lose their blink. The cursor does not move, as the standard has it
            // for this command.
            for (auto& row : cells_) {
                for (PaneCell& c : row) {
                    c = PaneCell{};
                    c.foreground = pen_.foreground;
                    c.background = pen_.background;
                }
            }
        } else if (parameters == "?25" && (final_byte == 'h' || final_byte == 'l')) {
            cursor_visible = final_byte == 'h';
        } else {
            // Private modes other than the cursor's, such as the alternate screen's ?1049, end
            // here too: a frame is not expected to switch them.
            faults.push_back("unknown sequence " + std::string(parameters) + final_byte);
        }
    }

    int columns_, rows_;
    std::vector<std::vector<PaneCell>> cells_;
    // Kept from one feed() to the next, as a terminal keeps its colours between writes.
    PaneCell pen_;
};

// A screen with every character and every attribute somewhere on it.
Screen varied_screen() {
    // The character is n % 256 and the attribute changes every seven cells. With n running from 0
    // to 1999, n / 7 reaches 285, so all 256 attributes occur and the last 208 cells start again
    // from attribute 0. Runs of seven equal attributes also let a frame be seen both keeping and
    // changing its colours.
    Screen screen{};
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            int n = y * kColumns + x;
            screen.cells[y][x] =
                Cell{static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>((n / 7) % 256)};
        }
    }
    screen.cursor_x = 33;
    screen.cursor_y = 12;
    return screen;
}

void expect_shows(const TerminalModel& terminal, const Screen& screen) {
    // The message is worked out just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            const Cell& c = screen.cells[y][x];
            std::string glyph;
            append_utf8(glyph, kCp866ToUnicode[c.ch]);
            // ASSERT leaves this function at the first wrong cell, so that one shifted row does
            // not print up to two thousand failures. The calling test still goes on after it.
            ASSERT_EQ(terminal.cell(x, y).text, glyph) << "at " << x << "," << y;
            ASSERT_EQ(terminal.attr(x, y), c.attr.bits) << "at " << x << "," << y;
        }
    }
    // Where a hidden cursor stands is left out of the comparison, since a frame does not move a
    // cursor that is not shown.
    if (screen.cursor_visible) {
        EXPECT_EQ(terminal.cursor_x, screen.cursor_x);
        EXPECT_EQ(terminal.cursor_y, screen.cursor_y);
    }
    EXPECT_EQ(terminal.cursor_visible, screen.cursor_visible);
}

}  // namespace

TEST(TerminalFrame, APaintOnAFreshGlassShowsEveryCellInBothColourForms) {
    for (ColourDepth depth : {ColourDepth::Ansi16, ColourDepth::Direct}) {
        SCOPED_TRACE(depth == ColourDepth::Direct ? "24-bit colours" : "16 colours");
        Screen screen = varied_screen();
        // The glass and the pen start anew for each colour depth. append_text_frame() brings both
        // up to date as it writes, so with those of the first round the second would find nothing
        // to write.
        Glass glass{};
        term::Pen pen;
        std::string out;
        term::append_text_frame(out, screen, glass, pen, depth);
        TerminalModel terminal;
        terminal.feed(out);
        expect_shows(terminal, screen);
        EXPECT_TRUE(glass.valid);
        // The glass must now record exactly the screen's cells, as the next frame is worked out
        // from the difference between the two.
        EXPECT_EQ(glass.cells, screen.cells);
    }
}

TEST(TerminalFrame, OnlyChangedCellsAreWrittenAndTheResultIsTheScreen) {
    Screen screen = varied_screen();
    Glass glass{};
    term::Pen pen;
    std::string first;
    term::append_text_frame(first, screen, glass, pen, ColourDepth::Ansi16);

    std::string unchanged;
    // The same glass and pen go into each call, which is what makes the second frame a difference:
    // the screen equals the glass, so not even a cursor move or a colour is written.
    term::append_text_frame(unchanged, screen, glass, pen, ColourDepth::Ansi16);
    EXPECT_EQ(unchanged, "");

    // A few scattered changes, one in the last column, one at the very end.
    const std::vector<std::pair<int, int>> places = {{0, 0}, {5, 3}, {7, 3}, {79, 10}, {79, 24}};
    for (auto [x, y] : places)
        screen.cells[y][x] = Cell{0x8F, 0x4E};  // 'П' yellow on red
    // The last changed cell is the bottom right one, and writing it leaves the model's cursor past
    // the last column. The frame therefore has to place the cursor itself afterwards.
    screen.cursor_x = 2;
    screen.cursor_y = 24;
    TerminalModel terminal;
    // This must come before the next append_text_frame(), which brings the glass up to the new
    // screen. Done afterwards, the model would already show the changes and cells that were left
    // out would go unnoticed.
    terminal.show(glass);
    std::string out;
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);
    terminal.feed(out);
    expect_shows(terminal, screen);
    // Only the changed cells, and the one unchanged cell between two close ones when writing
    // it through is shorter than a move.
    for (auto place : terminal.written) {
        // The cell (6, 3) lies between the changed (5, 3) and (7, 3). Writing it is allowed, not
        // required, so the number of written cells may be five or six.
        bool changed = std::find(places.begin(), places.end(), place) != places.end();
        EXPECT_TRUE(changed || place == std::pair(6, 3)) << place.first << "," << place.second;
    }
    EXPECT_GE(terminal.written.size(), places.size());
}

TEST(TerminalFrame, MovingAMenuHighlightWritesOnlyTheTwoRows) {
    // A 7-row menu block of 25-character items; the bar moves from item 3 to item 4.
    Screen screen{};
    // Fills columns 27 to 51 of one row, 25 cells, with the same letter, so that moving the bar
    // changes attributes and no characters.
    auto item = [&](int row, std::uint8_t attribute) {
        for (int x = 27; x < 52; ++x)
            screen.cells[row][x] = Cell{'a', attribute};
    };
    for (int row = 9; row < 16; ++row)
        item(row, 0x1F);
    item(11, 0x4E);
    // With the cursor hidden from the first frame on, the second needs no bytes to place or show
    // it, and the size limit below can count the two rows alone.
    screen.cursor_visible = false;
    Glass glass{};
    term::Pen pen;
    std::string first;
    term::append_text_frame(first, screen, glass, pen, ColourDepth::Ansi16);

    item(11, 0x1F);
    item(12, 0x4E);
    TerminalModel terminal;
    terminal.show(glass);
    std::string out;
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);
    terminal.feed(out);
    expect_shows(terminal, screen);
    // Two rows of 25 cells: the old bar is painted back to 0x1F and the new one to 0x4E. The five
    // other items must stay untouched.
    EXPECT_EQ(terminal.written.size(), 50u);
    for (auto [x, y] : terminal.written)
        EXPECT_TRUE(y == 11 || y == 12);
    // Two moves, two colour changes, fifty characters.
    EXPECT_LE(out.size(), 50u + 2 * 9 + 2 * 10);
}

TEST(TerminalFrame, ATerminalOf24RowsShowsTheRowsThatMatter) {
    // One byte goes to each cell, so the text has to be plain ASCII, and it must fit the row, as
    // nothing is cut off.
    auto write_row = [](Screen& screen, int row, std::string_view text) {
        for (std::size_t x = 0; x < text.size(); ++x)
            screen.cells[row][x] = Cell{static_cast<std::uint8_t>(text[x]), 0x07};
    };
    struct Case {
        const char* name;
        bool first_row_text, last_row_text;
        int cursor_row;  // 0-based screen row
        int terminal_rows;
        // On 24 rows either 0, for screen rows 1 to 24, or 1, for rows 2 to 25. Text in row 25 or
        // the cursor there pulls the view down; where both end rows hold text, the cursor decides,
        // and on row 1 it keeps the view at the top.
        int first_shown;  // the screen row on the terminal's first
    };
    const Case cases[] = {
        {"row 25 blank", true, false, 10, 24, 0},
        {"row 25 written: the top row is left behind", false, true, 10, 24, 1},
        {"the cursor on row 25", true, false, 24, 24, 1},
        {"rows 1 and 25 written, the cursor on 1", true, true, 0, 24, 0},
        {"rows 1 and 25 written, the cursor below", true, true, 12, 24, 1},
        {"25 rows show them all", true, true, 24, 25, 0},
        {"and more than 25", true, true, 12, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen{};
        // Rows 2 to 24 hold text in every case, so the choice depends on the two end rows and the
        // cursor. These middle rows all begin with 'r', so it is the first and last terminal rows
        // that tell a view shifted by one.
        for (int row = 1; row < kRows - 1; ++row)
            write_row(screen, row, "row " + std::to_string(row + 1));
        if (c.first_row_text)
            write_row(screen, 0, "first");
        if (c.last_row_text)
            write_row(screen, kRows - 1, "last");
        screen.cursor_x = 3;
        screen.cursor_y = static_cast<std::uint8_t>(c.cursor_row);
        // An empty glass stands for a terminal that shows nothing yet. A glass already in use can
        // hold the view where it is, which the test of a menu over a page covers.
        EXPECT_EQ(term::text_first_row(screen, c.terminal_rows, Glass{}), c.first_shown);

        Glass glass{};
        term::Pen pen;
        std::string out;
        term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16, c.terminal_rows);
        TerminalModel terminal(kColumns, c.terminal_rows);
        terminal.feed(out);
        EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
        // On a terminal of 40 rows the screen still fills just the first 25, so the rest are not
        // compared.
        int shown = std::min(c.terminal_rows, kRows);
        for (int row = 0; row < shown; ++row) {
            const Cell& want = screen.cells[c.first_shown + row][0];
            EXPECT_EQ(terminal.cell(0, row).text, std::string(1, static_cast<char>(want.ch)))
                << "terminal row " << row;
        }
        // The cursor moves with the view: screen row 24, counted from 0, is terminal row 23 when
        // the first screen row is left out.
        EXPECT_EQ(terminal.cursor_y, c.cursor_row - c.first_shown);
        // The result counts terminal rows from 1. With row 25 blank, a view from row 1 on 24 rows
        // ends with the text of row 24, giving 24; a view from row 2 ends with the blank row,
        // giving 23. The cursor standing on that blank row does not make it count as used.
        EXPECT_EQ(term::last_row_in_use(glass, c.terminal_rows),
                  c.last_row_text
                      ? shown
                      : shown - (c.first_shown == 0 && c.terminal_rows < kRows ? 0 : 1));
    }
}

TEST(TerminalFrame, AScreenThatScrollsOn24RowsMovesUpARowOnce) {
    // A tool writes down to row 24, then on row 25: the terminal then shows rows 2..25, and
    // goes on writing only what changes.
    Screen screen{};
    // Each row begins with its own letter, 'a' for row 1 to 'x' for row 24, so the letter in a
    // terminal row's first column tells which screen row it shows.
    for (int row = 0; row < kRows - 1; ++row)
        screen.cells[row][0] = Cell{static_cast<std::uint8_t>('a' + row), 0x07};
    screen.cursor_y = 23;
    Glass glass{};
    term::Pen pen;
    std::string first;
    term::append_text_frame(first, screen, glass, pen, ColourDepth::Ansi16, 24);
    EXPECT_EQ(glass.first_row, 0);

    screen.cells[24][0] = Cell{'y', 0x07};
    screen.cursor_y = 24;
    std::string moved;
    term::append_text_frame(moved, screen, glass, pen, ColourDepth::Ansi16, 24);
    // A fresh model gets the second frame alone. That 'b' and 'y' appear on it shows that the
    // frame writes these rows again and does not count on what the terminal showed before the view
    // moved.
    TerminalModel terminal(kColumns, 24);
    terminal.feed(moved);
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    EXPECT_EQ(glass.first_row, 1);
    EXPECT_EQ(terminal.cell(0, 0).text, "b");
    EXPECT_EQ(terminal.cell(0, 23).text, "y");

    screen.cells[24][1] = Cell{'z', 0x07};
    std::string next;
    term::append_text_frame(next, screen, glass, pen, ColourDepth::Ansi16, 24);
    // Cleared after the frame that moved the view, which wrote the rows anew; otherwise those
    // cells would be counted against the small change that follows.
    terminal.written.clear();
    terminal.feed(next);
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    // Screen row 24 less the first shown row 1 is terminal row 23. This also shows that a change
    // is placed by the view the glass remembers.
    EXPECT_TRUE(terminal.written.contains({1, 23}));
    for (auto [x, y] : terminal.written)
        EXPECT_EQ(y, 23) << x;  // the row that changed, nothing above
}

TEST(TerminalFrame, OnA24RowTerminalAMenuOverAPageLeavesThePageWhereItIs) {
    // A page of 24 lines below a blank first row: its last line break leaves the hidden cursor
    // on row 25, so the terminal shows rows 2..25.
    Screen screen{};
    for (int row = 1; row < kRows - 1; ++row)
        screen.cells[row][0] = Cell{static_cast<std::uint8_t>('a' + row), 0x07};
    screen.cursor_y = 24;
    screen.cursor_visible = false;
    Glass glass{};
    term::Pen pen;
    std::string page;
    term::append_text_frame(page, screen, glass, pen, ColourDepth::Ansi16, 24);
    TerminalModel terminal(kColumns, 24);
    terminal.feed(page);
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    // The cursor's row counts for the view even though the cursor is hidden: row 25 is blank and
    // the view still starts at row 2.
    EXPECT_EQ(glass.first_row, 1);
    EXPECT_EQ(terminal.cell(0, 0).text, "b");

    // The menu drawn over it takes the cursor up to row 4: rows 1 and 25 are blank, so either
    // rows would do, and the page stays; only the menu is written.
    for (int x = 24; x < 49; ++x)
        screen.cells[3][x] = Cell{'m', 0x21};
    screen.cursor_x = 24;
    screen.cursor_y = 3;
    std::string menu;
    // The glass carries the view's first row from the page to the menu. Moving the view back would
    // mean writing the whole page again for a menu of 25 cells.
    term::append_text_frame(menu, screen, glass, pen, ColourDepth::Ansi16, 24);
    terminal.written.clear();
    terminal.feed(menu);
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    EXPECT_EQ(glass.first_row, 1);
    EXPECT_EQ(terminal.written.size(), 25u);
    // The menu is on screen row 3, counted from 0, and the view starts at 1, so it lands on
    // terminal row 2.
    for (auto [x, y] : terminal.written)
        EXPECT_EQ(y, 2) << x;
    EXPECT_EQ(terminal.cell(0, 0).text, "b");

    // Once row 1 holds something, it is shown.
    screen.cells[0][0] = Cell{'a', 0x07};
    std::string first_row;
    term::append_text_frame(first_row, screen, glass, pen, ColourDepth::Ansi16, 24);
    // The same model goes on here, still showing the old view. The 'a' on top and the 'm' back on
    // row 3 show that the rows were written over in their new places.
    terminal.feed(first_row);
    EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
    EXPECT_EQ(glass.first_row, 0);
    EXPECT_EQ(terminal.cell(0, 0).text, "a");
    EXPECT_EQ(terminal.cell(24, 3).text, "m");
}

TEST(TerminalFrame, ColoursAreTheAnsiNumbersOfThePcColours) {
    struct Case {
        std::uint8_t from, to;
        ColourDepth depth;
        const char* sgr;
    };
    // Each row gives the terminal's present attribute, the wanted one and the exact bytes between
    // them. Only the parts that differ are written: 0x07 to 0x17 sets just the background, while
    // 0x07 to 0xCE changes blink, foreground 14 and background 4, hence 5, 93 and 41. Equal
    // attributes give no bytes.
    const Case cases[] = {
        {0x07, 0x01, ColourDepth::Ansi16, "\x1b[34m"},  // PC 1 blue is ANSI 4
        {0x07, 0x04, ColourDepth::Ansi16, "\x1b[31m"},  // PC 4 red is ANSI 1
        {0x07, 0x06, ColourDepth::Ansi16, "\x1b[33m"},  // brown
        {0x07, 0x03, ColourDepth::Ansi16, "\x1b[36m"},  // cyan
        {0x07, 0x09, ColourDepth::Ansi16, "\x1b[94m"},  // light blue
        {0x07, 0x0C, ColourDepth::Ansi16, "\x1b[91m"},  // light red
        {0x07, 0x0E, ColourDepth::Ansi16, "\x1b[93m"},  // yellow
        {0x07, 0x0F, ColourDepth::Ansi16, "\x1b[97m"},
        {0x07, 0x08, ColourDepth::Ansi16, "\x1b[90m"},
        {0x07, 0x17, ColourDepth::Ansi16, "\x1b[44m"},  // blue background
        {0x07, 0x67, ColourDepth::Ansi16, "\x1b[43m"},  // brown background
        {0x07, 0x87, ColourDepth::Ansi16, "\x1b[5m"},   // blinking
        {0x8C, 0x0C, ColourDepth::Ansi16, "\x1b[25m"},  // blinking no more
        {0x07, 0xCE, ColourDepth::Ansi16, "\x1b[5;93;41m"},
        {0x07, 0x06, ColourDepth::Direct, "\x1b[38;2;170;85;0m"},
        {0x07, 0x17, ColourDepth::Direct, "\x1b[48;2;0;0;170m"},
        {0x07, 0x07, ColourDepth::Ansi16, ""},
    };
    for (const Case& c : cases) {
        term::Pen pen = c.from;
        std::string out;
        term::append_attribute(out, pen, c.to, c.depth);
        EXPECT_EQ(out, c.sgr) << std::hex << int(c.from) << " -> " << int(c.to);
        // The pen must follow what was written, or the next call would work out its difference
        // from the wrong colours.
        EXPECT_EQ(pen, Attribute{c.to});
    }
    // Where 256 colours are offered: the entries nearest the PC colours. The colour cube's
    // levels are 0, 95, 135, 175, 215, 255 and the greys 8, 18, .. 238, so PC 0xAA is taken
    // to 175, 0x55 to 95, and the two PC greys to the greys 168 and 88.
    const int nearest[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; ++pc) {
        // The background is the same before and after, and the foreground differs, so one
        // foreground code is expected. Colour 7 starts from 0, since starting from 7 there would
        // be nothing to write.
        term::Pen pen = Attribute::of(pc == 7 ? 0 : 7, pc == 0 ? 7 : 0);
        std::string out;
        term::append_attribute(out, pen, Attribute::of(pc, pc == 0 ? 7 : 0),
                               ColourDepth::Palette256);
        EXPECT_EQ(out, "\x1b[38;5;" + std::to_string(nearest[pc]) + "m") << pc;
        // A background has three bits, as bit 7 of the attribute means blinking, so just the first
        // eight colours can be one. Here the foreground stays 15 and the background starts from
        // another colour.
        if (pc < 8) {
            out.clear();
            pen = Attribute::of(15, 0 == pc ? 7 : 0);
            term::append_attribute(out, pen, Attribute::of(15, pc), ColourDepth::Palette256);
            EXPECT_EQ(out, "\x1b[48;5;" + std::to_string(nearest[pc]) + "m") << pc;
        }
    }
    // Not knowing what the terminal writes with: everything, after a reset.
    term::Pen unknown;
    std::string out;
    term::append_attribute(out, unknown, 0x1E, ColourDepth::Ansi16);
    EXPECT_EQ(out, "\x1b[0;93;44m");
}

TEST(TerminalFrame, TheCursorIsShownHiddenAndPlacedAsTheScreenSays) {
    Screen screen{};
    Glass glass{};
    term::Pen pen;
    std::string out;
    // The first frame paints the screen and is thrown away. From then on the glass matches the
    // screen, and each later string holds the cursor's bytes alone.
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);

    screen.cursor_visible = false;
    out.clear();
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);
    EXPECT_EQ(out, "\x1b[?25l");
    screen.cursor_x = 10;  // a hidden cursor is not moved
    out.clear();
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);
    EXPECT_EQ(out, "");

    screen.cursor_visible = true;
    screen.cursor_y = 4;
    out.clear();
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);
    // The move comes before the cursor is shown, so it does not appear for a moment at its old
    // place. Column 10 and row 4, counted from 0, become 5;11.
    EXPECT_EQ(out, "\x1b[5;11H\x1b[?25h");
    screen.cursor_x = 20;
    out.clear();
    term::append_text_frame(out, screen, glass, pen, ColourDepth::Ansi16);
    // From column 10 to 20 on one row, the short forward move is enough. It is right only because
    // the glass remembers where the terminal's cursor stands.
    EXPECT_EQ(out, "\x1b[10C");  // forward on the same row
}

TEST(TerminalFrame, TheSizeNoticeFitsAnyTerminal) {
    const std::pair<int, int> sizes[] = {{79, 25}, {40, 10}, {12, 3}, {1, 1}, {0, 0}};
    for (auto [columns, rows] : sizes) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        std::string out;
        term::append_size_notice(out, columns, rows, 80, 25);
        // The model gets at least one cell even for a window said to be 0 by 0. Any text beyond
        // that cell is still a fault.
        TerminalModel terminal(std::max(columns, 1), std::max(rows, 1));
        terminal.feed(out);
        EXPECT_TRUE(terminal.faults.empty()) << terminal.faults.front();
        EXPECT_FALSE(terminal.cursor_visible);
    }
}

TEST(TerminalFrame, TheSizeNoticeNamesOnlyWhatIsShortAndNeverPartsANumberFromItsUnit) {
    // The no-break space is two bytes in UTF-8 but one cell in the model. It stays in the
    // collected text as it is, so the expected strings also check where a line must not be broken.
    const std::string nbsp = "\u00A0";
    struct Case {
        int columns, rows, needed_columns, needed_rows;
        std::string russian, english;
    };
    // Only the dimension that falls short is named: 80 by 20 for a needed 80 by 24 speaks of rows
    // alone. The Russian noun and verb follow the needed number, with one form for 21, another for
    // 24 and a third for 25.
    const Case cases[] = {
        {80, 20, 80, 24, "нужно 24" + nbsp + "строки, сейчас 20",
         "24" + nbsp + "rows needed, 20 now"},
        {80, 24, 80, 25, "нужно 25" + nbsp + "строк, сейчас 24",
         "25" + nbsp + "rows needed, 24 now"},
        {80, 20, 80, 21, "нужна 21" + nbsp + "строка", "21" + nbsp + "rows needed"},
        {79, 24, 81, 24, "нужен 81" + nbsp + "столбец", "81" + nbsp + "columns needed"},
        {71, 24, 80, 24, "нужно 80" + nbsp + "столбцов, сейчас 71",
         "80" + nbsp + "columns needed, 71 now"},
        {60, 20, 80, 24,
         "нужно 80" + nbsp + "столбцов и 24" + nbsp + "строки, сейчас 60" + nbsp + "и" + nbsp +
             "20",
         "80" + nbsp + "columns and 24" + nbsp + "rows needed, 60" + nbsp + "and" + nbsp +
             "20 now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        std::string out;
        term::append_size_notice(out, c.columns, c.rows, c.needed_columns, c.needed_rows);
        TerminalModel terminal(c.columns, c.rows);
        terminal.feed(out);
        std::string text;  // the lines as one, wrapped where the words were parted
        for (int row = 0; row < c.rows; ++row) {
            std::string line;
            for (int column = 0; column < c.columns; ++column)
                line += terminal.cell(column, row).text;
            // Takes off the blanks that fill up the row. On a blank row find_last_not_of() gives
            // npos, and adding 1 wraps it to 0, so the whole line is erased and then skipped.
            // No-break spaces are not ' ' and stay.
            line.erase(line.find_last_not_of(' ') + 1);
            if (!line.empty())
                text += line + " ";
        }
        EXPECT_NE(text.find("Окно терминала слишком мало: " + c.russian), std::string::npos)
            << text;
        EXPECT_NE(text.find("The terminal window is too small: " + c.english), std::string::npos)
            << text;
        EXPECT_NE(text.find("клавиши не действуют"), std::string::npos);
        EXPECT_NE(text.find("keys do nothing"), std::string::npos);
        EXPECT_EQ(text.find("×"), std::string::npos);
    }
    // Wrapped in a narrow window, each number keeps its unit on its line.
    std::string out;
    term::append_size_notice(out, 12, 20, 80, 25);
    TerminalModel terminal(12, 20);
    terminal.feed(out);
    for (int row = 0; row < 20; ++row) {
        std::string line;
        for (int column = 0; column < 12; ++column)
            line += terminal.cell(column, row).text;
        // A line that begins with a unit would mean that its number was left at the end of the
        // line above. "строк" and "столбц" are the stems that the plural forms begin with.
        for (const char* unit : {"строк", "столбц", "rows", "columns"})
            EXPECT_FALSE(line.starts_with(unit)) << line;
    }
}

namespace {

// A run's answers awaited after the start-up queries of a terminal that said nothing of itself.
term::ProbeState asked_at_start_up() {
    // The queries themselves are thrown away; what counts is that writing them notes in `state`
    // which answers are awaited. They are taken as asked at time 0, from which the tests of
    // waiting count.
    term::ProbeState state;
    std::string queries;
    term::append_start_up_queries(queries, TerminalAbilities{}, state, 0);
    return state;
}

struct Read {
    term::Answers answers;
    std::string keys;
};
// Feeds the bytes one at a time, as a slow link might bring them, all at the same moment. The
// reader stays with the caller, so a later call can go on in the middle of a sequence.
Read read_all(term::ProbeReader& reader, std::string_view bytes, std::int64_t now_ms = 0) {
    for (char b : bytes)
        reader.feed(static_cast<std::uint8_t>(b), now_ms);
    return {reader.take_answers(), reader.take_keys()};
}

}  // namespace

TEST(TerminalProbe, AnswersAreReadAndKeysTypedMeanwhileKept) {
    struct Case {
        const char* name;
        std::string bytes;
        bool kitty, sixel, finished;
        int cell_width, cell_height;
        ColourDepth colours;
        std::string keys;
        bool in_sequence = false;
    };
    const auto plain = ColourDepth::Ansi16;
    // Cell sizes arrive height first: "6;22;10" means 10 wide and 22 high. Sixel is the 4 among
    // the later numbers of the closing "c" answer; as the first number, 4 is the terminal's class.
    // When Ctrl-C cuts a sequence short, one that could be a key is kept with it, while the
    // beginning of an answer is dropped and Ctrl-C alone remains.
    const Case cases[] = {
        {"kitty", "\x1bP1$r38:2:1:2:3m\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;c", true, false,
         true, 9, 20, ColourDepth::Direct, ""},
        {"xterm", "\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false,
         false, true, 0, 0, ColourDepth::Direct, ""},
        {"mlterm", "\x1bP1$r0;38;5;16m\x1b\\\x1b[6;22;10t\x1b[?63;1;2;3;4;6;7;15;18;22;29c", false,
         true, true, 10, 22, ColourDepth::Palette256, ""},
        {"kitty refuses", "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", false, false, true, 0, 0,
         plain, ""},
        {"another picture's answer", "\x1b_Gi=3;OK\x1b\\\x1b[?62c", false, false, true, 0, 0, plain,
         ""},
        {"no setting known", "\x1bP0$r\x1b\\\x1b[?1;2c", false, false, true, 0, 0, plain, ""},
        {"class 4 is not sixel", "\x1b[?4;2c", false, false, true, 0, 0, plain, ""},
        {"keys around", "a\x1b[A\x1b[?1;2cz", false, false, true, 0, 0, plain, "a\x1b[Az"},
        {"keys typed between two answers", "\x1b_Gi=31;OK\x1b\\ \x1b[B\x1b[?62;c", true, false,
         true, 0, 0, plain, " \x1b[B"},
        {"other strings are never keys", "\x1b]11;rgb:0000/0000/0000\x07q", false, false, false, 0,
         0, plain, "q"},
        {"no answer yet", "\x1b_Gi=31;O", false, false, false, 0, 0, plain, "", true},
        {"escape then a key", "\x1bq\x1b[?1;2c", false, false, true, 0, 0, plain, "\x1bq"},
        {"a key cut short by Ctrl-C", "\x1b[1\x03", false, false, false, 0, 0, plain, "\x1b[1\x03"},
        {"an answer cut short by Ctrl-C", "\x1b[?6\x03", false, false, false, 0, 0, plain, "\x03"},
        {"a string cut short by Ctrl-C", "\x1bP1$r0;3\x03", false, false, false, 0, 0, plain,
         "\x03"},
        {"absurd cell size", "\x1b[6;0;99999t\x1b[?1c", false, false, true, 0, 0, plain, ""},
        {"cells too large to be", "\x1b[6;999;999t\x1b[?1c", false, false, true, 0, 0, plain, ""},
        {"an answer twice", "\x1b[?1;2c\x1b[?1;4c", false, false, true, 0, 0, plain, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        term::ProbeState state = asked_at_start_up();
        term::ProbeReader reader(state);
        Read read = read_all(reader, c.bytes);
        EXPECT_EQ(read.answers.kitty_graphics, c.kitty);
        EXPECT_EQ(read.answers.sixel, c.sixel);
        EXPECT_EQ(read.answers.finished, c.finished);
        EXPECT_EQ(read.answers.cell_width_px, c.cell_width);
        EXPECT_EQ(read.answers.cell_height_px, c.cell_height);
        EXPECT_EQ(read.answers.colours, c.colours);
        EXPECT_EQ(read.keys, c.keys);
        EXPECT_EQ(reader.in_sequence(), c.in_sequence);
        // The closing "c" answer ends the wait for all the questions, including those the terminal
        // passed over in silence. Until it comes, something is still awaited.
        EXPECT_EQ(state.awaiting_any(), !c.finished);
    }
}

TEST(TerminalProbe, TheVersionAnswerSaysWhichTerminalItIs) {
    struct Case {
        std::string_view said;
        TerminalKind kind;
        bool inline_images;
    };
    const Case cases[] = {
        {"XTerm(379)", TerminalKind::XTerm, false},
        {"tmux 3.3a", TerminalKind::Tmux, false},
        {"kitty(0.26.5)", TerminalKind::Kitty, false},
        {"WezTerm 20230712-072601-f4abf8fd", TerminalKind::WezTerm, true},
        {"iTerm2 3.5.0", TerminalKind::ITerm2, true},
        {"tutor-web(1.0)", TerminalKind::TutorWeb, true},
        {"foot(1.13.1)", TerminalKind::Other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.said));
        term::ProbeState state = asked_at_start_up();
        term::ProbeReader reader(state);
        // The name comes in a string of its own, and the closing answer offers sixel in every
        // case. A terminal that also takes inline images thus has both, and the choice between
        // them can be checked.
        Read read = read_all(reader, "\x1bP>|" + std::string(c.said) + "\x1b\\\x1b[?62;4c");
        EXPECT_EQ(read.answers.kind, c.kind);
        EXPECT_EQ(read.keys, "");
        TerminalAbilities abilities;
        // Learning returns true when it changed something; here at least the picture protocol is
        // new to the empty abilities.
        EXPECT_TRUE(term::learn_from_answers(abilities, read.answers));
        EXPECT_EQ(abilities.kind, c.kind);
        // The picture goes as inline images where the terminal takes them, in the PC's exact
        // colours; otherwise by sixel, as the terminal said.
        EXPECT_EQ((abilities.offered & protocol_bit(PixelProtocol::InlineImage)) != 0,
                  c.inline_images);
        EXPECT_EQ(abilities.pixels,
                  c.inline_images ? PixelProtocol::InlineImage : PixelProtocol::Sixel);
        // xterm keeps 24-bit colours, as it says in its name alone on a slow link.
        EXPECT_EQ(abilities.colours == ColourDepth::Direct, c.kind == TerminalKind::XTerm);
    }
}

TEST(TerminalProbe, AnAnswerIsTakenOnlyForTheQuestionItAnswers) {
    // Nothing asked: an answer's form is taken for nothing, and is no key either.
    term::ProbeState none;
    term::ProbeReader unasked(none);
    Read read = read_all(unasked, "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8tq\x1b[?62;4c");
    EXPECT_FALSE(read.answers.any);
    EXPECT_EQ(read.keys, "q");

    // The cell size asked at start-up, answered after the window changed: the cells it tells
    // may be gone; the answer to the question asked again afterwards is taken.
    term::ProbeState state = asked_at_start_up();
    // From here on, a cell size still on its way belongs to the old window and must not be
    // believed.
    state.window_changed();
    std::string query;
    term::append_cell_size_query(query, state, 10);
    // The size question is followed by one that terminals commonly answer, so that its answer
    // marks the end of the round even where the size is not told.
    EXPECT_EQ(query, "\x1b[16t\x1b[c");
    term::ProbeReader reader(state);
    read = read_all(reader, "\x1b[6;16;8t");
    EXPECT_EQ(read.answers.cell_width_px, 0);
    // The answers come in the order of the questions. The first "c" ends the start-up round, so
    // the size after it belongs to the question asked anew: 32 high and 16 wide. The last "c" ends
    // that second round.
    read = read_all(reader, "\x1b[?62c\x1b[6;32;16t\x1b[?62c");
    EXPECT_EQ(read.answers.cell_width_px, 16);
    EXPECT_EQ(read.answers.cell_height_px, 32);
    EXPECT_FALSE(state.awaiting_any());
}

TEST(TerminalProbe, TheBeginningOfAnAnswerStaysWithTheRunUntilItIsWhole) {
    // An answer cut in two by a slow link: the first program reads its beginning, gives up
    // waiting for it and ends; the next program of the run reads the rest.
    term::ProbeState state = asked_at_start_up();
    {
        term::ProbeReader first(state);
        Read read = read_all(first, "\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?6", 100);
        EXPECT_EQ(read.answers.colours, ColourDepth::Direct);
        // Having stalled with an answer begun, the reader returns the time until which it should
        // still be waited for. That is counted from the asking at 0, not from the last byte at
        // 100.
        EXPECT_EQ(first.stalled(140), 0 + term::kAnswerAwaitedMs) << "given up as keys";
        EXPECT_EQ(first.take_keys(), "");
    }
    // A new reader on the same state, as the next program has. The "\x1b[?6" is held in the state
    // and not in the first reader, so "2;22c" completes it; otherwise these bytes would reach the
    // program as typed keys.
    term::ProbeReader next(state);
    Read read = read_all(next, "2;22c", 700);
    EXPECT_EQ(read.keys, "");
    EXPECT_TRUE(read.answers.finished);
    EXPECT_FALSE(state.awaiting_any());

    // A lone Escape while answers are awaited is held as the beginning of one; once none is
    // awaited any longer, it is the learner's Escape.
    state = asked_at_start_up();
    term::ProbeReader reader(state);
    read_all(reader, "\x1b", 100);
    ASSERT_TRUE(reader.stalled(140));
    EXPECT_EQ(reader.take_keys(), "");
    // Once the wait is over, this call itself turns the held Escape into a key, so it has to come
    // before take_keys().
    EXPECT_FALSE(reader.stalled(term::kAnswerAwaitedMs));
    EXPECT_EQ(reader.take_keys(), "\x1b");
    // With nothing awaited, a sequence that stops arriving was typed.
    read_all(reader, "\x1b[", 6000);
    EXPECT_FALSE(reader.stalled(6040));
    EXPECT_EQ(reader.take_keys(), "\x1b[");
}

TEST(TerminalProbe, AResizedWindowTellsTheNewCellSizeWhereItSaysASoundOne) {
    struct Case {
        const char* name;
        term::WindowSize before, now;
        int cell_width, cell_height;  // known before: 8 x 16
        bool changed;
    };
    // The window sizes are columns, rows, then width and height in pixels. The cell is the whole
    // part of pixels over cells: 980 / 80 gives 12 and 740 / 30 gives 24, so some padding does no
    // harm. A quotient of 0, as 40 / 80, or one as large as 65535 / 20 is not believed and the
    // known size stays.
    const Case cases[] = {
        {"a larger font", {80, 30, 640, 480}, {80, 30, 960, 720}, 12, 24, true},
        {"fewer, larger cells", {120, 45, 960, 720}, {80, 30, 960, 720}, 12, 24, true},
        {"a padded window, its pixels over its cells",
         {80, 30, 644, 484},
         {80, 30, 980, 740},
         12,
         24,
         true},
        {"more cells of the same size", {80, 30, 640, 480}, {100, 40, 800, 640}, 8, 16, false},
        {"no pixels said: the answers stand", {80, 30, 0, 0}, {100, 40, 0, 0}, 8, 16, false},
        {"pixels no longer said: not known", {80, 30, 640, 480}, {80, 30, 0, 0}, 0, 0, true},
        {"pixels said in part", {80, 30, 0, 0}, {80, 30, 960, 0}, 8, 16, false},
        {"cells of no pixels", {80, 30, 640, 480}, {80, 30, 40, 20}, 8, 16, false},
        {"cells too large to be", {80, 30, 640, 480}, {20, 10, 65535, 65535}, 8, 16, false},
        {"the same window", {80, 30, 960, 720}, {80, 30, 960, 720}, 8, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalAbilities abilities;
        abilities.cell_width_px = 8;
        abilities.cell_height_px = 16;
        // The result says whether the known cell size changed, not whether the window did: 100 by
        // 40 cells on 800 by 640 pixels are still 8 by 16.
        EXPECT_EQ(term::learn_from_resize(abilities, c.before, c.now), c.changed);
        EXPECT_EQ(abilities.cell_width_px, c.cell_width);
        EXPECT_EQ(abilities.cell_height_px, c.cell_height);
    }
}

TEST(TerminalHandover, WhatLeavingWritesFollowsWhatTheTerminalShows) {
    // A tool alone, on a terminal of 25 rows, started in place of a run that is gone.
    Glass normal{};
    term::Handover tool(false, normal);
    std::uint32_t given_back = 0;
    term::TerminalModes modes(false, false, given_back);
    struct Case {
        // `last_row` counts from 1, with 0 for nothing shown. A size before of 0 by 0 means that
        // there is no window size to give back.
        int last_row, rows, columns_before, rows_before;
        std::string ending;
    };
    // The cursor goes to the row after the last one used: 14 gives row 15. After 25 of 25 there is
    // no such row, so it goes to the last one and a line break scrolls the screen. The size to
    // give back is written with rows first, so 60 columns by 20 rows becomes 8;20;60.
    const Case cases[] = {
        {14, 25, 0, 0, "\x1b[15;1H"},      // the row after, nothing scrolled
        {25, 25, 0, 0, "\x1b[25;1H\r\n"},  // the last row: the terminal scrolls once
        {0, 25, 0, 0, "\x1b[1;1H"},        // nothing shown
        {24, 24, 0, 0, "\x1b[24;1H\r\n"},
        {20, 30, 60, 20, "\x1b[21;1H\x1b[8;20;60t"},  // and the window its size back
    };
    for (const Case& c : cases) {
        // The same handover is used for all cases; each call must replace what the one before it
        // set.
        tool.set_leaving_state(c.last_row, c.rows, c.columns_before, c.rows_before, modes);
        std::string_view bytes = tool.leave_bytes();
        EXPECT_TRUE(bytes.starts_with("\x1b[0m")) << bytes;  // plain colours before anything
        EXPECT_TRUE(bytes.ends_with(c.ending)) << bytes;
    }
    // A session clears its screen before leaving the alternate one, for a terminal that has
    // none.
    Glass session{};
    session.alternate_screen = true;
    term::Handover shell(false, session);
    // The clearing has to stand before ?1049l: after it, the learner's normal screen would be the
    // one erased. Colours are reset first, so that the erased screen does not take on the
    // session's background.
    EXPECT_EQ(shell.leave_bytes(), "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l");
    modes.release();
}
