// hexdec in a real terminal, as a learner sees it: the worked example through tmux, the pane
// read back row by row, text and colour.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

TEST(HexdecTerminal, WorkedExampleAndEnd) {
    TmuxSession tmux(program_path("hexdec"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("(y/n)")) << tmux.capture().text();
    PaneCapture screen = tmux.capture();
    EXPECT_TRUE(line_shows(screen, 1, {{std::string("Пе") + "p" + "евод чисел из HEX в DEC", 14}}));
    EXPECT_TRUE(line_shows(screen, 2, {{"Переведете сами ? (y/n)", 11}}));

    tmux.send_text("n");
    ASSERT_TRUE(tmux.wait_for_text_gone("HEX в DEC")) << tmux.capture().text();
    tmux.send_text("1a");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("дробную")) << tmux.capture().text();
    tmux.send_text("8");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("E+01")) << tmux.capture().text();
    EXPECT_FALSE(tmux.cursor().visible);

    screen = tmux.capture();
    EXPECT_TRUE(line_shows(screen, 1, {{"Введите целую часть шестнадцатиричного числа:", 3}}));
    EXPECT_TRUE(line_shows(screen, 2, {{"1a", 2}}));
    EXPECT_TRUE(line_shows(screen, 3, {{"Введите дробную часть шестнадцатиричного числа:", 3}}));
    EXPECT_TRUE(line_shows(screen, 4, {{"8", 2}}));
    EXPECT_TRUE(line_shows(screen, 5, {{"Введенное Hex число --> 1a.8", 10}}));
    EXPECT_TRUE(row_is_blank(screen, 6));
    EXPECT_TRUE(line_shows(screen, 7,
                           {{"У меня Dec число получилось --> ", 3},
                            {"1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01", 10}}));
    EXPECT_TRUE(row_is_blank(screen, 8));

    // Any key brings the continue question; n ends the program, its screen left standing.
    tmux.send_text(" ");
    ASSERT_TRUE(tmux.wait_for_text("Продолжить ? (y/n)")) << tmux.capture().text();
    EXPECT_TRUE(line_shows(tmux.capture(), 8, {{"Продолжить ? (y/n)", 11}}));
    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    // The terminal's cursor is put below the screen, which may scroll it up a row.
    screen = tmux.capture();
    const int r = row_of(screen, "У меня Dec");
    EXPECT_TRUE(r == 7 || r == 6) << screen.text();
    EXPECT_TRUE(line_shows(screen, r,
                           {{"У меня Dec число получилось --> ", 3},
                            {"1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01", 10}}));
    EXPECT_TRUE(line_shows(screen, r + 1, {{"Продолжить ? (y/n)", 11}}));
}
