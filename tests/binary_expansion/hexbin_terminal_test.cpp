// hexbin in a real terminal, as a learner sees it: one pass of the worked example through
// tmux, the pane read back row by row, text and colour.
#include <gtest/gtest.h>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

TEST(HexbinTerminal, WorkedExampleAndEnd) {
    TmuxSession tmux(program_path("hexbin"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("(y/n)")) << tmux.capture().text();

    tmux.send_text("n");
    ASSERT_TRUE(tmux.wait_for_text("HEX числа:")) << tmux.capture().text();
    tmux.send_text("ad");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("дробную")) << tmux.capture().text();
    tmux.send_text("A");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Повторить")) << tmux.capture().text();

    PaneCapture screen = tmux.capture();
    EXPECT_TRUE(row_shows(screen, 1, {{"Пеpевод чисел из HEX в BIN", 14}}));
    EXPECT_TRUE(row_shows(screen, 2, {{"Переведете сами ? (y/n)", 3}}));
    EXPECT_TRUE(row_shows(screen, 3, {{"Введите целую часть переводимого HEX числа:ad", 2}}));
    EXPECT_TRUE(row_is_blank(screen, 4));
    EXPECT_TRUE(row_shows(screen, 5, {{"Целая часть HEX числа ---> ad", 10}}));
    EXPECT_TRUE(row_shows(screen, 6, {{"Целая часть BIN числа --->  1010 1101 ", 10}}));
    EXPECT_TRUE(row_shows(screen, 7, {{"Введите дробную часть переводимого HEX числа:A", 2}}));
    EXPECT_TRUE(row_is_blank(screen, 8));
    EXPECT_TRUE(row_shows(screen, 9, {{"Дробная часть HEX числа---> A", 10}}));
    EXPECT_TRUE(row_shows(screen, 10, {{"Дробная часть BIN числа --->  1010 ", 10}}));
    EXPECT_TRUE(row_shows(screen, 11, {{"Повторить ? (y/n) ", 13}}));
    EXPECT_FALSE(tmux.cursor().visible);

    // n clears the screen and ends the program.
    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_FALSE(tmux.capture().text().find("Повторить") != std::string::npos);
}
