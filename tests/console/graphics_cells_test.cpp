// The graphics screen in character cells, checked on what a terminal would show: the bytes go
// into a terminal double, and its cells are compared with the frame. Pixels under no standing
// lettering are braille dots; the lettering the canvas drew is shown as its characters, the
// digits of a number side by side; a terminal of fewer than 30 rows leaves out rows that hold
// nothing, so that every row that holds something keeps a row of its own.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/conio.h"
#include "console/console.h"
#include "console/present/pictures/cell_rendering.h"
#include "console/text/text_in_frame.h"
#include "tests/console/graphics_screens.h"

using namespace console;
using namespace graphics_test;

namespace {

std::string braille_problems(const TerminalDouble& glass, const Screen& screen, int first_row) {
    return tutor_test::braille_problems(
        [&](int column, int row) {
            const TerminalDouble::Cell& cell = glass.cell(column, row);
            return tutor_test::ShownCell{cell.text, cell.foreground, cell.background};
        },
        picture_of(screen), first_row);
}

TEST(GraphicsCells, ConsoleTextAsCharactersAndTheDrawingAsBrailleDots) {
    auto screen = layout_screen();
    TerminalDouble glass = kCells80x30.double_of();
    glass.feed(show(*screen, kCells80x30, true));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();

    EXPECT_EQ(row_of(glass, 0), "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000" +
                                    std::string(18, ' '));
    EXPECT_EQ(glass.cell(0, 0).foreground, 7);
    EXPECT_EQ(glass.cell(0, 1).text, ">");
    EXPECT_EQ(glass.cell(0, 1).foreground, 14);
    EXPECT_EQ(glass.cell(0, 1).background, 1);

    // Every other cell is a braille pattern (or a blank) for its 8 x 16 pixels, each dot
    // standing for 4 x 4 of them. The strokes are thinned first, so a lit dot always has ink
    // under it but ink need not light its own dot; it always lights one next to it, so that
    // nothing drawn goes missing.
    EXPECT_EQ(braille_problems(glass, *screen, 2), "");
}

TEST(GraphicsCells, EveryDigitKeepsAShapeOfItsOwnAtTheToolsPlaces) {
    // Strokes that no standing lettering covers (drawn straight into the frame here) are
    // dots: at each place the tools draw digits, the sixteen digits come out as different
    // patterns, none closing up into another's blob. Only 6 and 8 may look alike: what tells
    // them apart, the top of the 8's upper bowl, is smaller than a dot. The tools' own digits
    // are shown as characters (GraphicsLettering below).
    for (auto [x, y] : {std::pair{620, 190}, {600, 190}, {25, 270}, {45, 270}}) {
        std::map<std::string, std::string> shapes;  // pattern -> the digits showing it
        std::string all;
        for (char digit : std::string_view("0123456789ABCDEF")) {
            auto screen = std::make_unique<ShownScreen>();
            screen->mode = VideoMode::Graphics;
            draw_text(screen->frame, x, y, 14, kTriplex, std::string(1, digit));
            TerminalDouble glass = kCells80x30.double_of();
            glass.feed(show(*screen, kCells80x30, true));
            std::string shape;
            for (int row = y / 16; row <= (y + 29) / 16; ++row) {
                for (int column = x / 8; column <= (x + 19) / 8 && column < 80; ++column)
                    shape += glass.cell(column, row).text;
                shape += "\n";
            }
            shapes[shape] += digit;
            all += std::string(1, digit) + ":\n" + shape;
        }
        for (const auto& [shape, digits] : shapes) {
            EXPECT_TRUE(digits.size() == 1 || digits == "68")
                << digits << " look alike at " << x << "," << y << "\n"
                << all;
        }
    }
}

TEST(GraphicsCells, OneMoreDigitRewritesOnlyTheCellsItTouches) {
    auto screen = layout_screen();
    TerminalDouble glass = kCells80x30.double_of();
    std::string whole = show(*screen, kCells80x30, true);
    glass.feed(whole);
    glass.take_written();
    EXPECT_EQ(show(*screen, kCells80x30, false), "");  // nothing changed, nothing sent

    draw_new_digit(*screen);
    std::string update = show(*screen, kCells80x30, false);
    glass.feed(update);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    auto written = glass.take_written();
    ASSERT_FALSE(written.empty());
    for (auto [column, row] : written) {
        EXPECT_GE(column, kNewDigitX / 8);
        EXPECT_LE(column, (kNewDigitX + 19) / 8);
        EXPECT_GE(row, kNewDigitY / 16);
        EXPECT_LE(row, (kNewDigitY + 29) / 16);
    }
    EXPECT_LT(update.size() * 20, whole.size());
    EXPECT_EQ(differences(glass, *shown_whole(*screen, kCells80x30)), "");
}

TEST(GraphicsCells, AConsoleCellThatChangesIsRewrittenAlone) {
    auto screen = layout_screen();
    Terminal terminal = kCells80x30;
    terminal.abilities.colours = ColourDepth::Direct;
    TerminalDouble glass = terminal.double_of();
    glass.feed(show(*screen, terminal, true));
    glass.take_written();
    screen->cells[1][5] = Cell{'x', 0x8C};  // light red, blinking
    paint_cell(*screen, 5, 1);
    glass.feed(show(*screen, terminal, false));
    auto written = glass.take_written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::pair(5, 1));
    EXPECT_EQ(glass.cell(5, 1).text, "x");
    EXPECT_EQ(glass.cell(5, 1).foreground, 12);
    EXPECT_EQ(glass.cell(5, 1).background, 0);
    EXPECT_TRUE(glass.cell(5, 1).blink);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
}

// ---- Lettering shown as characters --------------------------------------------------

TEST(GraphicsLettering, TheToolsLinesAndDigitsStandOnTheirRowsAsText) {
    draw_dechex_screen();
    auto glass = shown_whole(live_screen(), kCells80x30);
    EXPECT_TRUE(glass->problems.empty()) << glass->problems.front();

    // Rows 0-based: the terminal's row 11 is row 10 here.
    struct Line {
        int row, column, colour;
        std::string_view text;
    };
    for (Line line :
         {Line{10, 0, 14, "The whole part of Hex. number is"},
          Line{15, 0, 10, "The fractional part of Hex. number is"},
          Line{19, 0, 12, "Sorry, I can`t convert this number..."},
          Line{22, 0, 12, "Convertion is over"}, Line{25, 0, 12, "Convert another ?"}}) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(row_of(*glass, line.row), padded(line.text, line.column));
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const auto& cell = glass->cell(line.column + static_cast<int>(i), line.row);
            if (cell.text != " ") {
                EXPECT_EQ(cell.foreground, line.colour) << i;
            }
            EXPECT_EQ(cell.background, 0) << i;
        }
    }
    // The integer digits read as one number, FF, the first drawn (x = 620) in the column of its
    // middle; the fraction digit 8 in the column of its own.
    EXPECT_EQ(row_of(*glass, 12), std::string(77, ' ') + "FF ");
    EXPECT_EQ(glass->cell(77, 12).foreground, 14);
    EXPECT_EQ(glass->cell(78, 12).foreground, 14);
    EXPECT_EQ(row_of(*glass, 17), padded("8", 4));
    EXPECT_EQ(glass->cell(4, 17).foreground, 10);

    // The console text as it was; nothing else on the screen, and no dots left of the strokes.
    std::string split_line = row_of(*glass, 0);
    EXPECT_EQ(split_line.substr(0, kSplitLine.size()), kSplitLine);
    EXPECT_EQ(row_of(*glass, 1).substr(0, kLastStep.size()), kLastStep);
    for (int row : {2, 5, 9, 11, 13, 14, 16, 18, 20, 21, 23, 24, 26, 29})
        EXPECT_EQ(row_of(*glass, row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(braille_cells(*glass), "");
}

TEST(GraphicsLettering, TheDigitsOfANumberStandSideBySideInTheOrderTheyAreRead) {
    // Sixteen integer digits from the right (k = 1 at x = 620) and sixteen fraction digits from
    // the left (k = 1 at x = 25), so that each row reads 0 to F; a digit drawn again at its
    // place in another colour takes the cell of the one beneath.
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    start_graphics();
    for (int k = 1; k <= 16; ++k) {
        letter(640 - 20 * k, 190, 14, 1, kDigits.substr(static_cast<std::size_t>(16 - k), 1));
        letter(20 * k + 5, 270, 10, 1, kDigits.substr(static_cast<std::size_t>(k - 1), 1));
    }
    letter(20 * 3 + 5, 270, 11, 1, "2");  // the third fraction digit again, light cyan
    auto glass = shown_whole(live_screen(), kCells80x30);
    struct Number {
        int row, first_column;
        std::string colours;  // of each digit: y yellow, g light green, c light cyan
    };
    for (Number number :
         {Number{12, 63, std::string(16, 'y')}, Number{17, 4, "ggc" + std::string(13, 'g')}}) {
        SCOPED_TRACE("row " + std::to_string(number.row));
        EXPECT_EQ(row_of(*glass, number.row), padded(kDigits, number.first_column));
        for (int i = 0; i < 16; ++i) {
            char c = number.colours[static_cast<std::size_t>(i)];
            EXPECT_EQ(glass->cell(number.first_column + i, number.row).foreground, c == 'y'   ? 14
                                                                                   : c == 'g' ? 10
                                                                                              : 11)
                << i;
        }
    }
    EXPECT_EQ(braille_cells(*glass), "");
}

TEST(GraphicsLettering, OneMoreDigitRewritesOnlyTheCellsOfItsRow) {
    draw_dechex_screen();
    Screen& screen = live_screen();
    TerminalDouble glass = kCells80x30.double_of();
    glass.feed(show(screen, live_glass(), kCells80x30, true));
    glass.take_written();
    EXPECT_EQ(show(screen, live_glass(), kCells80x30, false), "");

    letter(kNewDigitX, kNewDigitY, 14, 1, "B");
    glass.feed(show(screen, live_glass(), kCells80x30, false));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    auto written = glass.take_written();
    ASSERT_FALSE(written.empty());
    for (auto [column, row] : written) {  // its box, and the cell beside the number it joins
        EXPECT_GE(column, kNewDigitX / 8);
        EXPECT_LE(column, 77);
        EXPECT_GE(row, kNewDigitY / 16);
        EXPECT_LE(row, (kNewDigitY + 29) / 16);
    }
    EXPECT_EQ(row_of(glass, 12), std::string(76, ' ') + "BFF ");
    EXPECT_EQ(differences(glass, *shown_whole(screen, kCells80x30)), "");
}

TEST(GraphicsLettering, FallsOrGivesWayAsTheScreenChangesAndOnlyWhatChangedIsRewritten) {
    struct Case {
        const char* name;
        void (*change)();
        int row;
        std::string shown;  // the row afterwards
        int colour;         // of its first character, or of the blanks' background
    };
    const std::string heading = "The whole part of Hex. number is";
    const Case cases[] = {
        {"the question rubbed out in black", [] { letter(5, 400, 0, 1, "Convert another ?"); }, 25,
         std::string(80, ' '), 0},
        {"the console band cleared black on green",
         [] {
             conio::textcolor(0);
             conio::textbackground(2);
             conio::clrscr();
         },
         10, std::string(80, ' '), 2},
        {"the question still standing below the cleared band",
         [] {
             conio::textcolor(0);
             conio::textbackground(2);
             conio::clrscr();
         },
         25, padded("Convert another ?"), 12},
        {"another digit in another colour over the 8", [] { letter(25, 270, 12, 1, "1"); }, 17,
         padded("1", 4), 12},
        {"the 8 drawn again in another colour", [] { letter(25, 270, 11, 1, "8"); }, 17,
         padded("8", 4), 11},
        {"console text written over the heading",
         [] {
             GotoXY(1, 11);
             TextColor(15);
             Write("abc");
         },
         10, padded("abc" + heading.substr(3)), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw_dechex_screen();
        Screen& screen = live_screen();
        TerminalDouble glass = kCells80x30.double_of();
        glass.feed(show(screen, live_glass(), kCells80x30, true));
        c.change();
        glass.feed(show(screen, live_glass(), kCells80x30, false));
        EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
        EXPECT_EQ(row_of(glass, c.row), c.shown);
        const auto& first = glass.cell(c.shown.find_first_not_of(' ') == std::string::npos
                                           ? 0
                                           : static_cast<int>(c.shown.find_first_not_of(' ')),
                                       c.row);
        EXPECT_EQ(first.text == " " ? first.background : first.foreground, c.colour);
        EXPECT_EQ(differences(glass, *shown_whole(screen, kCells80x30)), "");
        EXPECT_EQ(braille_cells(glass), "");
    }
}

// ---- Fewer than 30 rows ----------------------------------------------------------------

// The rows of the double that hold something, as text, trimmed.
std::vector<std::string> rows_holding_something(const TerminalDouble& glass, int rows) {
    std::vector<std::string> found;
    for (int row = 0; row < rows; ++row) {
        std::string text = row_of(glass, row);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty())
            found.push_back(text);
    }
    return found;
}

TEST(GraphicsCellRows, EveryRowThatHoldsSomethingKeepsARowOfItsOwnInOrder) {
    draw_dechex_screen();
    const std::vector<std::string> expected = {
        std::string(kSplitLine),
        std::string(kLastStep),
        "The whole part of Hex. number is",
        std::string(77, ' ') + "FF",
        "The fractional part of Hex. number is",
        "    8",
        "Sorry, I can`t convert this number...",
        "Convertion is over",
        "Convert another ?",
    };
    for (int rows = 24; rows <= 30; ++rows) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        Terminal terminal{kCells80x30.abilities, 80, rows};
        auto glass = shown_whole(live_screen(), terminal);
        EXPECT_TRUE(glass->problems.empty()) << glass->problems.front();
        EXPECT_EQ(rows_holding_something(*glass, rows), expected);
        // The rows left out are the lowest empty ones: above the lowest text, the rows are
        // where they are on a screen of 30.
        EXPECT_EQ(row_of(*glass, 22), padded("Convertion is over"));
    }
}

TEST(GraphicsCellRows, ARowThatMovesIsWrittenAgainAndTheGlassIsAsIfShownAfresh) {
    // dechex at the end of a pass at 24 rows: the band cleared to green, the question below
    // it moves up into a row the band's blank rows gave up; then the next pass begins.
    const Terminal terminal{kCells80x30.abilities, 80, 24};
    draw_dechex_screen();
    Screen& screen = live_screen();
    TerminalDouble glass = terminal.double_of();
    glass.feed(show(screen, live_glass(), terminal, true));
    auto steps = {
        +[] {
            conio::textcolor(0);
            conio::textbackground(2);
            conio::clrscr();
            letter(5, 400, 12, 1, "Convert another ?");
        },
        +[] {
            conio::textcolor(0);
            conio::textbackground(0);
            letter(5, 400, 0, 1, "Convert another ?");
            conio::printf("%s\n", "Будете переводить сами ? (y/n):"_cp866.data());
        },
    };
    for (auto step : steps) {
        step();
        glass.feed(show(screen, live_glass(), terminal, false));
        EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
        EXPECT_EQ(differences(glass, *shown_whole(screen, terminal), 24), "");
    }
    EXPECT_EQ(rows_holding_something(glass, 24),
              std::vector<std::string>{"Будете переводить сами ? (y/n):"});
}

TEST(GraphicsCellRows, MoreRowsOfTextThanTheTerminalHasLeaveOutTheTopmost) {
    start_graphics();
    for (int line = 1; line <= 25; ++line) {
        GotoXY(1, line);
        Write("line " + std::to_string(line));
    }
    RowsShown shown = pictures::rows_shown(live_screen(), 24);
    EXPECT_EQ(shown[0], 1);  // the first line is left out; the cursor is on the last
    EXPECT_EQ(shown[23], 24);
    GotoXY(1, 1);
    shown = pictures::rows_shown(live_screen(), 24);
    EXPECT_EQ(shown[0], 0);  // with the cursor on the first line, it stays
    EXPECT_EQ(shown[1], 2);
}

}  // namespace
