// dechex in a real terminal, as a learner sees it: one pass in demonstration mode through tmux
// at 80 x 30, where the graphics screen is shown in braille cells with the console text as
// text. The pane is read back row by row, text and colour.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

namespace {

bool is_braille(const std::string& utf8) {
    // U+2801..U+28FF: E2 A0 81 .. E2 A3 BF; U+2800 is a pattern with no dot.
    return utf8.size() == 3 && static_cast<unsigned char>(utf8[0]) == 0xE2 &&
           (static_cast<unsigned char>(utf8[1]) & 0xFC) == 0xA0 && utf8 != "\xE2\xA0\x80";
}

// Cells of the pane (columns and rows 1-based, both ends included) showing drawn pixels in
// `colour`.
int lit_cells(const PaneCapture& pane, int left, int top, int right, int bottom, int colour) {
    int lit = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const PaneCell& cell = pane.cell(column, row);
            lit += is_braille(cell.text) && cell.foreground == colour;
        }
    }
    return lit;
}

// Whether the pane comes to show more than `at_least` such cells: tmux may take a moment to
// show all of a frame.
bool shows(TmuxSession& tmux, int left, int top, int right, int bottom, int colour, int at_least) {
    return eventually(
        [&] { return lit_cells(tmux.capture(), left, top, right, bottom, colour) > at_least; });
}

}  // namespace

TEST(DechexTerminal, DemonstrationPassAndEnd) {
    TmuxOptions options;
    options.columns = 80;
    options.rows = 30;
    TmuxSession tmux(program_path("dechex"), options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Будете переводить сами ? (y/n):")) << tmux.capture().text();
    EXPECT_EQ(tmux.capture().attr(1, 1), 0x07);

    // The answer's echo is black on black: it takes the first column unseen.
    tmux.send_text("n");
    ASSERT_TRUE(tmux.wait_for_text("Введите переводимое число:")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.attr(1, 2), 0x00);
    EXPECT_EQ(pane.row_trimmed(2).substr(1), "Введите переводимое число:");

    tmux.send_text("255.5");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Остаток 15.000000")) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1),
              "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000");
    EXPECT_EQ(pane.row_trimmed(2),
              "255.000000 : 16 = 15.000000(целая часть)  ...Остаток 15.000000");
    EXPECT_EQ(pane.attr(1, 2), 0x07);
    // The heading at y = 160 and the first digit at x = 620, y = 190, in yellow.
    EXPECT_TRUE(shows(tmux, 1, 11, 60, 12, 14, 20)) << tmux.capture().text();
    EXPECT_TRUE(shows(tmux, 78, 12, 80, 14, 14, 0)) << tmux.capture().text();
    EXPECT_EQ(lit_cells(pane, 76, 13, 77, 14, 14), 0) << pane.text();

    // The second digit, the key before the fraction, and the fraction's one digit.
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("0.937500")) << tmux.capture().text();
    EXPECT_TRUE(shows(tmux, 76, 13, 77, 14, 14, 0)) << tmux.capture().text();
    tmux.send_text("x");
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("Целая часть + Остаток= 0.000000")) << tmux.capture().text();
    tmux.send_text("x");
    ASSERT_TRUE(shows(tmux, 1, 22, 40, 24, 12, 10)) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(2),
              "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000");
    // The fraction heading at y = 230 and the digit 8 at x = 25, y = 270, in light green.
    EXPECT_TRUE(shows(tmux, 1, 15, 60, 16, 10, 20)) << tmux.capture().text();
    EXPECT_TRUE(shows(tmux, 4, 17, 6, 19, 10, 0)) << tmux.capture().text();

    // The band is cleared black on green and the question drawn below it in light red.
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text_gone("Целая и дробная")) << tmux.capture().text();
    ASSERT_TRUE(shows(tmux, 1, 26, 30, 27, 12, 10)) << tmux.capture().text();
    pane = tmux.capture();
    // Console text on the graphics screen is shown as text: the cleared band is green cells.
    for (int row : {1, 12, 25})
        EXPECT_EQ(pane.cell(40, row).background, 2) << "row " << row;
    EXPECT_EQ(lit_cells(pane, 1, 1, 80, 25, 14), 0) << pane.text();

    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}
