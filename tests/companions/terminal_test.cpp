// The companions in a real terminal, as a learner's terminal shows them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

TEST(CompanionsInATerminal, TableShowsItsColumnsInColourAndEndsOnTheSecondPage) {
    TmuxSession tmux(program_path("table"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Нажмите любую клавишу")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1), "                   СИСТЕМЫ СЧИСЛЕНИЯ: таблица чисел (1 из 2)");
    EXPECT_EQ(pane.row_trimmed(19),
              "  │   1101 │  15 │  13 │   D │  │  11101 │  35 │  29 │  1D │"
              "  │ 13 │   8192 │");
    EXPECT_EQ(pane.attr(10, 19), 0x0A);
    EXPECT_EQ(pane.attr(15, 19), 0x0D);
    EXPECT_EQ(pane.attr(27, 19), 0x0B);
    EXPECT_EQ(pane.attr(1, 1), 0x1F);
    // An arrow key is one key here: it turns the page, and the next key ends the table.
    tmux.send_key("Down");
    ASSERT_TRUE(tmux.wait_for_text("(2 из 2)")) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(21), "                 │  F │ 1111 │");
    EXPECT_EQ(pane.attr(21, 21), 0x0B);
    EXPECT_EQ(pane.attr(27, 21), 0x0A);
    tmux.send_key("Down");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(CompanionsInATerminal, OpeningEndsOnAKeyPressedWhileItsTitleIsShown) {
    TmuxOptions options;
    options.rows = 30;  // the picture of the graphics screen takes 80 x 30 cells
    TmuxSession tmux(program_path("opening"), options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Нажмите любую клавишу")) << tmux.capture().text();
    ASSERT_TRUE(tmux.wait_for_text("0 1 2 3 4 5 6 7 8 9 A B C D E F")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_NE(pane.text().find("СИСТЕМЫ СЧИСЛЕНИЯ"), std::string::npos);
    // The drawn lettering is shown as text, in its colours, on the rows of its middles.
    EXPECT_EQ(pane.row_trimmed(3), std::string(22, ' ') + "NUMBER SYSTEMS");
    EXPECT_EQ(pane.attr(23, 3), 0x0E);
    EXPECT_EQ(pane.row_trimmed(10), std::string(20, ' ') + "DEC           173.625");
    EXPECT_EQ(pane.attr(21, 10), 0x0B);
    EXPECT_EQ(pane.attr(35, 10), 0x0F);
    EXPECT_EQ(pane.row_trimmed(28), std::string(8, ' ') + "0 1 2 3 4 5 6 7 8 9 A B C D E F");
    EXPECT_EQ(pane.attr(9, 28), 0x02);
    tmux.send_text("q");
    EXPECT_EQ(tmux.wait_for_exit(3000), 0) << tmux.capture().text();
}

// A terminal of 24 rows, the size most open at, shows every page of help and table whole:
// its title on the first row, its footer on the last, every row between as the screen has
// it, in its colours.
TEST(CompanionsInATerminal, HelpAndTableShowEveryPageWholeOn24Rows) {
    struct Companion {
        std::string program;
        int pages;
    };
    for (const Companion& companion : {Companion{"help", 3}, Companion{"table", 2}}) {
        SCOPED_TRACE(companion.program);
        TmuxOptions options;
        options.rows = 24;
        TmuxSession tmux(program_path(companion.program), options);
        ASSERT_TRUE(tmux.started());
        for (int page = 1; page <= companion.pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            const std::string keys(static_cast<std::size_t>(page - 1), ' ');
            const Snapshot screen = run_headless(companion.program, keys).last();
            PaneCapture pane;
            const auto shows_rows_1_to_24 = [&] {
                pane = tmux.capture();
                for (int row = 1; row <= 24; ++row) {
                    if (pane.row(row) != screen.row(row))
                        return false;
                }
                return true;
            };
            ASSERT_TRUE(eventually(shows_rows_1_to_24)) << pane.text();
            EXPECT_NE(pane.row(1).find("(" + std::to_string(page) + " из "), std::string::npos);
            EXPECT_NE(pane.row(24).find("Нажмите любую клавишу"), std::string::npos);
            for (int row = 1; row <= 24; ++row) {
                for (int x = 1; x <= 80; ++x) {
                    if (pane.cell(x, row).text != " ") {
                        EXPECT_EQ(pane.attr(x, row), screen.attr(x, row)) << x << ", " << row;
                    }
                }
            }
            tmux.send_text(" ");
        }
        EXPECT_EQ(tmux.wait_for_exit(), 0);
    }
}
