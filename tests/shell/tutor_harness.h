// What the shell's tests share: the menus as the learner is to see them, screen rows read by
// column, and a folder holding a copy of `tutor` with the programs a test chooses beside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/pages.h"
#include "tests/support/headless_run.h"
#include "tests/support/temp_dir.h"

namespace tutor_test {

// One menu item as it stands on screen: blanks, label, blanks (25 characters in all).
struct MenuLabel {
    int before;
    std::string_view label;
    int after;
    std::string text() const {
        return std::string(static_cast<std::size_t>(before), ' ') + std::string(label) +
               std::string(static_cast<std::size_t>(after), ' ');
    }
};
using MenuLabels = std::vector<MenuLabel>;

inline const MenuLabels kMainMenu = {{9, "Помощь", 10},
                                     {9, "Начало", 10},
                                     {9, "Таблица", 9},
                                     {2, "Перевод из десятичной", 2},
                                     {2, "Перевод в десятичную", 3},
                                     {2, "2-8-16-ричные переводы", 1},
                                     {10, "Выход", 10}};
inline const MenuLabels kFromDecimalMenu = {{9, "Помощь", 10},
                                            {9, "Начало", 10},
                                            {9, "Таблица", 9},
                                            {4, "Из 10-ной в 2-ную", 4},
                                            {4, "Из 10-ной в 8-ную", 4},
                                            {4, "Из 10-ной в 16-ную", 3},
                                            {10, "Выход", 10}};
inline const MenuLabels kToDecimalMenu = {{9, "Помощь", 10},
                                          {9, "Начало", 10},
                                          {9, "Таблица", 9},
                                          {4, "Из 2-ной в 10-ную", 4},
                                          {4, "Из 8-ной в 10-ную", 4},
                                          {4, "Из 16-ной в 10-ную", 3},
                                          {10, "Выход", 10}};
inline const MenuLabels kBinaryOctHexMenu = {{9, "Помощь", 10},
                                             {9, "Таблица", 9},
                                             {4, "Из 2-ной в 8-ную", 5},
                                             {4, "Из 2-ной  16-ную", 5},
                                             {4, "Из 8-ной  в 2-ную", 4},
                                             {4, "Из 16-ной в 2-ную", 4},
                                             {9, "Выход", 11}};

inline constexpr int kMainColumn = 25;
inline constexpr int kMenuTop = 4;  // the row of every menu's first item
inline constexpr int kSectionColumn = 35;
inline constexpr std::uint8_t kHighlighted = 0x1E;  // yellow on blue
inline constexpr std::uint8_t kPlain = 0x21;        // blue on green

// `count` characters of a UTF-8 row from column `from` (1-based).
std::string columns(const std::string& row, int from, int count);

// The last row of the menu's block of items, one a row from kMenuTop.
inline int menu_bottom(const MenuLabels& menu) {
    return kMenuTop + static_cast<int>(menu.size()) - 1;
}

// Whether the rows from kMenuTop on, from `column`, show the menu, item `selected`
// highlighted: on a snapshot or on a terminal's pane, anything with row(r) as UTF-8 and
// attr(x, y).
template <typename Screen>
testing::AssertionResult shows_menu(const Screen& screen, const MenuLabels& menu, int column,
                                    int selected);

// Whether the screen shows nothing but the menu.
testing::AssertionResult shows_only_menu(const Snapshot& screen, const MenuLabels& menu, int column,
                                         int selected);

// Whether the screen shows `page` from row 1, each line on its row in its colour, on black,
// and blanks past its lines. A line wider than the screen wraps onto the next row.
testing::AssertionResult shows_page(const Snapshot& screen, shell::Page page);

// The 80 characters of a row of the page as the screen shows them.
std::string page_row(shell::Page page, int row);

// A folder holding a copy of `tutor` and, beside it, the programs a test puts there. Copies,
// not links: `tutor` finds its programs through its own file's place.
class Installation {
  public:
    Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Puts program `from` of the build into the folder as `as`.
    void add(std::string_view as, std::string_view from) const;
    // Every tool and companion of the package, each as the stand-in.
    void add_stand_ins(const std::vector<std::string_view>& names) const;
    const std::filesystem::path& folder() const { return folder_.path(); }
    RunResult run(std::string_view keys, const RunOptions& options = {}) const;

  private:
    TempDir folder_{"tutor-install"};
};

// The key presses that dismiss `n` pages.
inline std::string page_keys(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Keys that move the highlight of a menu of `items` items from item `from` to item `to` with
// Down, then Enter.
std::string choose(int from, int to, int items = 7);

template <typename Screen>
testing::AssertionResult shows_menu(const Screen& screen, const MenuLabels& menu, int column,
                                    int selected) {
    for (int n = 1; n <= static_cast<int>(menu.size()); ++n) {
        int row = kMenuTop + n - 1;
        std::string expected = menu[static_cast<std::size_t>(n - 1)].text();
        std::string shown = columns(screen.row(row), column, 25);
        if (shown != expected) {
            return testing::AssertionFailure()
                   << "row " << row << " shows [" << shown << "], not [" << expected << "]\n"
                   << screen.text();
        }
        int colours = n == selected ? kHighlighted : kPlain;
        for (int x = column; x < column + 25; ++x) {
            if (static_cast<int>(screen.attr(x, row)) != colours) {
                return testing::AssertionFailure()
                       << "row " << row << " column " << x << " has colours "
                       << static_cast<int>(screen.attr(x, row)) << ", not " << colours;
            }
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace tutor_test
