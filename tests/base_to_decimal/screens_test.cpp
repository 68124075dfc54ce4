// bindec, octdec and hexdec as a learner uses them: the real programs run with keys, their
// screens read row by row, text and colour.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"

using namespace tutor_test;

namespace {

constexpr int kGreen = 2, kCyan = 3, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
              kYellow = 14;

constexpr const char* kModeQuestion = "Переведете сами ? (y/n)";
constexpr const char* kPracticePrompt = "Введите переведенное число (в Dec форме):";
constexpr const char* kRemark = "Сравните с моим результатом...";
constexpr const char* kResultLabel = "У меня Dec число получилось --> ";
constexpr const char* kContinue = "Продолжить ? (y/n)";

struct Tool {
    const char* program;
    std::string title;
    const char* integer_prompt;
    const char* fraction_prompt;
    std::vector<const char*> error_lines;
    const char* echo_label;
    // A worked example, and a bad integer part and a bad fraction part for it.
    const char* T;
    const char* U;
    const char* terms;
    const char* result;
    const char* bad_integer;
    const char* bad_fraction;
};

// The third letter of every title is the Latin p.
const Tool kHexDec{
    "hexdec",
    std::string("Пе") + "p" + "евод чисел из HEX в DEC",
    "Введите целую часть шестнадцатиричного числа:",
    "Введите дробную часть шестнадцатиричного числа:",
    {" <--Это не шестнадцатиричное число.",
     " Шестнадцатиричное состоит из цифр от 0 до 9 и букв:ABCDEF."},
    "Введенное Hex число --> ",
    "1a",
    "8",
    "1*16^1+10*16^0+8*16^(-1)+",
    " 2.6500000000E+01",
    "1A",
    "0.8",
};
const Tool kOctDec{
    "octdec",
    std::string("Пе") + "p" + "евод чисел из OCT в DEC",
    "Введите целую часть восьмеричного числа:",
    "Введите дробную часть восьмеричного числа:",
    {" <--Это не восьмеричное число. Восьмеричное состоит из цифр от 0 до 7."},
    "Введенное Oct число --> ",
    "17",
    "4",
    "1*8^1+7*8^0+4*8^(-1)+",
    " 1.5500000000E+01",
    "18",
    "9",
};
const Tool kBinDec{
    "bindec",
    std::string("Пе") + "p" + "евод чисел из BIN в DEC",
    "Введите целую часть двоичного числа:",
    "Введите дробную часть двоичного числа:",
    {" <--Это не двоичное число. Двоичное состоит из 0 и 1."},
    "Введенное Bin число --> ",
    "101",
    "1",
    "1*2^2+0*2^1+1*2^0+1*2^(-1)+",
    " 5.5000000000E+00",
    "12",
    "1 ",
};

void PrintTo(const Tool& tool, std::ostream* out) {
    *out << tool.program;
}

std::string typed_parts(const char* T, const char* U) {
    return std::string(T) + "\r" + U + "\r";
}

class EachTool : public testing::TestWithParam<Tool> {};
INSTANTIATE_TEST_SUITE_P(BaseToDecimal, EachTool, testing::Values(kHexDec, kOctDec, kBinDec),
                         [](const auto& test) { return std::string(test.param.program); });

// One learner's session, screen after screen: a number in demonstration mode, the continue
// question answered wrongly and then with y, a number in practice mode, a bad integer part,
// a bad fraction part, and a last number before the learner stops.
TEST_P(EachTool, Session) {
    const Tool& t = GetParam();
    const std::string demo = std::string("n") + typed_parts(t.T, t.U);
    const std::string echo = std::string(t.echo_label) + t.T + "." + t.U;
    auto demo_screen = [&](const Snapshot& s) {
        EXPECT_TRUE(line_shows(s, 1, {{t.integer_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 2, {{t.T, kGreen}}));
        EXPECT_TRUE(line_shows(s, 3, {{t.fraction_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 4, {{t.U, kGreen}}));
        EXPECT_TRUE(line_shows(s, 5, {{echo, kLightGreen}}));
        EXPECT_TRUE(row_is_blank(s, 6));
        EXPECT_TRUE(line_shows(
            s, 7, {{kResultLabel, kCyan}, {std::string(t.terms) + "=" + t.result, kLightGreen}}));
    };

    std::string keys;
    RunResult run = run_headless(t.program, keys);
    EXPECT_EQ(run.exit_code, 100);  // its input ended at the mode question
    EXPECT_TRUE(line_shows(run.last(), 1, {{t.title, kYellow}}));
    EXPECT_TRUE(line_shows(run.last(), 2, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(run.last(), 3));

    // n clears the screen; the result line waits for a key.
    keys += demo;
    run = run_headless(t.program, keys);
    demo_screen(run.last());
    EXPECT_TRUE(row_is_blank(run.last(), 8));

    // Any key, then the continue question; Y, N and an arrow key (two answers) ask again.
    keys += std::string("k") + "YN" + std::string(keys::kUp);
    run = run_headless(t.program, keys);
    demo_screen(run.last());
    for (int r = 8; r <= 12; ++r)
        EXPECT_TRUE(line_shows(run.last(), r, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(run.last(), 13));

    // y asks the mode question below, without clearing.
    keys += "y";
    run = run_headless(t.program, keys);
    demo_screen(run.last());
    EXPECT_TRUE(line_shows(run.last(), 12, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(line_shows(run.last(), 13, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(run.last(), 14));

    // Practice mode: the learner's answer is taken whatever it holds; no terms are shown.
    keys += std::string("y") + typed_parts(t.T, t.U) + "26,5 ?\r";
    run = run_headless(t.program, keys);
    {
        const Snapshot& s = run.last();
        EXPECT_TRUE(line_shows(s, 1, {{t.integer_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 2, {{t.T, kGreen}}));
        EXPECT_TRUE(line_shows(s, 3, {{t.fraction_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 4, {{t.U, kGreen}}));
        EXPECT_TRUE(line_shows(s, 5, {{echo, kLightGreen}}));
        EXPECT_TRUE(row_is_blank(s, 6));
        EXPECT_TRUE(line_shows(s, 7, {{kPracticePrompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 8, {{"26,5 ?", kLightGreen}}));
        EXPECT_TRUE(line_shows(s, 9, {{kRemark, kLightCyan}}));
        EXPECT_TRUE(row_is_blank(s, 10));
        EXPECT_TRUE(
            line_shows(s, 11, {{kResultLabel, kCyan}, {std::string("=") + t.result, kLightGreen}}));
        EXPECT_TRUE(row_is_blank(s, 12));
    }

    // A bad integer part: the error lines right below it, a key, and the mode question.
    keys += std::string("k") + "y" + "n" + t.bad_integer + "\r" + "k";
    run = run_headless(t.program, keys);
    {
        const Snapshot& s = run.last();
        EXPECT_TRUE(line_shows(s, 1, {{t.integer_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 2, {{t.bad_integer, kGreen}}));
        int r = 3;
        for (const char* line : t.error_lines)
            EXPECT_TRUE(line_shows(s, r++, {{line, kLightRed}}));
        EXPECT_TRUE(line_shows(s, r++, {{kModeQuestion, kLightCyan}}));
        EXPECT_TRUE(row_is_blank(s, r));
    }

    // A bad fraction part after a good integer part: the same, and both parts come again.
    keys += std::string("n") + typed_parts(t.T, t.bad_fraction) + "k";
    run = run_headless(t.program, keys);
    {
        const Snapshot& s = run.last();
        EXPECT_TRUE(line_shows(s, 1, {{t.integer_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 2, {{t.T, kGreen}}));
        EXPECT_TRUE(line_shows(s, 3, {{t.fraction_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, 4, {{t.bad_fraction, kGreen}}));
        int r = 5;
        for (const char* line : t.error_lines)
            EXPECT_TRUE(line_shows(s, r++, {{line, kLightRed}}));
        EXPECT_TRUE(line_shows(s, r++, {{kModeQuestion, kLightCyan}}));
        EXPECT_TRUE(row_is_blank(s, r));
    }

    // One more number, then n: the program ends with 0 and leaves its screen as it is.
    keys += demo + "k" + "n";
    run = run_headless(t.program, keys);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    ASSERT_EQ(run.snapshots.size(), 1u);
    demo_screen(run.last());
    EXPECT_TRUE(line_shows(run.last(), 8, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(run.last(), 9));
    EXPECT_EQ(run.error_output, "");
}

// Only a lower-case y or n answers the mode question; every key read is one answer.
TEST_P(EachTool, ModeQuestionTakesOnlyLowerCaseYOrN) {
    const Tool& t = GetParam();
    RunResult run = run_headless(t.program, std::string("YNx ") + std::string(keys::kDown));
    const Snapshot& s = run.last();
    EXPECT_TRUE(line_shows(s, 1, {{t.title, kYellow}}));
    for (int r = 2; r <= 8; ++r)  // Y, N, x, blank, 0, 80: six wrong answers
        EXPECT_TRUE(line_shows(s, r, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(s, 9));
}

// With the Russian layout on, the y and n keys give н and т: they answer both questions as y
// and n do. Capital letters, Latin or Cyrillic, still bring the question again.
TEST_P(EachTool, RussianLayoutLettersAnswerAsYAndN) {
    const Tool& t = GetParam();
    RunResult asked = run_headless(t.program, "НТ");
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(line_shows(asked.last(), r, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(asked.last(), 5));

    // н: practice mode, so the learner's own result is asked for.
    RunResult practice = run_headless(t.program, std::string("н") + typed_parts(t.T, t.U));
    EXPECT_TRUE(line_shows(practice.last(), 7, {{kPracticePrompt, kCyan}}));

    // т: demonstration mode, with the terms; Т asks again and т ends the tool.
    const std::string terms = std::string(t.terms) + "=" + t.result;
    RunResult shown = run_headless(t.program, std::string("т") + typed_parts(t.T, t.U) + "kТт");
    EXPECT_EQ(shown.exit_code, 0) << shown.error_output;
    EXPECT_TRUE(line_shows(shown.last(), 7, {{kResultLabel, kCyan}, {terms, kLightGreen}}));
    EXPECT_TRUE(line_shows(shown.last(), 8, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(line_shows(shown.last(), 9, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(shown.last(), 10));

    RunResult again = run_headless(t.program, std::string("т") + typed_parts(t.T, t.U) + "kн");
    EXPECT_EQ(again.exit_code, 100);
    EXPECT_TRUE(line_shows(again.last(), 9, {{kModeQuestion, kLightCyan}}));
}

// Both parts empty: an echo of the point alone, no terms, and zero.
TEST_P(EachTool, EmptyPartsAreANumberToo) {
    const Tool& t = GetParam();
    RunResult run = run_headless(t.program, "n\r\r");
    const Snapshot& s = run.last();
    EXPECT_TRUE(line_shows(s, 5, {{std::string(t.echo_label) + ".", kLightGreen}}));
    EXPECT_TRUE(line_shows(s, 7, {{kResultLabel, kCyan}, {"= 0.0000000000E+00", kLightGreen}}));
}

struct Result {
    const char* program;
    std::string T, U;
    std::string terms;  // as demonstration mode writes them
    const char* result;
};

void PrintTo(const Result& c, std::ostream* out) {
    *out << c.program << " [" << c.T << "].[" << c.U << "]";
}

// Terms of digits all alike: digit*base^power+ for the integer powers from high down to 0,
// then digit*base^(-power)+ for the fraction powers from 1 up.
std::string same_digit_terms(const char* digit_base, int integer_digits, int fraction_digits) {
    std::string terms;
    for (int p = integer_digits - 1; p >= 0; --p)
        terms += std::string(digit_base) + "^" + std::to_string(p) + "+";
    for (int p = 1; p <= fraction_digits; ++p)
        terms += std::string(digit_base) + "^(-" + std::to_string(p) + ")+";
    return terms;
}

class Results : public testing::TestWithParam<Result> {};
INSTANTIATE_TEST_SUITE_P(
    BaseToDecimal, Results,
    testing::Values(
        Result{"hexdec", "1a", "8", "1*16^1+10*16^0+8*16^(-1)+", " 2.6500000000E+01"},
        Result{"octdec", "17", "4", "1*8^1+7*8^0+4*8^(-1)+", " 1.5500000000E+01"},
        Result{"bindec", "101", "1", "1*2^2+0*2^1+1*2^0+1*2^(-1)+", " 5.5000000000E+00"},
        Result{"hexdec", "ff", "", "15*16^1+15*16^0+", " 2.5500000000E+02"},
        Result{"hexdec", "", "", "", " 0.0000000000E+00"},
        Result{"hexdec", "", "00001", "0*16^(-1)+0*16^(-2)+0*16^(-3)+0*16^(-4)+1*16^(-5)+",
               " 9.5367431641E-07"},
        Result{"octdec", "007", "", "0*8^2+0*8^1+7*8^0+", " 7.0000000000E+00"},
        Result{"octdec", "", "0001", "0*8^(-1)+0*8^(-2)+0*8^(-3)+1*8^(-4)+", " 2.4414062500E-04"},
        Result{"bindec", "0", "0", "0*2^0+0*2^(-1)+", " 0.0000000000E+00"},
        // 2^48 - 1: the last two terms lie 40 or more places below the sum and are ignored.
        Result{"hexdec", std::string(12, 'f'), "", same_digit_terms("15*16", 12, 0),
               " 2.8147497671E+14"},
        // The largest number there is to type.
        Result{"hexdec", std::string(30, 'f'), std::string(30, 'f'),
               same_digit_terms("15*16", 30, 30), " 1.3292279958E+36"},
        Result{"octdec", std::string(30, '7'), std::string(30, '7'),
               same_digit_terms("7*8", 30, 30), " 1.2379400393E+27"},
        // 2^30 - 2^-30 spans 60 bits and rounds up to 2^30.
        Result{"bindec", std::string(30, '1'), std::string(30, '1'),
               same_digit_terms("1*2", 30, 30), " 1.0737418240E+09"},
        // Exactly 10000000000.5: the rounded scaling keeps it down.
        Result{"hexdec", "2540be400", "8",
               "2*16^8+5*16^7+4*16^6+0*16^5+11*16^4+14*16^3+4*16^2+0*16^1+0*16^0+8*16^(-1)+",
               " 1.0000000000E+10"}));

// The result line in both modes: the terms only in demonstration mode, the result after "=".
TEST_P(Results, ResultLineInBothModes) {
    const Result& c = GetParam();
    for (const bool practice : {false, true}) {
        const std::string keys =
            (practice ? "y" : "n") + c.T + "\r" + c.U + "\r" + (practice ? "\r" : "");
        RunResult run = run_headless(c.program, keys);
        const Snapshot& s = run.last();
        const int r = row_of(s, kResultLabel);
        ASSERT_NE(r, 0) << s.text();
        EXPECT_TRUE(line_shows(
            s, r,
            {{kResultLabel, kCyan}, {(practice ? "" : c.terms) + "=" + c.result, kLightGreen}}))
            << (practice ? "practice" : "demonstration");
    }
}

struct BadPart {
    const Tool* tool;
    std::string T;
    std::string U;  // empty: the integer part is the bad one
};

void PrintTo(const BadPart& c, std::ostream* out) {
    *out << c.tool->program << " [" << c.T << "].[" << c.U << "]";
}

class BadParts : public testing::TestWithParam<BadPart> {};
INSTANTIATE_TEST_SUITE_P(
    BaseToDecimal, BadParts,
    testing::Values(BadPart{&kHexDec, "FF", ""}, BadPart{&kHexDec, "1a.8", ""},
                    BadPart{&kHexDec, " 1", ""}, BadPart{&kHexDec, "1 ", ""},
                    BadPart{&kHexDec, "-1", ""}, BadPart{&kHexDec, "а", ""},  // Cyrillic
                    BadPart{&kHexDec, "1a", "g"}, BadPart{&kHexDec, "1a", "8+"},
                    BadPart{&kOctDec, "8", ""}, BadPart{&kOctDec, "7", "79"},
                    BadPart{&kBinDec, "2", ""}, BadPart{&kBinDec, "9", ""},
                    BadPart{&kBinDec, "1", "10,1"},
                    // The bad character is the 30th: still within what is kept.
                    BadPart{&kBinDec, std::string(29, '1') + "21111", ""}));

// A part with anything but the base's digits in it: the error lines below the typed line,
// then, after a key, the mode question.
TEST_P(BadParts, AreAnsweredWithTheErrorLines) {
    const BadPart& c = GetParam();
    const bool fraction = !c.U.empty();
    const std::string keys = "n" + c.T + "\r" + (fraction ? c.U + "\r" : "") + "k";
    RunResult run = run_headless(c.tool->program, keys);
    const Snapshot& s = run.last();
    int r = 1;
    EXPECT_TRUE(line_shows(s, r++, {{c.tool->integer_prompt, kCyan}}));
    EXPECT_TRUE(line_shows(s, r++, {{c.T, kGreen}}));
    if (fraction) {
        EXPECT_TRUE(line_shows(s, r++, {{c.tool->fraction_prompt, kCyan}}));
        EXPECT_TRUE(line_shows(s, r++, {{c.U, kGreen}}));
    }
    for (const char* line : c.tool->error_lines)
        EXPECT_TRUE(line_shows(s, r++, {{line, kLightRed}}));
    EXPECT_TRUE(line_shows(s, r++, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(s, r));
}

// A line keeps its first 30 characters: what is typed after them is neither checked nor
// echoed. The line editor's corrections count before the part is judged.
TEST(BaseToDecimal, PartsAreTheFirst30CharactersOfTheEditedLine) {
    const std::string ones(30, '1');
    RunResult run = run_headless("bindec", "n" + ones + "22222\r\r");
    const Snapshot& s = run.last();
    EXPECT_TRUE(line_shows(s, 2, {{ones + "22222", kGreen}}));
    EXPECT_TRUE(line_shows(s, 5, {{"Введенное Bin число --> " + ones + ".", kLightGreen}}));

    run = run_headless("hexdec", std::string("n1A") + std::string(keys::kBackspace) + "a\r" + "x" +
                                     std::string(keys::kEscape) + "8\r");
    EXPECT_TRUE(line_shows(run.last(), 5, {{"Введенное Hex число --> 1a.8", kLightGreen}}));
    EXPECT_TRUE(line_shows(
        run.last(), 7,
        {{kResultLabel, kCyan}, {"1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01", kLightGreen}}));
}

}  // namespace
