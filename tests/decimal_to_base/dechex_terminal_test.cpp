// dechex in a real terminal, as a learner sees it: one pass in demonstration mode through tmux
// at 80 x 30, where the graphics screen is shown in character cells, its lettering and the
// console text as text. The pane is read back row by row, text and colour.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

namespace {

bool is_braille(const std::string& utf8) {
    // U+2800..U+28FF: E2 A0 80 .. E2 A3 BF.
    return utf8.size() == 3 && static_cast<unsigned char>(utf8[0]) == 0xE2 &&
           (static_cast<unsigned char>(utf8[1]) & 0xFC) == 0xA0;
}

// Whether the pane comes to show `text` as row `row` (1-based, without trailing blanks): tmux
// may take a moment to show all of a frame.
bool shows_row(TmuxSession& tmux, int row, const std::string& text) {
    return eventually([&] { return tmux.capture().row_trimmed(row) == text; });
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
    // The heading at y = 160 and the first digit at x = 620, y = 190, in yellow, as text.
    const std::string heading = "The whole part of Hex. number is";
    EXPECT_TRUE(shows_row(tmux, 11, heading)) << tmux.capture().text();
    EXPECT_TRUE(shows_row(tmux, 13, std::string(78, ' ') + "F")) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.attr(1, 11), 0x0E);
    EXPECT_EQ(pane.attr(79, 13), 0x0E);

    // The second digit beside the first, so that they read as one number, the key before
    // the fraction, and the fraction's one digit.
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("0.937500")) << tmux.capture().text();
    EXPECT_TRUE(shows_row(tmux, 13, std::string(77, ' ') + "FF")) << tmux.capture().text();
    EXPECT_EQ(tmux.capture().attr(78, 13), 0x0E);
    tmux.send_text("x");
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("Целая часть + Остаток= 0.000000")) << tmux.capture().text();
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("Convertion is over")) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(2),
              "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000");
    // The fraction heading at y = 230 and the digit 8 at x = 25, y = 270, in light green; the
    // end message at y = 350 in light red.
    EXPECT_EQ(pane.row_trimmed(16), "The fractional part of Hex. number is") << pane.text();
    EXPECT_EQ(pane.attr(1, 16), 0x0A);
    EXPECT_EQ(pane.row_trimmed(18), "    8") << pane.text();
    EXPECT_EQ(pane.attr(5, 18), 0x0A);
    EXPECT_EQ(pane.row_trimmed(23), "Convertion is over") << pane.text();
    EXPECT_EQ(pane.attr(1, 23), 0x0C);
    EXPECT_EQ(pane.row_trimmed(11), heading);
    EXPECT_EQ(pane.row_trimmed(13), std::string(77, ' ') + "FF");

    // The band is cleared black on green, the lettering in it with it, and the question drawn
    // below it in light red.
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text_gone("Целая и дробная")) << tmux.capture().text();
    ASSERT_TRUE(shows_row(tmux, 26, "Convert another ?")) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.attr(1, 26), 0x0C);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(pane.row_trimmed(row), "") << "row " << row;
        EXPECT_EQ(pane.cell(40, row).background, 2) << "row " << row;
    }
    for (int row = 1; row <= 30; ++row)
        for (int column = 1; column <= 80; ++column)
            EXPECT_FALSE(is_braille(pane.cell(column, row).text)) << column << "," << row;

    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}
