// The menu engine: one list of items, drawn over whatever is on screen, driven by the arrow
// keys and chosen with Enter.
#include <algorithm>

#include "console/colours.h"
#include "console/console.h"
#include "shell/shell.h"

namespace shell {

using console::literals::operator""_cp866;

namespace {

constexpr std::string_view kMainMenu[] = {
    "         Помощь          "_cp866, "         Начало          "_cp866,
    "         Таблица         "_cp866, "  Перевод из десятичной  "_cp866,
    "  Перевод в десятичную   "_cp866, "  2-8-16-ричные переводы "_cp866,
    "          Выход          "_cp866,
};

constexpr std::string_view kFromDecimalMenu[] = {
    "         Помощь          "_cp866, "         Начало          "_cp866,
    "         Таблица         "_cp866, "    Из 10-ной в 2-ную    "_cp866,
    "    Из 10-ной в 8-ную    "_cp866, "    Из 10-ной в 16-ную   "_cp866,
    "          Выход          "_cp866,
};

constexpr std::string_view kToDecimalMenu[] = {
    "         Помощь          "_cp866, "         Начало          "_cp866,
    "         Таблица         "_cp866, "    Из 2-ной в 10-ную    "_cp866,
    "    Из 8-ной в 10-ную    "_cp866, "    Из 16-ной в 10-ную   "_cp866,
    "          Выход          "_cp866,
};

// No "Начало" here, and item 7 stands one column further left than in the other menus.
constexpr std::string_view kBinaryOctHexMenu[] = {
    "         Помощь          "_cp866, "         Таблица         "_cp866,
    "    Из 2-ной в 8-ную     "_cp866, "    Из 2-ной  16-ную     "_cp866,
    "    Из 8-ной  в 2-ную    "_cp866, "    Из 16-ной в 2-ную    "_cp866,
    "         Выход           "_cp866,
};

}  // namespace

const MenuItems MainMenuItems = kMainMenu;
const MenuItems FromDecimalItems = kFromDecimalMenu;
const MenuItems ToDecimalItems = kToDecimalMenu;
const MenuItems BinaryOctHexItems = kBinaryOctHexMenu;

namespace {

using namespace console::colours;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kExtendedKey = 0;
constexpr unsigned char kUpArrow = 72, kDownArrow = 80;

void draw_menu(MenuItems items, int column, std::uint8_t SelectedItem) {
    constexpr int kFirstRow = 4;
    for (int n = 1; n <= static_cast<int>(items.size()); ++n) {
        if (n == SelectedItem) {
            console::TextBackground(kBlue);
            console::TextColor(kYellow);
        } else {
            console::TextBackground(kGreen);
            console::TextColor(kBlue);
        }
        console::GotoXY(column, kFirstRow + n - 1);
        console::Write(items[static_cast<std::size_t>(n - 1)]);
    }
    console::HIDECURSOR();
}

// The click that answers every key press.
void click() {
    console::Sound(100);
    console::Delay(50);
    console::NoSound();
}

}  // namespace

void ResetScreen() {
    console::Window(1, 1, 80, 25);
    console::TextMode(3);
    console::TextBackground(kBlack);
    console::TextColor(kYellow);
}

void RunMenu(MenuItems items, int column, std::uint8_t& SelectedItem) {
    const auto last = static_cast<std::uint8_t>(items.size());
    // The one highlighted item of all the menus: past the end of a shorter menu, it is that
    // menu's last ("Выход"), as after a section left by its last item.
    SelectedItem = std::clamp<std::uint8_t>(SelectedItem, 1, last);
    draw_menu(items, column, SelectedItem);
    for (;;) {
        unsigned char key = console::ReadKey();
        click();
        if (key == kEnter) {
            ResetScreen();
            return;
        }
        if (key != kExtendedKey)
            continue;  // letters, digits, Escape: only the click
        unsigned char scan = console::ReadKey();
        if (scan == kUpArrow) {
            SelectedItem = SelectedItem <= 1 ? last : static_cast<std::uint8_t>(SelectedItem - 1);
        } else if (scan == kDownArrow) {
            SelectedItem = SelectedItem >= last ? 1 : static_cast<std::uint8_t>(SelectedItem + 1);
        } else {
            continue;
        }
        draw_menu(items, column, SelectedItem);
    }
}

}  // namespace shell
