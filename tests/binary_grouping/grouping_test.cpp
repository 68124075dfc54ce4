// binhex and binoct as a learner uses them: the real programs run with keys, their screens
// read row by row, text and colour.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"

using namespace tutor_test;

namespace {

constexpr int kGreen = 2, kCyan = 3, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
              kYellow = 14;

struct Tool {
    const char* program;
    const char* title;
    const char* practice_prompt;
    const char* integer_heading;
    const char* fraction_heading;
};

constexpr Tool kBinHex{
    "binhex", "Пеpевод чисел из BIN в HEX",
    "Введите переведенное число (в Hex форме):", "Сгруппируем целую часть BIN числа по 4 цифры :",
    "Сгруппируем дробную часть BIN числа по 4 цифры :"};
constexpr Tool kBinOct{
    "binoct", "Пеpевод чисел из BIN в OCT",
    "Введите переведенное число (в Oct форме):", "Сгруппируем целую часть BIN числа по 3 цифры :",
    "Сгруппируем дробную часть BIN числа по 3 цифры :"};

constexpr const char* kModeQuestion = "Переведете сами ? (y/n)";
constexpr const char* kIntegerPrompt = "Введите целую часть двоичного числа:";
constexpr const char* kFractionPrompt = "Введите дробную часть двоичного числа:";
constexpr const char* kBadDigit = " <--Это не двоичное число. Двоичное состоит из 0 и 1.";
constexpr const char* kEcho = "Введенное Bin число --> ";
constexpr const char* kRemark = "Сравните с моим результатом...";
constexpr const char* kResultLabel = "Переведенное число -->";
constexpr const char* kContinue = "Продолжить ? (y/n)";

// The keys of one pass in demonstration mode.
std::string demo_keys(const std::string& integer, const std::string& fraction) {
    return "n" + integer + "\r" + fraction + "\r";
}

const Snapshot& only_snapshot(const RunResult& run) {
    EXPECT_EQ(run.snapshots.size(), 1u) << run.error_output;
    return run.last();
}

void PrintTo(const Tool& tool, std::ostream* out) {
    *out << tool.program;
}

class BothTools : public testing::TestWithParam<Tool> {};
INSTANTIATE_TEST_SUITE_P(BinaryGrouping, BothTools, testing::Values(kBinHex, kBinOct),
                         [](const auto& test) { return std::string(test.param.program); });

// The worked example, 1011.1, through to the continue question.
TEST_P(BothTools, DemonstrationScreen) {
    const Tool& tool = GetParam();
    const bool hex = tool.program == std::string("binhex");
    RunResult run = run_headless(tool.program, demo_keys("1011", "1"));
    EXPECT_EQ(run.exit_code, 100);  // input ended at the continue question
    const Snapshot& s = only_snapshot(run);
    EXPECT_TRUE(row_shows(s, 1, {{kIntegerPrompt, kCyan}}));
    EXPECT_TRUE(row_shows(s, 2, {{"1011", kGreen}}));
    EXPECT_TRUE(row_shows(s, 3, {{kFractionPrompt, kCyan}}));
    EXPECT_TRUE(row_shows(s, 4, {{"1", kGreen}}));
    EXPECT_TRUE(row_shows(s, 5, {{kEcho, kLightGreen}, {"1011.1", kLightGreen}}));
    EXPECT_TRUE(row_is_blank(s, 6));
    EXPECT_TRUE(row_shows(s, 7, {{tool.integer_heading, kCyan}}));
    EXPECT_TRUE(row_shows(s, 8, {{hex ? " 1011" : " 001 011", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 9, {{tool.fraction_heading, kCyan}}));
    EXPECT_TRUE(row_shows(s, 10, {{hex ? " 1000" : " 100", kLightGreen}}));
    EXPECT_TRUE(row_is_blank(s, 11));
    EXPECT_TRUE(row_is_blank(s, 12));
    EXPECT_TRUE(
        row_shows(s, 13, {{kResultLabel, kCyan}, {hex ? " B. 8" : " 1 3. 4", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 14, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(s, 15));
}

// Practice mode asks for the learner's answer, takes anything (here nothing), and then shows
// the same working.
TEST_P(BothTools, PracticeScreen) {
    const Tool& tool = GetParam();
    const bool hex = tool.program == std::string("binhex");
    for (const char* answer : {"", "zz 9.?"}) {
        RunResult run = run_headless(tool.program, std::string("y1011\r1\r") + answer + "\r");
        const Snapshot& s = only_snapshot(run);
        EXPECT_TRUE(row_shows(s, 5, {{kEcho, kLightGreen}, {"1011.1", kLightGreen}}));
        EXPECT_TRUE(row_is_blank(s, 6));
        EXPECT_TRUE(row_shows(s, 7, {{tool.practice_prompt, kCyan}}));
        EXPECT_TRUE(row_shows(s, 8, {{answer, kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 9, {{kRemark, kLightCyan}}));
        EXPECT_TRUE(row_is_blank(s, 10));
        EXPECT_TRUE(row_shows(s, 11, {{tool.integer_heading, kCyan}}));
        EXPECT_TRUE(row_shows(s, 12, {{hex ? " 1011" : " 001 011", kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 13, {{tool.fraction_heading, kCyan}}));
        EXPECT_TRUE(row_shows(s, 14, {{hex ? " 1000" : " 100", kLightGreen}}));
        EXPECT_TRUE(row_is_blank(s, 15));
        EXPECT_TRUE(row_is_blank(s, 16));
        EXPECT_TRUE(
            row_shows(s, 17, {{kResultLabel, kCyan}, {hex ? " B. 8" : " 1 3. 4", kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 18, {{kContinue, kLightCyan}}));
    }
}

// Before a mode is chosen the title stands above the question, which only a lower-case y
// or n answers; an arrow key is two keys, 0 and its scan code.
TEST_P(BothTools, ModeQuestionTakesOnlyLowerCaseYOrN) {
    const Tool& tool = GetParam();
    RunResult run = run_headless(tool.program, std::string("YNx") + std::string(keys::kUp));
    const Snapshot& s = only_snapshot(run);
    EXPECT_TRUE(row_shows(s, 1, {{tool.title, kYellow}}));
    for (int r = 2; r <= 7; ++r)
        EXPECT_TRUE(row_shows(s, r, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(s, 8));
}

// With the Russian layout on, the y and n keys give н and т: they answer both questions as y
// and n do. Capital letters, Latin or Cyrillic, still bring the question again.
TEST_P(BothTools, RussianLayoutLettersAnswerAsYAndN) {
    const Tool& tool = GetParam();
    RunResult asked = run_headless(tool.program, "НТ");
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(row_shows(only_snapshot(asked), r, {{kModeQuestion, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(asked.last(), 5));

    // н: practice mode, so the learner's answer is asked for.
    RunResult practice = run_headless(tool.program, "н1\r1\r");
    EXPECT_TRUE(row_shows(only_snapshot(practice), 7, {{tool.practice_prompt, kCyan}}));

    // т: demonstration mode; Т asks again, н goes on and т ends the tool.
    RunResult shown = run_headless(tool.program, "т1\r1\rТт");
    EXPECT_EQ(shown.exit_code, 0) << shown.error_output;
    EXPECT_TRUE(row_shows(only_snapshot(shown), 7, {{tool.integer_heading, kCyan}}));
    for (int r = 14; r <= 15; ++r)
        EXPECT_TRUE(row_shows(shown.last(), r, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(shown.last(), 16));

    RunResult again = run_headless(tool.program, "т1\r1\rн");
    EXPECT_EQ(again.exit_code, 100);
    EXPECT_TRUE(row_shows(only_snapshot(again), 15, {{kModeQuestion, kLightCyan}}));
}

struct Grouping {
    const char* program;
    const char* integer;
    const char* fraction;
    const char* integer_groups;
    const char* fraction_groups;
    const char* digits;
};

void PrintTo(const Grouping& g, std::ostream* out) {
    *out << g.program << " [" << g.integer << "].[" << g.fraction << "]";
}

class Groups : public testing::TestWithParam<Grouping> {};

// Padding goes only to the leftmost integer group and the rightmost fraction group; zeros
// typed by the learner stay; an empty part is one group of zeros.
INSTANTIATE_TEST_SUITE_P(
    BinaryGrouping, Groups,
    testing::Values(
        Grouping{"binhex", "", "", " 0000", " 0000", " 0. 0"},
        Grouping{"binoct", "", "", " 000", " 000", " 0. 0"},
        Grouping{"binhex", "11111", "", " 0001 1111", " 0000", " 1 F. 0"},
        Grouping{"binhex", "00000", "0", " 0000 0000", " 0000", " 0 0. 0"},
        Grouping{"binhex", "", "101", " 0000", " 1010", " 0. A"},
        Grouping{"binhex", "", "10101", " 0000", " 1010 1000", " 0. A 8"},
        Grouping{"binhex", "10000000", "00000001", " 1000 0000", " 0000 0001", " 8 0. 0 1"},
        Grouping{"binhex", "110011011110", "1", " 1100 1101 1110", " 1000", " C D E. 8"},
        Grouping{"binoct", "111000", "000111", " 111 000", " 000 111", " 7 0. 0 7"},
        Grouping{"binoct", "1", "0000001", " 001", " 000 000 100", " 1. 0 0 4"},
        Grouping{"binoct", "0101110", "11", " 000 101 110", " 110", " 0 5 6. 6"}));

TEST_P(Groups, ShowsGroupsAndDigits) {
    const Grouping& g = GetParam();
    RunResult run = run_headless(g.program, demo_keys(g.integer, g.fraction));
    const Snapshot& s = only_snapshot(run);
    EXPECT_TRUE(row_shows(
        s, 5, {{kEcho, kLightGreen}, {std::string(g.integer) + "." + g.fraction, kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 8, {{g.integer_groups, kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 10, {{g.fraction_groups, kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 13, {{kResultLabel, kCyan}, {g.digits, kLightGreen}}));
}

// Anything but 0 and 1 in either part: the message in light red below the typed line, a key
// (any key), and the mode question again, below, on the same screen; nothing converted.
TEST(BinaryGroupingBadDigit, AnswersWithTheMessageAndTheModeQuestion) {
    struct Case {
        const char* integer;
        const char* fraction;  // nullptr: the integer part is the bad one
    };
    for (const char* program : {"binhex", "binoct"}) {
        for (Case c : {Case{"12", nullptr}, Case{" 1", nullptr}, Case{"-1", nullptr},
                       Case{"1.0", nullptr}, Case{"1 0", nullptr}, Case{"Ж", nullptr},
                       Case{"101", "2"}, Case{"", "01a"}, Case{"1", "1 "}}) {
            SCOPED_TRACE(std::string(program) + " [" + c.integer + "] [" +
                         (c.fraction ? c.fraction : "") + "]");
            std::string keys = std::string("n") + c.integer + "\r";
            if (c.fraction)
                keys += std::string(c.fraction) + "\r";
            RunResult run = run_headless(program, keys + "\r");
            const Snapshot& s = only_snapshot(run);
            int r = 1;
            EXPECT_TRUE(row_shows(s, r++, {{kIntegerPrompt, kCyan}}));
            EXPECT_TRUE(row_shows(s, r++, {{c.integer, kGreen}}));
            if (c.fraction) {
                EXPECT_TRUE(row_shows(s, r++, {{kFractionPrompt, kCyan}}));
                EXPECT_TRUE(row_shows(s, r++, {{c.fraction, kGreen}}));
            }
            EXPECT_TRUE(row_shows(s, r++, {{kBadDigit, kLightRed}}));
            EXPECT_TRUE(row_shows(s, r++, {{kModeQuestion, kLightCyan}}));
            EXPECT_TRUE(row_is_blank(s, r));
        }
    }
}

// After a bad digit the chosen mode clears the screen and both parts are asked for again.
TEST(BinaryGroupingBadDigit, NextPassStartsOnACleanScreen) {
    RunResult run = run_headless("binhex", "n1\r102\rx" + demo_keys("1", "1"));
    const Snapshot& s = only_snapshot(run);
    EXPECT_TRUE(row_shows(s, 1, {{kIntegerPrompt, kCyan}}));
    EXPECT_TRUE(row_shows(s, 5, {{kEcho, kLightGreen}, {"1.1", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 13, {{kResultLabel, kCyan}, {" 1. 8", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 14, {{kContinue, kLightCyan}}));
}

// The continue question takes only y or n: y asks for the mode below the result, n ends
// the program and leaves its screen as it stands.
TEST(BinaryGroupingContinue, RepeatsUntilYOrN) {
    RunResult again = run_headless("binoct", demo_keys("1", "1") + "NxY" + "y");
    const Snapshot& s = only_snapshot(again);
    EXPECT_TRUE(row_shows(s, 13, {{kResultLabel, kCyan}, {" 1. 4", kLightGreen}}));
    for (int r = 14; r <= 17; ++r)
        EXPECT_TRUE(row_shows(s, r, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_shows(s, 18, {{kModeQuestion, kLightCyan}}));

    RunResult end = run_headless("binoct", demo_keys("1", "1") + "n");
    EXPECT_EQ(end.exit_code, 0) << end.error_output;
    const Snapshot& last = only_snapshot(end);
    EXPECT_TRUE(row_shows(last, 13, {{kResultLabel, kCyan}, {" 1. 4", kLightGreen}}));
    EXPECT_TRUE(row_shows(last, 14, {{kContinue, kLightCyan}}));
    EXPECT_TRUE(row_is_blank(last, 15));
}

// A second pass shows only its own groups and digits, none left over from a longer first one.
TEST(BinaryGroupingContinue, SecondPassShowsOnlyItsOwnGroups) {
    RunResult run =
        run_headless("binhex", demo_keys("111100001010", "10101") + "y" + demo_keys("1", ""));
    const Snapshot& s = only_snapshot(run);
    EXPECT_TRUE(row_shows(s, 8, {{" 0001", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 10, {{" 0000", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 13, {{kResultLabel, kCyan}, {" 1. 0", kLightGreen}}));
}

// The longest line the console takes, 126 characters (more typed are refused), is 32 groups
// of four or 42 of three, wrapped over several rows.
TEST(BinaryGroupingLongestLine, GivesAllItsGroups) {
    const std::string typed(130, '1');
    const std::string kept(126, '1');
    struct Case {
        const Tool& tool;
        std::string integer_groups, fraction_groups, digits;
    };
    std::string hex_integer = " 0011", hex_fraction, hex_digits = " 3", oct_groups, oct_digits;
    for (int i = 0; i < 31; ++i) {
        hex_integer += " 1111";
        hex_fraction += " 1111";
        hex_digits += " F";
    }
    hex_fraction += " 1100";
    std::string hex_result = hex_digits + ".";
    for (int i = 0; i < 31; ++i)
        hex_result += " F";
    hex_result += " C";
    for (int i = 0; i < 42; ++i) {
        oct_groups += " 111";
        oct_digits += " 7";
    }
    for (const Case& c : {Case{kBinHex, hex_integer, hex_fraction, hex_result},
                          Case{kBinOct, oct_groups, oct_groups, oct_digits + "." + oct_digits}}) {
        SCOPED_TRACE(c.tool.program);
        RunResult run = run_headless(c.tool.program, demo_keys(typed, typed));
        EXPECT_EQ(run.exit_code, 100) << run.error_output;
        const Snapshot& s = only_snapshot(run);
        const int echo = row_of(s, kEcho);
        const int integer_heading = row_of(s, c.tool.integer_heading);
        const int fraction_heading = row_of(s, c.tool.fraction_heading);
        const int result = row_of(s, kResultLabel);
        const int question = row_of(s, kContinue);
        ASSERT_TRUE(echo && integer_heading && fraction_heading && result && question) << s.text();
        EXPECT_EQ(joined(s, echo, integer_heading - 2), kEcho + kept + "." + kept);
        EXPECT_EQ(joined(s, integer_heading + 1, fraction_heading - 1), c.integer_groups);
        EXPECT_EQ(joined(s, fraction_heading + 1, result - 1), c.fraction_groups);
        EXPECT_EQ(joined(s, result, question - 1), kResultLabel + c.digits);
        EXPECT_TRUE(row_shows(s, question, {{kContinue, kLightCyan}}));
    }
}

}  // namespace
