// The shell in a real terminal of 80 x 25, as a learner sees it: through the opening and the
// theory pages into the main menu, the highlight moved both ways round, `help` started and
// the menu drawn back over it, and "Выход" giving the terminal back as it was.
#include <gtest/gtest.h>

#include <string>

#include "console/screen/cp866.h"
#include "shell/pages.h"
#include "tests/shell/tutor_harness.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace tutor_test;

TEST(TutorTerminal, PagesMenuHelpAndExit) {
    ASSERT_TRUE(programs_built({"tutor", "opening", "help"}));
    // The learner's shell stays after tutor, as a terminal's would, so the terminal state
    // tutor leaves can be read from a live pane.
    // Rows enough for the opening's graphics screen in cells.
    TmuxOptions options;
    options.rows = 30;
    TmuxSession tmux(program_path("tutor") + "; echo \"tutor ended: $?\"; sleep 10", options);
    ASSERT_TRUE(tmux.started());
    // The shell keeps its screens off the learner's own: the terminal's alternate screen.
    ASSERT_TRUE(eventually([&] { return tmux.query("#{alternate_on}") == "1"; }));

    // The opening program shows something, and a key ends it.
    ASSERT_TRUE(eventually(
        [&] { return tmux.capture().text().find_first_not_of(" \n") != std::string::npos; }));
    tmux.send_text(" ");
    const shell::Page first = shell::TheoryPages[0];
    std::string page_one_start = console::cp866_to_utf8(first[1].text).substr(0, 40);
    ASSERT_TRUE(tmux.wait_for_text(page_one_start)) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(pane.row(row), page_row(first, row)) << row;
    }
    EXPECT_EQ(pane.attr(7, 2), first[1].colour);
    EXPECT_FALSE(tmux.cursor().visible);

    // Pages 2 to 4, one key each, then the menu over page 4.
    tmux.send_text("   ");
    ASSERT_TRUE(tmux.wait_for_text("Рассмотрим их:")) << tmux.capture().text();
    tmux.send_text(" ");
    ASSERT_TRUE(eventually([&] {
        return bool(shows_menu(tmux.capture(), kMainMenu, kMainColumn, 1));
    })) << shows_menu(tmux.capture(), kMainMenu, kMainColumn, 1).message();
    pane = tmux.capture();
    const shell::Page fourth = shell::TheoryPages[3];
    EXPECT_EQ(columns(pane.row(5), 1, 24), columns(page_row(fourth, 5), 1, 24));
    EXPECT_EQ(pane.row(19), page_row(fourth, 19));

    // Up past the top, Down past the bottom.
    tmux.send_key("Up");
    EXPECT_TRUE(
        eventually([&] { return bool(shows_menu(tmux.capture(), kMainMenu, kMainColumn, 7)); }));
    tmux.send_key("Down");
    EXPECT_TRUE(
        eventually([&] { return bool(shows_menu(tmux.capture(), kMainMenu, kMainColumn, 1)); }));

    // help runs on a cleared screen, showing what it shows anywhere; a key turns each of its
    // three pages, and after the last the menu comes back over its last screen.
    tmux.send_key("Enter");
    PaneCapture help;
    for (const char* keys : {"", " ", "  "}) {
        const Snapshot page = run_headless("help", keys).last();
        ASSERT_TRUE(eventually([&] {
            help = tmux.capture();
            return help.row(1) == page.row(1) && help.row(24) == page.row(24);
        })) << tmux.capture().text();
        tmux.send_text(" ");
    }
    ASSERT_TRUE(eventually([&] {
        return bool(shows_menu(tmux.capture(), kMainMenu, kMainColumn, 1));
    })) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row(1), help.row(1));
    EXPECT_EQ(columns(pane.row(4), 1, 24), columns(help.row(4), 1, 24));
    EXPECT_EQ(pane.row(20), help.row(20));

    // "Выход": the shell ends with 0 and the learner's own screen is back.
    tmux.send_key("Up");
    EXPECT_TRUE(
        eventually([&] { return bool(shows_menu(tmux.capture(), kMainMenu, kMainColumn, 7)); }));
    tmux.send_key("Enter");
    EXPECT_TRUE(tmux.wait_for_text("tutor ended: 0")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_TRUE(tmux.cursor().visible);
}

}  // namespace
