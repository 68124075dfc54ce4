// binhex in a real terminal, as a learner sees it: one pass of the worked example through
// tmux, the pane read back row by row, text and colour.
#include <gtest/gtest.h>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

// Keys and waits alternate in one tmux session: each wait names text that marks the program's
// answer to the keys before it, so neither the next keys nor a capture runs ahead of the screen.
// The waits are ASSERTs, since later steps depend on them; the row checks are EXPECTs, so one run
// reports every row that differs.
TEST(BinhexTerminal, WorkedExampleAndEnd) {
    TmuxSession tmux(program_path("binhex"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("(y/n)")) << tmux.capture().text();
    PaneCapture screen = tmux.capture();
    EXPECT_TRUE(row_shows(screen, 1, {{"Пеpевод чисел из BIN в HEX", 14}}));
    EXPECT_TRUE(row_shows(screen, 2, {{"Переведете сами ? (y/n)", 11}}));

    tmux.send_text("n");
    // The title must vanish first, because the number entry starts on a cleared screen with its
    // prompt on row 1.
    ASSERT_TRUE(tmux.wait_for_text_gone("Пеpевод")) << tmux.capture().text();
    tmux.send_text("1011");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("дробную")) << tmux.capture().text();
    tmux.send_text("1");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Продолжить ? (y/n)")) << tmux.capture().text();

    // The earlier capture still holds the question screen, so the pane is read again.
    screen = tmux.capture();
    EXPECT_TRUE(row_shows(screen, 1, {{"Введите целую часть двоичного числа:", 3}}));
    EXPECT_TRUE(row_shows(screen, 2, {{"1011", 2}}));
    EXPECT_TRUE(row_shows(screen, 3, {{"Введите дробную часть двоичного числа:", 3}}));
    EXPECT_TRUE(row_shows(screen, 4, {{"1", 2}}));
    EXPECT_TRUE(row_shows(screen, 5, {{"Введенное Bin число --> 1011.1", 10}}));
    EXPECT_TRUE(row_is_blank(screen, 6));
    EXPECT_TRUE(row_shows(screen, 7, {{"Сгруппируем целую часть BIN числа по 4 цифры :", 3}}));
    EXPECT_TRUE(row_shows(screen, 8, {{" 1011", 10}}));
    EXPECT_TRUE(row_shows(screen, 9, {{"Сгруппируем дробную часть BIN числа по 4 цифры :", 3}}));
    // The single fraction digit is padded with zeros on the right: 1 becomes 1000, hence the 8 in
    // the result, while 1011 already fills its group and gives B.
    EXPECT_TRUE(row_shows(screen, 10, {{" 1000", 10}}));
    EXPECT_TRUE(row_is_blank(screen, 11));
    EXPECT_TRUE(row_is_blank(screen, 12));
    EXPECT_TRUE(row_shows(screen, 13, {{"Переведенное число -->", 3}, {" B. 8", 10}}));
    EXPECT_TRUE(row_shows(screen, 14, {{"Продолжить ? (y/n)", 11}}));
    EXPECT_FALSE(tmux.cursor().visible);

    // n ends the program and leaves its last screen standing.
    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_NE(tmux.capture().text().find("Переведенное число --> B. 8"), std::string::npos)
        << tmux.capture().text();
}
