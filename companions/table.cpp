// table: two pages. The first has the numbers 0 to 31 in the bases 2, 8, 10 and 16 side by
// side and the powers of two from 2^0 to 2^16; the second the octal digits with their triads,
// the hexadecimal digits with their tetrads, and the powers from 2^-1 to 2^-4. Any key turns
// the first page and ends the second.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "companions/companion.h"
#include "console/console.h"

namespace {

using companions::colours;
using companions::kFooterRow;
using companions::PlacedText;
using companions::set_colours;
using namespace console::literals;

constexpr console::Attribute kTitle = colours(15, 1);
constexpr console::Attribute kCaption = colours(11);
constexpr console::Attribute kFrame = colours(3);
constexpr console::Attribute kHeading = colours(14);
constexpr console::Attribute kFooter = colours(3);

constexpr auto kFirstPageTexts = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "                   СИСТЕМЫ СЧИСЛЕНИЯ: таблица чисел (1 из 2)                    "_cp866},
    {2, 4, kCaption, "Числа от 0 до 31 в системах с основаниями 2, 8, 10 и 16"_cp866},
    {2, 64, kCaption, "Степени двойки"_cp866},
    {kFooterRow, 22, kFooter, "Нажмите любую клавишу для продолжения"_cp866},
});

constexpr auto kSecondPageTexts = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "                   СИСТЕМЫ СЧИСЛЕНИЯ: таблица чисел (2 из 2)                    "_cp866},
    {2, 4, kCaption, "Триады и тетрады - группы из 3 и 4 двоичных цифр"_cp866},
    {2, 64, kCaption, "Степени двойки"_cp866},
    {kFooterRow, 30, kFooter, "Нажмите любую клавишу"_cp866},
});

// A column of numbers: its heading, the base its numbers are written in, its width between
// the frame lines and the colour of its numbers.
struct Column {
    std::string_view heading;
    int base;
    int width;
    console::Attribute colours;
};

constexpr std::array<Column, 4> kNumberColumns{{
    {"2", 2, 8, colours(10)},
    {"8", 8, 5, colours(13)},
    {"10", 10, 5, colours(15)},
    {"16", 16, 5, colours(11)},
}};
constexpr std::array<Column, 2> kPowerColumns{{
    {"n", 10, 4, colours(14)},
    {"2^n", 10, 8, colours(10)},
}};

// Each octal digit beside its three binary digits, each hexadecimal digit beside its four.
constexpr std::array<Column, 2> kTriadColumns{{
    {"8", 8, 4, colours(13)},
    {"2", 2, 5, colours(10)},
}};
constexpr std::array<Column, 2> kTetradColumns{{
    {"16", 16, 4, colours(11)},
    {"2", 2, 6, colours(10)},
}};

constexpr int kTopRow = 3;  // the frames' top lines
constexpr int kNumbersPerBlock = 16;
constexpr std::array<int, 2> kBlockColumns{3, 33};  // 0..15 and 16..31
constexpr int kTriadsColumn = 3;
constexpr int kTetradsColumn = 18;
constexpr int kPowersColumn = 63;
constexpr int kHighestPower = 16;
// 2^-1 to 2^-4, written so that their points stand one under another.
constexpr std::array<std::string_view, 4> kNegativePowers{"0.5   ", "0.25  ", "0.125 ", "0.0625"};

std::string digits(unsigned value, int base) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % static_cast<unsigned>(base)]);
        value /= static_cast<unsigned>(base);
    } while (value != 0);
    return text;
}

// The value's binary digits, zeros in front up to `width`.
std::string binary_group(unsigned value, std::size_t width) {
    std::string text = digits(value, 2);
    return std::string(width - std::min(width, text.size()), '0') + text;
}

// A frame line across the columns: left corner, the joins between columns, right corner.
template <std::size_t N>
void frame_line(int column, int row, const std::array<Column, N>& columns, std::string_view left,
                std::string_view join, std::string_view right) {
    console::GotoXY(column, row);
    set_colours(kFrame);
    console::Write(left);
    for (std::size_t i = 0; i < N; ++i) {
        for (int k = 0; k < columns[i].width; ++k)
            console::Write("─"_cp866);
        console::Write(i + 1 < N ? join : right);
    }
}

// One row of cells between frame lines, each text right-aligned with one blank after it.
template <std::size_t N>
void cells_row(int column, int row, const std::array<Column, N>& columns,
               const std::array<std::string, N>& texts, bool heading) {
    console::GotoXY(column, row);
    for (std::size_t i = 0; i < N; ++i) {
        set_colours(kFrame);
        console::Write("│"_cp866);
        set_colours(heading ? kHeading : columns[i].colours);
        std::size_t room = static_cast<std::size_t>(columns[i].width - 1);
        console::Write(std::string(room - std::min(room, texts[i].size()), ' ') + texts[i] + ' ');
    }
    set_colours(kFrame);
    console::Write("│"_cp866);
}

// A framed table: the headings, then one row per entry.
template <std::size_t N, typename RowTexts>
void framed_table(int column, const std::array<Column, N>& columns, int rows, RowTexts row_texts) {
    std::array<std::string, N> headings;
    for (std::size_t i = 0; i < N; ++i)
        headings[i] = std::string(columns[i].heading);
    frame_line(column, kTopRow, columns, "┌"_cp866, "┬"_cp866, "┐"_cp866);
    cells_row(column, kTopRow + 1, columns, headings, true);
    frame_line(column, kTopRow + 2, columns, "├"_cp866, "┼"_cp866, "┤"_cp866);
    for (int r = 0; r < rows; ++r) {
        cells_row(column, kTopRow + 3 + r, columns, row_texts(r), false);
    }
    frame_line(column, kTopRow + 3 + rows, columns, "└"_cp866, "┴"_cp866, "┘"_cp866);
}

// The numbers 0 to 31 in the four bases, and 2^0 to 2^16.
void show_numbers() {
    companions::show(kFirstPageTexts);
    for (std::size_t block = 0; block < kBlockColumns.size(); ++block) {
        framed_table(kBlockColumns[block], kNumberColumns, kNumbersPerBlock, [&](int r) {
            unsigned n = static_cast<unsigned>(block * kNumbersPerBlock) + static_cast<unsigned>(r);
            std::array<std::string, kNumberColumns.size()> texts;
            for (std::size_t i = 0; i < kNumberColumns.size(); ++i) {
                texts[i] = digits(n, kNumberColumns[i].base);
            }
            return texts;
        });
    }
    framed_table(kPowersColumn, kPowerColumns, kHighestPower + 1, [](int n) {
        return std::array<std::string, 2>{digits(static_cast<unsigned>(n), 10),
                                          digits(1u << n, 10)};
    });
}

// The triads, the tetrads, and 2^-1 to 2^-4.
void show_groups() {
    companions::show(kSecondPageTexts);
    framed_table(kTriadsColumn, kTriadColumns, 8, [](int n) {
        const auto digit = static_cast<unsigned>(n);
        return std::array<std::string, 2>{digits(digit, 8), binary_group(digit, 3)};
    });
    framed_table(kTetradsColumn, kTetradColumns, 16, [](int n) {
        const auto digit = static_cast<unsigned>(n);
        return std::array<std::string, 2>{digits(digit, 16), binary_group(digit, 4)};
    });
    framed_table(kPowersColumn, kPowerColumns, static_cast<int>(kNegativePowers.size()), [](int n) {
        return std::array<std::string, 2>{
            "-" + std::to_string(n + 1), std::string(kNegativePowers[static_cast<std::size_t>(n)])};
    });
}

}  // namespace

int main() {
    for (void (*show_page)() : {show_numbers, show_groups}) {
        companions::begin_text_screen();
        show_page();
        companions::wait_for_key();
    }
    companions::end_text_screen();
    return 0;
}
