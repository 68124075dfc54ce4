// The road of one conversion in a real terminal of 80 x 25, as a learner drives it: from
// `tutor` into the to-decimal section, `hexdec` with 1a and 8, the section menu back over
// the tool's last screen, "Выход", and item 7 of the main menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/tutor_harness.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace tutor_test;

TEST(RoadTerminal, OneConversionFromTheShell) {
    ASSERT_TRUE(programs_built({"tutor", "opening", "hexdec"}));
    TmuxSession tmux(program_path("tutor") + "; echo \"tutor ended: $?\"; sleep 10");
    ASSERT_TRUE(tmux.started());
    auto menu_is = [&](const MenuLabels& menu, int column, int item) {
        return eventually([&] { return bool(shows_menu(tmux.capture(), menu, column, item)); });
    };

    ASSERT_TRUE(eventually(
        [&] { return tmux.capture().text().find_first_not_of(" \n") != std::string::npos; }));
    tmux.send_text(" ");  // the opening program
    ASSERT_TRUE(tmux.wait_for_text("ТЬМА")) << tmux.capture().text();
    tmux.send_text("    ");  // the four theory pages
    ASSERT_TRUE(menu_is(kMainMenu, kMainColumn, 1)) << tmux.capture().text();
    for (int i = 0; i < 4; ++i)
        tmux.send_key("Down");
    ASSERT_TRUE(menu_is(kMainMenu, kMainColumn, 5)) << tmux.capture().text();
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Перевод чисел из 2, 8 или 16-ной системы счисления в 10-ную:"))
        << tmux.capture().text();
    tmux.send_text(" ");
    ASSERT_TRUE(menu_is(kToDecimalMenu, kSectionColumn, 1)) << tmux.capture().text();
    for (int i = 0; i < 5; ++i)
        tmux.send_key("Down");
    ASSERT_TRUE(menu_is(kToDecimalMenu, kSectionColumn, 6)) << tmux.capture().text();

    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Переведете сами ? (y/n)")) << tmux.capture().text();
    tmux.send_text("n");
    ASSERT_TRUE(tmux.wait_for_text("Введите целую часть шестнадцатиричного числа:"))
        << tmux.capture().text();
    tmux.send_text("1a");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите дробную часть шестнадцатиричного числа:"))
        << tmux.capture().text();
    tmux.send_text("8");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01"))
        << tmux.capture().text();
    tmux.send_text(" ");
    ASSERT_TRUE(tmux.wait_for_text("Продолжить ? (y/n)")) << tmux.capture().text();
    PaneCapture tool = tmux.capture();

    // "n" ends the tool; the section menu comes back over its screen, item 6 highlighted.
    tmux.send_text("n");
    ASSERT_TRUE(menu_is(kToDecimalMenu, kSectionColumn, 6)) << tmux.capture().text();
    PaneCapture back = tmux.capture();
    for (int row = 1; row <= 25; ++row) {
        if (row >= kMenuTop && row <= menu_bottom(kToDecimalMenu)) {
            EXPECT_EQ(columns(back.row(row), 1, 34), columns(tool.row(row), 1, 34)) << row;
        } else {
            EXPECT_EQ(back.row(row), tool.row(row)) << row;
        }
    }

    tmux.send_key("Down");
    ASSERT_TRUE(menu_is(kToDecimalMenu, kSectionColumn, 7));
    tmux.send_key("Enter");
    ASSERT_TRUE(menu_is(kMainMenu, kMainColumn, 7)) << tmux.capture().text();
    EXPECT_EQ(tmux.capture().row(1), padded(""));
    tmux.send_key("Enter");
    EXPECT_TRUE(tmux.wait_for_text("tutor ended: 0")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
}

}  // namespace
