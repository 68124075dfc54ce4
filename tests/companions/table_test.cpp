// table as the learner sees it: on the first page the numbers 0..31 in the bases 2, 8, 10, 16
// and the powers 2^0..2^16; on the second the triads, the tetrads and 2^-1..2^-4. Every row
// of both pages is read cell by cell, text and colour.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"

using namespace tutor_test;

namespace {

constexpr int kNormal = 0x07, kTitle = 0x1F, kCaption = 0x0B, kFrame = 0x03, kHeading = 0x0E,
              kFooter = 0x03;
constexpr int kBinary = 0x0A, kOctal = 0x0D, kDecimal = 0x0F, kHexadecimal = 0x0B, kPower = 0x0E;

// How the number is written in the base, capital letters for the digits past 9, with zeros
// in front up to `width` digits.
std::string written(unsigned long n, int base, std::size_t width = 0) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, n, base);
    std::string text(buffer, end);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(width - std::min(width, text.size()), '0') + text;
}

// A screen as it should read: 25 rows of 80 cells, each a character and its attribute.
class ExpectedScreen {
  public:
    ExpectedScreen() : cells_(25, std::vector<Cell>(80, Cell{" ", kNormal})) {}

    // UTF-8 text from column `x` of row `y`, one cell a character.
    void put(int x, int y, std::string_view text, int attribute) {
        for (std::size_t i = 0; i < text.size(); ++x) {
            std::size_t length = 1;
            while (i + length < text.size() &&
                   (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            cells_.at(static_cast<std::size_t>(y - 1)).at(static_cast<std::size_t>(x - 1)) =
                Cell{std::string(text.substr(i, length)), attribute};
            i += length;
        }
    }

    // Row `y` as pieces of one colour each, for RowShows.
    std::vector<Piece> row(int y) const {
        std::vector<Piece> pieces;
        for (const Cell& cell : cells_.at(static_cast<std::size_t>(y - 1))) {
            if (pieces.empty() || pieces.back().colour != cell.attribute)
                pieces.emplace_back("", cell.attribute);
            pieces.back().text += cell.character;
        }
        return pieces;
    }

  private:
    struct Cell {
        std::string character;
        int attribute;
    };
    std::vector<std::vector<Cell>> cells_;
};

struct Column {
    std::string heading;
    int width;  // between the frame lines
    int attribute;
};

// A framed table from `x`, its top line on row 3: the headings, then one row of cells per
// entry, each text right-aligned with one blank after it.
void framed_table(ExpectedScreen& screen, int x, const std::vector<Column>& columns,
                  const std::vector<std::vector<std::string>>& entries) {
    auto line = [&](int y, std::string_view left, std::string_view join, std::string_view right) {
        std::string text(left);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            for (int k = 0; k < columns[i].width; ++k)
                text += "─";
            text += i + 1 < columns.size() ? join : right;
        }
        screen.put(x, y, text, kFrame);
    };
    auto cells = [&](int y, const std::vector<std::string>& texts, bool heading) {
        int at = x;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            screen.put(at, y, "│", kFrame);
            const std::size_t room = static_cast<std::size_t>(columns[i].width - 1);
            screen.put(at + 1, y, std::string(room - texts[i].size(), ' ') + texts[i] + " ",
                       heading ? kHeading : columns[i].attribute);
            at += columns[i].width + 1;
        }
        screen.put(at, y, "│", kFrame);
    };
    std::vector<std::string> headings;
    for (const Column& column : columns)
        headings.push_back(column.heading);
    line(3, "┌", "┬", "┐");
    cells(4, headings, true);
    line(5, "├", "┼", "┤");
    for (std::size_t r = 0; r < entries.size(); ++r)
        cells(6 + static_cast<int>(r), entries[r], false);
    line(6 + static_cast<int>(entries.size()), "└", "┴", "┘");
}

ExpectedScreen first_page() {
    ExpectedScreen screen;
    screen.put(1, 1,
               "                   СИСТЕМЫ СЧИСЛЕНИЯ: таблица чисел (1 из 2)                    ",
               kTitle);
    screen.put(4, 2, "Числа от 0 до 31 в системах с основаниями 2, 8, 10 и 16", kCaption);
    screen.put(64, 2, "Степени двойки", kCaption);
    const std::vector<Column> numbers = {
        {"2", 8, kBinary}, {"8", 5, kOctal}, {"10", 5, kDecimal}, {"16", 5, kHexadecimal}};
    for (unsigned block : {0u, 1u}) {
        std::vector<std::vector<std::string>> entries;
        for (unsigned n = 16 * block; n < 16 * block + 16; ++n)
            entries.push_back({written(n, 2), written(n, 8), written(n, 10), written(n, 16)});
        framed_table(screen, block == 0 ? 3 : 33, numbers, entries);
    }
    std::vector<std::vector<std::string>> powers;
    for (unsigned n = 0; n <= 16; ++n)
        powers.push_back({written(n, 10), written(1ul << n, 10)});
    framed_table(screen, 63, {{"n", 4, kPower}, {"2^n", 8, kBinary}}, powers);
    screen.put(22, 24, "Нажмите любую клавишу для продолжения", kFooter);
    return screen;
}

ExpectedScreen second_page() {
    ExpectedScreen screen;
    screen.put(1, 1,
               "                   СИСТЕМЫ СЧИСЛЕНИЯ: таблица чисел (2 из 2)                    ",
               kTitle);
    screen.put(4, 2, "Триады и тетрады - группы из 3 и 4 двоичных цифр", kCaption);
    screen.put(64, 2, "Степени двойки", kCaption);
    std::vector<std::vector<std::string>> triads, tetrads;
    for (unsigned digit = 0; digit < 8; ++digit)
        triads.push_back({written(digit, 8), written(digit, 2, 3)});
    for (unsigned digit = 0; digit < 16; ++digit)
        tetrads.push_back({written(digit, 16), written(digit, 2, 4)});
    framed_table(screen, 3, {{"8", 4, kOctal}, {"2", 5, kBinary}}, triads);
    framed_table(screen, 18, {{"16", 4, kHexadecimal}, {"2", 6, kBinary}}, tetrads);
    // The fractions stand with their points one under another.
    framed_table(screen, 63, {{"n", 4, kPower}, {"2^n", 8, kBinary}},
                 {{"-1", "0.5   "}, {"-2", "0.25  "}, {"-3", "0.125 "}, {"-4", "0.0625"}});
    screen.put(30, 24, "Нажмите любую клавишу", kFooter);
    return screen;
}

void expect_screen(const Snapshot& s, const ExpectedScreen& expected) {
    EXPECT_FALSE(s.graphics());
    for (int y = 1; y <= 25; ++y)
        EXPECT_TRUE(row_shows(s, y, expected.row(y)));
}

}  // namespace

TEST(Table, FirstPageRowByRow) {
    RunResult run = run_headless("table", "");
    ASSERT_EQ(run.snapshots.size(), 1u) << run.error_output;
    expect_screen(run.last(), first_page());
}

TEST(Table, AnyKeyTurnsToTheSecondPageAndTheNextEndsIt) {
    for (std::string_view key : {std::string_view("x"), keys::kDown, keys::kEscape}) {
        SCOPED_TRACE(key);
        RunResult turned = run_headless("table", key);
        ASSERT_EQ(turned.snapshots.size(), 1u) << turned.error_output;
        expect_screen(turned.last(), second_page());
    }
    RunResult ended = run_headless("table", std::string(keys::kF1) + "x");
    EXPECT_EQ(ended.exit_code, 0) << ended.error_output;
    ASSERT_EQ(ended.snapshots.size(), 1u);
    expect_screen(ended.last(), second_page());
}
