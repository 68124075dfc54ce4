// hexbin and octbin as a learner uses them: the real programs run with keys, their screens
// read row by row, text and colour.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"

using namespace tutor_test;

namespace {

constexpr int kNormal = 7, kGreen = 2, kCyan = 3, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
              kLightMagenta = 13, kYellow = 14;

struct Tool {
    const char* program;
    const char* title;
    const char* integer_prompt;
    const char* integer_echo;
    const char* integer_bad_digit;
    const char* fraction_prompt;
    const char* fraction_echo;
    const char* fraction_bad_digit;
};

constexpr Tool kHexBin{"hexbin",
                       "Пеpевод чисел из HEX в BIN",
                       "Введите целую часть переводимого HEX числа:",
                       "Целая часть HEX числа ---> ",
                       "Это не HEX число. Вводите повнимательней!  Press <ENTER>",
                       "Введите дробную часть переводимого HEX числа:",
                       "Дробная часть HEX числа---> ",
                       "Это не HEX число. Вводите повнимательней! Press <ENTER>"};
constexpr Tool kOctBin{"octbin",
                       "Пеpевод чисел из OCT в BIN",
                       "Введите целую часть переводимого OCTAL числа:",
                       "Целая часть OCTAL числа ---> ",
                       "Это не OCT число. Вводите повнимательней!  Press <ENTER>",
                       "Введите дробную часть переводимого OCTAL числа:",
                       "Дробная часть OCTAL числа---> ",
                       "Это не OCT число. Вводите повнимательней! Press <ENTER>"};

constexpr const char* kModeQuestion = "Переведете сами ? (y/n)";
constexpr const char* kIntegerPractice = "Введите целую часть переведенного числа : ";
constexpr const char* kIntegerPracticeLabel = "У меня целая часть получилась:";
constexpr const char* kIntegerResult = "Целая часть BIN числа ---> ";
constexpr const char* kFractionPractice = "Введите дробную часть переведенного числа : ";
constexpr const char* kFractionPracticeLabel = "У меня дробная часть получилась:";
constexpr const char* kFractionResult = "Дробная часть BIN числа ---> ";
constexpr const char* kRepeat = "Повторить ? (y/n) ";

std::string demo_keys(const std::string& integer, const std::string& fraction) {
    return "n" + integer + "\r" + fraction + "\r";
}

const Snapshot& only_snapshot(const RunResult& run) {
    EXPECT_EQ(run.snapshots.size(), 1u) << run.error_output;
    return run.last();
}

// The title and the mode question from row `r`, where a pass begins.
void expect_pass_start_at(const Snapshot& s, int r, const Tool& tool) {
    EXPECT_TRUE(row_shows(s, r, {{tool.title, kYellow}}));
    EXPECT_TRUE(row_shows(s, r + 1, {{kModeQuestion, kCyan}}));
}

// The title and the mode question at the top of a pass.
void expect_pass_start(const Snapshot& s, const Tool& tool) {
    expect_pass_start_at(s, 1, tool);
}

// The worked example: AD.A in hexbin; 17.5 in octbin.
TEST(BinaryExpansion, DemonstrationScreen) {
    struct Case {
        const Tool& tool;
        const char *integer, *fraction, *integer_groups, *fraction_groups;
    };
    for (Case c : {Case{kHexBin, "AD", "A", " 1010 1101 ", " 1010 "},
                   Case{kOctBin, "17", "5", " 001 111 ", " 101 "}}) {
        SCOPED_TRACE(c.tool.program);
        RunResult run = run_headless(c.tool.program, demo_keys(c.integer, c.fraction));
        EXPECT_EQ(run.exit_code, 100);  // input ended at the repeat question
        const Snapshot& s = only_snapshot(run);
        expect_pass_start(s, c.tool);
        EXPECT_TRUE(row_shows(s, 3, {{c.tool.integer_prompt, kGreen}, {c.integer, kGreen}}));
        EXPECT_TRUE(row_is_blank(s, 4));
        EXPECT_TRUE(
            row_shows(s, 5, {{c.tool.integer_echo, kLightGreen}, {c.integer, kLightGreen}}));
        EXPECT_TRUE(
            row_shows(s, 6, {{kIntegerResult, kLightGreen}, {c.integer_groups, kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 7, {{c.tool.fraction_prompt, kGreen}, {c.fraction, kGreen}}));
        EXPECT_TRUE(row_is_blank(s, 8));
        EXPECT_TRUE(
            row_shows(s, 9, {{c.tool.fraction_echo, kLightGreen}, {c.fraction, kLightGreen}}));
        EXPECT_TRUE(
            row_shows(s, 10, {{kFractionResult, kLightGreen}, {c.fraction_groups, kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 11, {{kRepeat, kLightMagenta}}));
        EXPECT_TRUE(row_is_blank(s, 12));
    }
}

// Practice mode asks for the learner's answer to each part, takes anything, an empty answer
// too, and then shows the program's own groups under a label that says so.
TEST(BinaryExpansion, PracticeScreen) {
    for (const Tool& tool : {kHexBin, kOctBin}) {
        SCOPED_TRACE(tool.program);
        RunResult run = run_headless(tool.program, "y17\r?? x\r\r\r");
        const Snapshot& s = only_snapshot(run);
        const char* groups = tool.program == std::string("hexbin") ? " 0001 0111 " : " 001 111 ";
        expect_pass_start(s, tool);
        EXPECT_TRUE(row_shows(s, 3, {{tool.integer_prompt, kGreen}, {"17", kGreen}}));
        EXPECT_TRUE(row_is_blank(s, 4));
        EXPECT_TRUE(row_shows(s, 5, {{tool.integer_echo, kLightGreen}, {"17", kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 6, {{kIntegerPractice, kLightCyan}, {"?? x", kLightCyan}}));
        EXPECT_TRUE(row_shows(s, 7, {{kIntegerPracticeLabel, kLightGreen}, {groups, kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 8, {{tool.fraction_prompt, kGreen}}));
        EXPECT_TRUE(row_is_blank(s, 9));
        EXPECT_TRUE(row_shows(s, 10, {{tool.fraction_echo, kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 11, {{kFractionPractice, kLightCyan}}));
        EXPECT_TRUE(row_shows(s, 12, {{kFractionPracticeLabel, kLightGreen}, {" ", kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 13, {{kRepeat, kLightMagenta}}));
    }
}

struct Expansion {
    const Tool& tool;
    const char* typed;
    const char* groups;  // after the result label
};

// Every digit gives its whole group, zeros included; lower-case letters read as capitals and
// are echoed as typed; an empty part is the label and one blank.
TEST(BinaryExpansion, GroupsOfEachDigit) {
    for (Expansion e :
         {Expansion{kHexBin, "af", " 1010 1111 "}, Expansion{kHexBin, "0A", " 0000 1010 "},
          Expansion{kHexBin, "", " "}, Expansion{kHexBin, "00", " 0000 0000 "},
          Expansion{kHexBin, "0123456789", " 0000 0001 0010 0011 0100 0101 0110 0111 1000 1001 "},
          Expansion{kHexBin, "aBcDeF", " 1010 1011 1100 1101 1110 1111 "},
          Expansion{kOctBin, "01234567", " 000 001 010 011 100 101 110 111 "},
          Expansion{kOctBin, "", " "}}) {
        SCOPED_TRACE(std::string(e.tool.program) + " [" + e.typed + "]");
        for (bool integer : {true, false}) {
            RunResult run = run_headless(
                e.tool.program, integer ? demo_keys(e.typed, " ") : demo_keys(" ", e.typed));
            const Snapshot& s = only_snapshot(run);
            const int echo = integer ? 5 : 8;  // a blank integer part takes two rows fewer
            const Tool& t = e.tool;
            EXPECT_TRUE(row_shows(s, echo,
                                  {{integer ? t.integer_echo : t.fraction_echo, kLightGreen},
                                   {e.typed, kLightGreen}}));
            EXPECT_TRUE(row_shows(s, echo + 1,
                                  {{integer ? kIntegerResult : kFractionResult, kLightGreen},
                                   {e.groups, kLightGreen}}));
        }
    }
}

// A part of exactly one blank is echoed and passed over: no check, no practice answer, no
// result line.
TEST(BinaryExpansion, OneBlankSkipsThePart) {
    for (const char* mode : {"n", "y"}) {
        SCOPED_TRACE(mode);
        RunResult run = run_headless("hexbin", std::string(mode) + " \r \r");
        const Snapshot& s = only_snapshot(run);
        EXPECT_TRUE(row_shows(s, 3, {{kHexBin.integer_prompt, kGreen}, {" ", kGreen}}));
        EXPECT_TRUE(row_is_blank(s, 4));
        EXPECT_TRUE(row_shows(s, 5, {{kHexBin.integer_echo, kLightGreen}, {" ", kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 6, {{kHexBin.fraction_prompt, kGreen}, {" ", kGreen}}));
        EXPECT_TRUE(row_is_blank(s, 7));
        EXPECT_TRUE(row_shows(s, 8, {{kHexBin.fraction_echo, kLightGreen}, {" ", kLightGreen}}));
        EXPECT_TRUE(row_shows(s, 9, {{kRepeat, kLightMagenta}}));
    }
}

// The mode question takes only a lower-case y or n; any other key writes the title and the
// question again below, on the same screen.
TEST(BinaryExpansion, ModeQuestionTakesOnlyLowerCaseYOrN) {
    for (const Tool& tool : {kHexBin, kOctBin}) {
        SCOPED_TRACE(tool.program);
        RunResult run = run_headless(tool.program, "YN1");
        const Snapshot& s = only_snapshot(run);
        for (int r = 1; r <= 7; r += 2) {
            EXPECT_TRUE(row_shows(s, r, {{tool.title, kYellow}}));
            EXPECT_TRUE(row_shows(s, r + 1, {{kModeQuestion, kCyan}}));
        }
        EXPECT_TRUE(row_is_blank(s, 9));
        EXPECT_EQ(s.attr(1, 9), kNormal);
    }
}

// A character that is no digit of the base: the part's message in light red below the echo,
// nothing expanded; then any key clears the screen and the pass starts again from the title.
TEST(BinaryExpansion, BadDigitStartsThePassAgain) {
    struct Case {
        const Tool& tool;
        const char* integer;
        const char* fraction;  // nullptr: the integer part is the bad one
    };
    for (Case c :
         {Case{kOctBin, "AD", nullptr}, Case{kOctBin, "8", nullptr}, Case{kOctBin, "19", nullptr},
          Case{kOctBin, "7", "a"}, Case{kHexBin, "G", nullptr}, Case{kHexBin, "1 2", nullptr},
          Case{kHexBin, "  ", nullptr}, Case{kHexBin, "-1", nullptr}, Case{kHexBin, "1.5", nullptr},
          Case{kHexBin, "а", nullptr},  // Cyrillic a
          Case{kHexBin, "FF", "g"}, Case{kHexBin, "", "1 "}}) {
        SCOPED_TRACE(std::string(c.tool.program) + " [" + c.integer + "] [" +
                     (c.fraction ? c.fraction : "") + "]");
        for (bool practice : {false, true}) {
            std::string keys = std::string(practice ? "y" : "n") + c.integer + "\r";
            int r = 6;
            if (c.fraction)
                keys += (practice ? "\r" : "") + std::string(c.fraction) + "\r";
            if (c.fraction)
                r += practice ? 5 : 4;
            RunResult before_key = run_headless(c.tool.program, keys);
            const Snapshot& s = only_snapshot(before_key);
            const char* message = c.fraction ? c.tool.fraction_bad_digit : c.tool.integer_bad_digit;
            const char* typed = c.fraction ? c.fraction : c.integer;
            const char* echo = c.fraction ? c.tool.fraction_echo : c.tool.integer_echo;
            EXPECT_TRUE(row_shows(s, r - 1, {{echo, kLightGreen}, {typed, kLightGreen}}));
            EXPECT_TRUE(row_shows(s, r, {{message, kLightRed}}));
            EXPECT_TRUE(row_is_blank(s, r + 1));

            RunResult after_key = run_headless(c.tool.program, keys + "x");
            const Snapshot& again = only_snapshot(after_key);
            expect_pass_start(again, c.tool);
            EXPECT_TRUE(row_is_blank(again, 3));
        }
    }
}

// After a bad digit in the fraction part the finished integer part is gone, and both parts
// are asked for again.
TEST(BinaryExpansion, BadFractionThrowsAwayTheIntegerPart) {
    RunResult run = run_headless("hexbin", demo_keys("AD", "X") + "\r" + demo_keys("1", "2"));
    const Snapshot& s = only_snapshot(run);
    expect_pass_start(s, kHexBin);
    EXPECT_TRUE(row_shows(s, 3, {{kHexBin.integer_prompt, kGreen}, {"1", kGreen}}));
    EXPECT_TRUE(row_shows(s, 6, {{kIntegerResult, kLightGreen}, {" 0001 ", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 10, {{kFractionResult, kLightGreen}, {" 0010 ", kLightGreen}}));
    EXPECT_TRUE(row_shows(s, 11, {{kRepeat, kLightMagenta}}));
}

// Only n at the repeat question ends the program, on a cleared screen; any other key, N and
// y included, clears the screen and starts a new pass.
TEST(BinaryExpansion, RepeatQuestion) {
    for (const char* key : {"y", "N", "x", "\r"}) {
        SCOPED_TRACE(key);
        RunResult run = run_headless("octbin", demo_keys("1", "2") + key);
        EXPECT_EQ(run.exit_code, 100);
        const Snapshot& s = only_snapshot(run);
        expect_pass_start(s, kOctBin);
        EXPECT_TRUE(row_is_blank(s, 3));
    }
    RunResult end = run_headless("octbin", demo_keys("1", "2") + "n");
    EXPECT_EQ(end.exit_code, 0) << end.error_output;
    const Snapshot& s = only_snapshot(end);
    for (int r = 1; r <= 25; ++r)
        EXPECT_TRUE(row_is_blank(s, r));
    EXPECT_EQ(s.attr(1, 1), kLightMagenta);  // cleared in the colour of the question
}

// With the Russian layout on, the y and n keys give н and т: they answer both questions as y
// and n do. Capital letters, Latin or Cyrillic, still bring the question again (at the repeat
// question any key but n starts a new pass, and so does Т).
TEST(BinaryExpansion, RussianLayoutLettersAnswerAsYAndN) {
    struct Case {
        const Tool& tool;
        const char* groups_of_1;
    };
    for (Case c : {Case{kHexBin, " 0001 "}, Case{kOctBin, " 001 "}}) {
        const Tool& tool = c.tool;
        SCOPED_TRACE(tool.program);
        RunResult asked = run_headless(tool.program, "НТ");
        for (int r : {1, 3, 5})
            expect_pass_start_at(only_snapshot(asked), r, tool);
        EXPECT_TRUE(row_is_blank(asked.last(), 7));

        // н: practice mode, so the learner's answer for the part is asked for.
        RunResult practice = run_headless(tool.program, "н1\r");
        EXPECT_TRUE(row_shows(only_snapshot(practice), 6, {{kIntegerPractice, kLightCyan}}));

        // т: demonstration mode; т at the repeat question ends the tool, Т starts a new pass.
        RunResult shown = run_headless(tool.program, "т1\r2\r");
        EXPECT_TRUE(row_shows(only_snapshot(shown), 6,
                              {{kIntegerResult, kLightGreen}, {c.groups_of_1, kLightGreen}}));
        RunResult again = run_headless(tool.program, "т1\r2\rТ");
        EXPECT_EQ(again.exit_code, 100);
        expect_pass_start(only_snapshot(again), tool);
        EXPECT_TRUE(row_is_blank(again.last(), 3));
        RunResult ended = run_headless(tool.program, "т1\r2\rт");
        EXPECT_EQ(ended.exit_code, 0) << ended.error_output;
    }
}

// The longest line the console takes, 126 digits (more typed are refused), expands to 126
// groups wrapped over several rows; nothing is lost and nothing runs over.
TEST(BinaryExpansion, LongestLineGivesAllItsGroups) {
    struct Case {
        const Tool& tool;
        char digit;
        const char* group;
    };
    for (Case c : {Case{kHexBin, 'f', " 1111"}, Case{kOctBin, '5', " 101"}}) {
        SCOPED_TRACE(c.tool.program);
        const std::string typed(130, c.digit), kept(126, c.digit);
        std::string groups;
        for (int i = 0; i < 126; ++i)
            groups += c.group;
        RunResult run = run_headless(c.tool.program, demo_keys(typed, " "));
        EXPECT_EQ(run.exit_code, 100) << run.error_output;
        const Snapshot& s = only_snapshot(run);
        const int echo = row_of(s, c.tool.integer_echo);
        const int result = row_of(s, kIntegerResult);
        const int fraction = row_of(s, c.tool.fraction_prompt);
        ASSERT_TRUE(echo && result && fraction) << s.text();
        EXPECT_EQ(joined(s, 3, echo - 2), c.tool.integer_prompt + kept);
        EXPECT_EQ(joined(s, echo, result - 1), c.tool.integer_echo + kept);
        EXPECT_EQ(joined(s, result, fraction - 1), kIntegerResult + groups);
        EXPECT_TRUE(row_shows(s, row_of(s, kRepeat), {{kRepeat, kLightMagenta}}));
    }
}

}  // namespace
