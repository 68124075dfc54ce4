// table as the learner sees it: 0..31 in the bases 2, 8, 10, 16 and the powers of two.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

using namespace tutor_test;

namespace {

// How the number is written in the base, capital letters for the digits past 9.
std::string written(unsigned long n, int base) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, n, base);
    std::string text(buffer, end);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The characters of a UTF-8 row from column `first` for `count` columns.
std::string columns(const std::string& row, int first, int count) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t length = 1;
        while (i + length < row.size() &&
               (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        characters.push_back(row.substr(i, length));
        i += length;
    }
    std::string part;
    for (int c = first; c < first + count; ++c)
        part += characters.at(static_cast<std::size_t>(c - 1));
    return part;
}

// The texts between the frame lines of a table row, blanks taken off.
std::vector<std::string> cells(const std::string& framed) {
    std::vector<std::string> found;
    const std::string bar = "│";
    std::size_t from = framed.find(bar);
    while (from != std::string::npos) {
        std::size_t to = framed.find(bar, from + bar.size());
        if (to == std::string::npos)
            break;
        std::string cell = framed.substr(from + bar.size(), to - from - bar.size());
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        found.push_back(cell);
        from = to;
    }
    return found;
}

constexpr int kFirstNumberRow = 6;
constexpr int kBlockColumns[] = {3, 33};
constexpr int kBlockWidth = 28;
constexpr int kPowersColumn = 63;
constexpr int kPowersWidth = 15;

class Table : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { run_ = new RunResult(run_headless("table", "x")); }
    static void TearDownTestSuite() { delete run_; }
    static const Snapshot& screen() { return run_->last(); }
    static RunResult* run_;
};
RunResult* Table::run_ = nullptr;

}  // namespace

TEST_F(Table, RunsAndEndsOnAKey) {
    EXPECT_EQ(run_->exit_code, 0) << run_->error_output;
    ASSERT_EQ(run_->snapshots.size(), 1u);
    EXPECT_FALSE(screen().graphics());
}

TEST_F(Table, ShowsEveryNumberFrom0To31InTheFourBases) {
    for (unsigned n = 0; n < 32; ++n) {
        int row = kFirstNumberRow + static_cast<int>(n % 16);
        std::string framed = columns(screen().row(row), kBlockColumns[n / 16], kBlockWidth);
        std::vector<std::string> expected = {written(n, 2), written(n, 8), written(n, 10),
                                             written(n, 16)};
        EXPECT_EQ(cells(framed), expected) << "n = " << n << ": " << framed;
    }
}

TEST_F(Table, ShowsThePowersOfTwoUpTo2To16) {
    for (unsigned n = 0; n <= 16; ++n) {
        int row = kFirstNumberRow + static_cast<int>(n);
        std::string framed = columns(screen().row(row), kPowersColumn, kPowersWidth);
        std::vector<std::string> expected = {written(n, 10), written(1ul << n, 10)};
        EXPECT_EQ(cells(framed), expected) << "2^" << n << ": " << framed;
    }
}

TEST_F(Table, IsLaidOutInFramedRightAlignedColumns) {
    const Snapshot& s = screen();
    EXPECT_EQ(s.row(1), padded("                        СИСТЕМЫ СЧИСЛЕНИЯ: таблица чисел"));
    EXPECT_EQ(s.row(2), padded("   Числа от 0 до 31 в системах с основаниями 2, 8, 10 и 16"
                               "     Степени двойки"));
    EXPECT_EQ(s.row(3), padded("  ┌────────┬─────┬─────┬─────┐  ┌────────┬─────┬─────┬─────┐"
                               "  ┌────┬────────┐"));
    EXPECT_EQ(s.row(4), padded("  │      2 │   8 │  10 │  16 │  │      2 │   8 │  10 │  16 │"
                               "  │  n │    2^n │"));
    EXPECT_EQ(s.row(5), padded("  ├────────┼─────┼─────┼─────┤  ├────────┼─────┼─────┼─────┤"
                               "  ├────┼────────┤"));
    EXPECT_EQ(s.row(19), padded("  │   1101 │  15 │  13 │   D │  │  11101 │  35 │  29 │  1D │"
                                "  │ 13 │   8192 │"));
    EXPECT_EQ(s.row(22), padded("  └────────┴─────┴─────┴─────┘  └────────┴─────┴─────┴─────┘"
                                "  │ 16 │  65536 │"));
    EXPECT_EQ(s.row(23), padded("                                                              "
                                "└────┴────────┘"));
    EXPECT_EQ(s.row(24), padded(""));
    EXPECT_EQ(s.row(25), padded("                             Нажмите любую клавишу"));
}

TEST_F(Table, ColoursEachColumn) {
    const Snapshot& s = screen();
    EXPECT_EQ(s.attr(1, 1), 0x1F) << "title bar";
    EXPECT_EQ(s.attr(80, 1), 0x1F);
    EXPECT_EQ(s.attr(4, 2), 0x0B) << "caption";
    EXPECT_EQ(s.attr(64, 2), 0x0B);
    // Row 19: 13 and 29, and 2^13. The last digit of each cell, the frame beside it.
    struct Place {
        int column;
        std::uint8_t attr;
        const char* what;
    };
    for (const Place& p :
         {Place{3, 0x03, "frame"}, Place{10, 0x0A, "base 2"}, Place{15, 0x0D, "base 8"},
          Place{21, 0x0F, "base 10"}, Place{27, 0x0B, "base 16"}, Place{30, 0x03, "frame"},
          Place{40, 0x0A, "base 2"}, Place{57, 0x0B, "base 16"}, Place{66, 0x0E, "power"},
          Place{75, 0x0A, "value"}}) {
        EXPECT_EQ(s.attr(p.column, 19), p.attr) << p.what << " at column " << p.column;
    }
    EXPECT_EQ(s.attr(10, 4), 0x0E) << "heading";
    EXPECT_EQ(s.attr(75, 4), 0x0E) << "heading";
    EXPECT_EQ(s.attr(80, 25), 0x07) << "the bottom right cell is never written";
}
