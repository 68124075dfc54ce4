// A tool of each family in a real terminal, as a learner sees it: one pass through tmux, the
// pane read back row by row, text and colour, after each step. dechex's graphics screen is
// shown in character cells at 80 x 30, its lettering and the console text as text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace tutor_test;

struct RowPieces {
    int row;
    std::vector<Piece> pieces;  // every cell of the row, text and colour; blanks after them
};
struct RowText {
    int row;
    std::string text;  // without its trailing blanks; any colours
};
struct CellAttr {
    int column, row, attr;
};

// Keys, then what the pane comes to show.
struct Step {
    std::string keys;   // as the terminal sends them
    std::string comes;  // shown somewhere once the keys have been taken
    std::vector<RowPieces> rows = {};
    std::vector<RowText> texts = {};
    std::vector<CellAttr> cells = {};
    bool cursor_hidden = false;
    std::function<testing::AssertionResult(const PaneCapture&)> also = {};
};

struct FamilyPass {
    std::string program;
    int rows;  // of the pane
    std::vector<Step> steps;
    // After the steps, "n" ends the program with 0 and leaves these rows standing, wherever
    // the cursor put below them leaves them; or takes `gone` off the screen.
    std::vector<std::vector<Piece>> left = {};
    std::string gone = {};
};

void PrintTo(const FamilyPass& pass, std::ostream* out) {
    *out << pass.program;
}

bool is_braille(const std::string& utf8) {
    // U+2800..U+28FF: E2 A0 80 .. E2 A3 BF.
    return utf8.size() == 3 && static_cast<unsigned char>(utf8[0]) == 0xE2 &&
           (static_cast<unsigned char>(utf8[1]) & 0xFC) == 0xA0;
}

// dechex's band cleared black on green, the lettering in it with it, and no braille anywhere:
// the lettering stands as text.
testing::AssertionResult green_band_and_no_braille(const PaneCapture& pane) {
    for (int row = 1; row <= 25; ++row) {
        if (!pane.row_trimmed(row).empty() || pane.cell(40, row).background != 2)
            return testing::AssertionFailure() << "row " << row << " is not blank green";
    }
    for (int row = 1; row <= pane.rows(); ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (is_braille(pane.cell(column, row).text))
                return testing::AssertionFailure() << "braille at " << column << "," << row;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult shows(const PaneCapture& pane, const Step& step) {
    for (const RowPieces& r : step.rows) {
        if (testing::AssertionResult shown = row_shows(pane, r.row, r.pieces); !shown)
            return shown;
    }
    for (const RowText& r : step.texts) {
        if (pane.row_trimmed(r.row) != r.text) {
            return testing::AssertionFailure()
                   << "row " << r.row << " reads\n[" << pane.row_trimmed(r.row)
                   << "]\ninstead of\n[" << r.text << "]";
        }
    }
    for (const CellAttr& c : step.cells) {
        if (pane.attr(c.column, c.row) != c.attr) {
            return testing::AssertionFailure()
                   << "column " << c.column << " row " << c.row << " has attribute "
                   << pane.attr(c.column, c.row) << " instead of " << c.attr;
        }
    }
    return step.also ? step.also(pane) : testing::AssertionSuccess();
}

const std::string kDechexSplit = "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000";
const std::string kDechexWhole = "The whole part of Hex. number is";
const std::string kDechexFraction = "The fractional part of Hex. number is";
const std::string kHexdecResult = "1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01";

// NOLINTNEXTLINE(readability-function-size): a table of data
std::vector<FamilyPass> passes() {
    return {
        {"dechex",
         30,
         {{"", "Будете переводить сами ? (y/n):", {}, {}, {{1, 1, 0x07}}},
          // The answer's echo is black on black: it takes the first column unseen.
          {"n",
           "Введите переводимое число:",
           {},
           {{2, "nВведите переводимое число:"}},
           {{1, 2, 0x00}}},
          // The heading at y = 160 and the first digit at x = 620, y = 190, in yellow.
          {"255.5\r",
           "Остаток 15.000000",
           {},
           {{1, kDechexSplit},
            {2, "255.000000 : 16 = 15.000000(целая часть)  ...Остаток 15.000000"},
            {11, kDechexWhole},
            {13, std::string(78, ' ') + "F"}},
           {{1, 2, 0x07}, {1, 11, 0x0E}, {79, 13, 0x0E}}},
          // The second digit beside the first, so that they read as one number.
          {"x", "0.937500", {}, {{13, std::string(77, ' ') + "FF"}}, {{78, 13, 0x0E}}},
          // The key before the fraction, and the fraction's one digit.
          {"xx", "Целая часть + Остаток= 0.000000"},
          // The fraction heading at y = 230 and the digit 8 at x = 25, y = 270, in light
          // green; the end message at y = 350 in light red.
          {"x",
           "Convertion is over",
           {},
           {{2, "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000"},
            {11, kDechexWhole},
            {13, std::string(77, ' ') + "FF"},
            {16, kDechexFraction},
            {18, "    8"},
            {23, "Convertion is over"}},
           {{1, 16, 0x0A}, {5, 18, 0x0A}, {1, 23, 0x0C}}},
          // The question drawn below the band in light red.
          {"x",
           "Convert another ?",
           {},
           {{26, "Convert another ?"}},
           {{1, 26, 0x0C}},
           false,
           green_band_and_no_braille}}},
        {"hexdec",
         25,
         {{"",
           "(y/n)",
           {{1, {{"Пеpевод чисел из HEX в DEC", 14}}}, {2, {{"Переведете сами ? (y/n)", 11}}}}},
          {"n", "целую часть"},
          {"1a\r", "дробную"},
          {"8\r",
           "E+01",
           {{1, {{"Введите целую часть шестнадцатиричного числа:", 3}}},
            {2, {{"1a", 2}}},
            {3, {{"Введите дробную часть шестнадцатиричного числа:", 3}}},
            {4, {{"8", 2}}},
            {5, {{"Введенное Hex число --> 1a.8", 10}}},
            {6, {}},
            {7, {{"У меня Dec число получилось --> ", 3}, {kHexdecResult, 10}}},
            {8, {}}},
           {},
           {},
           true},
          // Any key brings the continue question.
          {" ", "Продолжить ? (y/n)", {{8, {{"Продолжить ? (y/n)", 11}}}}}},
         {{{"У меня Dec число получилось --> ", 3}, {kHexdecResult, 10}},
          {{"Продолжить ? (y/n)", 11}}}},
        {"binhex",
         25,
         {{"",
           "(y/n)",
           {{1, {{"Пеpевод чисел из BIN в HEX", 14}}}, {2, {{"Переведете сами ? (y/n)", 11}}}}},
          {"n", "целую часть"},
          {"1011\r", "дробную"},
          {"1\r",
           "Продолжить ? (y/n)",
           {{1, {{"Введите целую часть двоичного числа:", 3}}},
            {2, {{"1011", 2}}},
            {3, {{"Введите дробную часть двоичного числа:", 3}}},
            {4, {{"1", 2}}},
            {5, {{"Введенное Bin число --> 1011.1", 10}}},
            {6, {}},
            {7, {{"Сгруппируем целую часть BIN числа по 4 цифры :", 3}}},
            {8, {{" 1011", 10}}},
            {9, {{"Сгруппируем дробную часть BIN числа по 4 цифры :", 3}}},
            {10, {{" 1000", 10}}},
            {11, {}},
            {12, {}},
            {13, {{"Переведенное число -->", 3}, {" B. 8", 10}}},
            {14, {{"Продолжить ? (y/n)", 11}}}},
           {},
           {},
           true}},
         {{{"Переведенное число -->", 3}, {" B. 8", 10}}}},
        {"hexbin",
         25,
         {{"", "(y/n)"},
          {"n", "HEX числа:"},
          {"ad\r", "дробную"},
          {"A\r",
           "Повторить",
           {{1, {{"Пеpевод чисел из HEX в BIN", 14}}},
            {2, {{"Переведете сами ? (y/n)", 3}}},
            {3, {{"Введите целую часть переводимого HEX числа:ad", 2}}},
            {4, {}},
            {5, {{"Целая часть HEX числа ---> ad", 10}}},
            {6, {{"Целая часть BIN числа --->  1010 1101 ", 10}}},
            {7, {{"Введите дробную часть переводимого HEX числа:A", 2}}},
            {8, {}},
            {9, {{"Дробная часть HEX числа---> A", 10}}},
            {10, {{"Дробная часть BIN числа --->  1010 ", 10}}},
            {11, {{"Повторить ? (y/n) ", 13}}}},
           {},
           {},
           true}},
         {},
         "Повторить"},
    };
}

class FamilyInATerminal : public testing::TestWithParam<FamilyPass> {};

TEST_P(FamilyInATerminal, OnePassAndTheEnd) {
    const FamilyPass& pass = GetParam();
    TmuxOptions options;
    options.rows = pass.rows;
    TmuxSession tmux(program_path(pass.program), options);
    ASSERT_TRUE(tmux.started());
    for (const Step& step : pass.steps) {
        SCOPED_TRACE("after [" + step.keys + "]");
        if (!step.keys.empty())
            tmux.send_bytes(step.keys);
        ASSERT_TRUE(tmux.wait_for_text(step.comes)) << tmux.capture().text();
        // tmux may take a moment to show all of a frame.
        PaneCapture pane;
        eventually([&] { return bool(shows(pane = tmux.capture(), step)); });
        EXPECT_TRUE(shows(pane, step)) << pane.text();
        if (step.cursor_hidden) {
            EXPECT_FALSE(tmux.cursor().visible);
        }
    }

    tmux.send_bytes("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    const PaneCapture screen = tmux.capture();
    if (!pass.left.empty()) {
        const int r = row_of(screen, pass.left.front().front().text);
        ASSERT_GT(r, 0) << screen.text();
        for (std::size_t i = 0; i < pass.left.size(); ++i)
            EXPECT_TRUE(row_shows(screen, r + static_cast<int>(i), pass.left[i]));
    }
    if (!pass.gone.empty()) {
        EXPECT_EQ(screen.text().find(pass.gone), std::string::npos) << screen.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyInATerminal, testing::ValuesIn(passes()),
                         [](const auto& test) { return test.param.program; });

}  // namespace
