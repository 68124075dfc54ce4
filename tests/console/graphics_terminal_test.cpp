// The graphics screen through real terminals: tmux, which shows no pictures, gets the cell
// rendering, with the lettering and the console text as text; a terminal that answers the
// kitty or sixel query (played here over a pseudo-terminal) gets the picture, sized to its
// cells.
#include "tests/console/graphics_terminal.h"

#include <gtest/gtest.h>

#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"
#include "tests/support/png_read.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

namespace {

bool is_braille(const std::string& utf8) {
    // U+2800..U+28FF: E2 A0 80 .. E2 A3 BF.
    return utf8.size() == 3 && static_cast<unsigned char>(utf8[0]) == 0xE2 &&
           (static_cast<unsigned char>(utf8[1]) & 0xFC) == 0xA0;
}

// The picture as the headless run of the same program leaves it after the keys.
Picture layout_picture(std::string_view keys = "") {
    RunResult run = run_headless("canvas_layout", keys);
    if (run.snapshots.empty() || !run.last().graphics())
        return Picture{};
    return read_png(run.last().png_path);
}

}  // namespace

TEST(GraphicsTerminal, TmuxShowsTheLetteringAndTheConsoleTextAsText) {
    TmuxOptions options;
    options.columns = 80;
    options.rows = 30;
    TmuxSession tmux(program_path("canvas_layout"), options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Convert another ?")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1),
              "Целая и дробная части числа 255.100000 - 255.000000 и 0.100000");
    EXPECT_EQ(pane.attr(1, 1), 0x07);

    // Each drawn line on the row that holds its middle, from the column of its x, in its
    // colour on black.
    struct Line {
        int row, attr;
        const char* text;
    };
    for (Line line : {Line{11, 0x0E, "The whole part of Hex. number is"},
                      Line{16, 0x0A, "The fractional part of Octal number is"},
                      Line{20, 0x0C, "Sorry, I can`t convert this number..."},
                      Line{23, 0x0C, "Convertion is over"}, Line{26, 0x0C, "Convert another ?"}}) {
        EXPECT_EQ(pane.row_trimmed(line.row), line.text) << pane.text();
        EXPECT_EQ(pane.attr(1, line.row), line.attr) << line.text;
    }
    // The digits 20 pixels apart, two or three columns apart, read in their order.
    EXPECT_EQ(pane.row_trimmed(13), std::string(76, ' ') + "F F");
    EXPECT_EQ(pane.attr(77, 13), 0x0E);
    std::string fraction;
    for (int column = 1; column <= 80; ++column) {
        const PaneCell& cell = pane.cell(column, 18);
        if (cell.text == " ")
            continue;
        fraction += cell.text;
        EXPECT_EQ(pane.attr(column, 18), 0x0A) << column;
    }
    EXPECT_EQ(fraction, "1999999999999A");
    EXPECT_EQ(pane.cell(5, 18).text, "1");
    // Nothing else: no dots of the strokes around the characters.
    for (int row = 2; row <= 30; ++row)
        for (int column = 1; column <= 80; ++column)
            EXPECT_FALSE(is_braille(pane.cell(column, row).text)) << column << "," << row << "\n"
                                                                  << pane.text();

    // One more digit: the terminal gets it in its place.
    tmux.send_text("d");
    ASSERT_TRUE(eventually([&] { return tmux.capture().cell(74, 13).text == "7"; }))
        << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(13), std::string(73, ' ') + "7  F F");
    EXPECT_EQ(pane.attr(74, 13), 0x0C);  // drawn in the colour in force, light red

    tmux.send_text("x");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(GraphicsTerminal, ATerminalThatAnswersThePictureQueryGetsThePictureAtItsCellSize) {
    Picture expected = layout_picture();
    Picture with_digit = layout_picture("d");
    struct Case {
        const char* name;
        const char* answers;  // to the kitty query, the cell size query, the device attributes
        int cell_width, cell_height, columns, rows;
    };
    for (Case c : {Case{"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c", 8, 16, 80, 30},
                   Case{"sixel", "\x1b[6;20;10t\x1b[?62;4;22c", 10, 20, 64, 25}}) {
        SCOPED_TRACE(c.name);
        PlayedTerminalOptions options;
        options.columns = c.columns;
        options.rows = c.rows;
        options.cell_width = c.cell_width;
        options.cell_height = c.cell_height;
        options.answers = c.answers;
        PlayedTerminal terminal(program_path("canvas_layout"), options);
        ASSERT_TRUE(terminal.started());
        terminal.read_until_quiet();
        ASSERT_TRUE(terminal.answered()) << "no start-up queries came";
        TerminalDouble glass(c.columns, c.rows, c.cell_width, c.cell_height);
        glass.feed(terminal.shown());
        for (const std::string& problem : glass.problems) {
            EXPECT_TRUE(problem.find("kitty") == std::string::npos &&
                        problem.find("sixel") == std::string::npos)
                << problem;
        }
        if (std::string_view(c.name) == "kitty") {
            ASSERT_EQ(glass.kitty_pictures, 1);
            const auto& picture = glass.kitty_images().at(0);
            EXPECT_EQ(picture.image.width, 640);
            EXPECT_EQ(picture.image.height, 480);
            EXPECT_EQ(picture.scaled_columns, 0);  // one picture pixel on one screen pixel
            EXPECT_EQ(picture.column, 0);
            EXPECT_EQ(picture.row, 0);
        } else {
            EXPECT_EQ(glass.sixel_pictures, 1);
        }
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                wrong += glass.pixel(x, y) != expected.at(x, y);
        EXPECT_EQ(wrong, 0);

        terminal.send("x");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
}
