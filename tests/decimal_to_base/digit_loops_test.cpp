// The digits the tools find and where they draw them, and the working lines of the steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decimal_to_base/tool_run.h"
#include "tests/support/headless_run.h"

namespace {

using namespace tutor_test;
using namespace decimal_to_base_test;

struct Conversion {
    const ToolTexts& tool;
    std::string number;  // as typed
    // As they read, most significant first; the integer digits drawn right to left from
    // x = 620, the fraction digits left to right from x = 25. No fraction digits: the integer
    // loop reached the limit and the fraction was never converted.
    std::string integer_digits;
    std::string fraction_digits;
    bool limit;  // the pass ends with the limit message, not the end message
};

void PrintTo(const Conversion& c, std::ostream* out) {
    *out << c.tool.tool << " \"" << c.number << "\"";
}

std::string drawn(int x, int y, int colour, int font, const std::string& text) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(colour) + " " +
           std::to_string(font) + " 4 " + text;
}

// Everything the first pass draws, in order, for a conversion.
std::vector<std::string> expected_drawing(const Conversion& c) {
    const ToolTexts& texts = c.tool;
    std::vector<std::string> lines = {drawn(5, 160, 14, 1, texts.integer_heading)};
    for (std::size_t k = 1; k <= c.integer_digits.size(); ++k) {
        char digit = c.integer_digits[c.integer_digits.size() - k];
        lines.push_back(drawn(640 - 20 * static_cast<int>(k), 190, 14, 1, std::string(1, digit)));
    }
    if (!c.fraction_digits.empty()) {
        lines.push_back(drawn(5, 230, 10, 1, texts.fraction_heading));
        for (std::size_t k = 1; k <= c.fraction_digits.size(); ++k) {
            lines.push_back(drawn(20 * static_cast<int>(k) + 5, 270, 10, 1,
                                  std::string(1, c.fraction_digits[k - 1])));
        }
    }
    if (c.limit) {
        lines.push_back(drawn(5, 300, 12, 3, texts.limit_message));
    } else {
        lines.push_back(drawn(5, 350, 12, 1, texts.end_message));
    }
    // The continue question, in the style left by the message in decbin.
    int question_font = &c.tool == &kDecBin && c.limit ? 3 : 1;
    lines.push_back(drawn(5, 400, 12, question_font, "Convert another ?"));
    return lines;
}

class DrawsTheDigits : public testing::TestWithParam<Conversion> {};

TEST_P(DrawsTheDigits, InPracticeMode) {
    const Conversion& c = GetParam();
    // Answers to both questions, a key after the integer digits and one after the result.
    RunResult run = run_headless(c.tool.tool, "y" + c.number + "\r\rx\rx");
    ASSERT_FALSE(run.snapshots.empty()) << run.error_output;
    EXPECT_EQ(first_pass_drawing(run.last()), expected_drawing(c));
}

TEST_P(DrawsTheDigits, InDemonstrationMode) {
    const Conversion& c = GetParam();
    // More keys than the waits of the pass: the rest go to the passes after it.
    RunResult run = run_headless(c.tool.tool, "n" + c.number + "\r" + std::string(100, 'x'));
    ASSERT_FALSE(run.snapshots.empty()) << run.error_output;
    EXPECT_EQ(first_pass_drawing(run.last()), expected_drawing(c));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DrawsTheDigits,
    testing::Values(
        Conversion{kDecHex, "255.5", "FF", "8", false}, Conversion{kDecHex, "10", "A", "0", false},
        Conversion{kDecHex, "15", "F", "0", false},
        Conversion{kDecHex, "0.1", "0", "1999999999999A", false},
        Conversion{kDecHex, "0", "0", "0", false}, Conversion{kDecHex, "", "0", "0", false},
        Conversion{kDecHex, "abc", "0", "0", false}, Conversion{kDecHex, "1,5", "1", "0", false},
        Conversion{kDecHex, "1E43", "72CB5BD86321E40000000000000000000000", "0", false},
        Conversion{kDecHex, "1E44", "47BF19673DF53000000000000000000000000", "", true},
        Conversion{kDecHex, "1e300", std::string(37, '0'), "", true},
        Conversion{kDecOct, "10", "12", "0", false},
        Conversion{kDecOct, "255.5", "377", "4", false},
        Conversion{kDecOct, "0.1", "0", "0631463146314631464", false},
        Conversion{kDecOct, "1E32", "235613266501267027000000000000000000", "0", false},
        Conversion{kDecOct, "1E33", "3051561442215446340000000000000000000", "", true},
        Conversion{kDecBin, "10", "1010", "0", false},
        Conversion{kDecBin, "255.5", "11111111", "1", false},
        Conversion{kDecBin, "0.75", "0", "11", false}, Conversion{kDecBin, "0", "0", "0", false},
        Conversion{kDecBin, "0.1", "0", "000110011001100110011001100110", true},
        Conversion{kDecBin, "2147483647", std::string(31, '1'), "0", false},
        Conversion{kDecBin, "2147483648", "1" + std::string(31, '0'), "", true},
        // The longest fractions, as the help gives them: 29 binary digits and 34 hexadecimal
        // (2^-29 and 16^-34), one more reaches the limit.
        Conversion{kDecBin, "1.862645149230957e-09", "0", std::string(28, '0') + "1", false},
        Conversion{kDecBin, "9.313225746154785e-10", "0", std::string(29, '0') + "1", true},
        Conversion{kDecHex, "1.1479437019748901e-41", "0", std::string(33, '0') + "1", false},
        Conversion{kDecHex, "7.174648137343064e-43", "0", std::string(34, '0') + "1", true},
        // About 16 significant digits: 2^53 + 1 is held as 2^53.
        Conversion{kDecHex, "9007199254740993", "20000000000000", "0", false},
        // Negative numbers: the digits of the magnitude, the minus sign drawn before them.
        Conversion{kDecHex, "-255.5", "-FF", "8", false},
        Conversion{kDecOct, "-5", "-5", "0", false}, Conversion{kDecBin, "-2.5", "-10", "1", false},
        Conversion{kDecHex, "-0.5", "-0", "8", false},
        // Beyond the range of a double: no digits, the limit message.
        Conversion{kDecHex, "1e400", "", "", true}, Conversion{kDecBin, "-1e400", "", "", true}));

// A working line overwrites the one before from the start of the console's second line;
// a shorter one leaves the end of the longer one standing.
struct WorkingLine {
    std::string tool;
    std::string keys;  // up to the wait at which the screen is looked at
    std::string line;  // the console's second line
};

void PrintTo(const WorkingLine& w, std::ostream* out) {
    *out << w.tool << " after \"" << w.keys << "\"";
}

class WritesTheWorking : public testing::TestWithParam<WorkingLine> {};

TEST_P(WritesTheWorking, OnTheSecondLine) {
    const WorkingLine& w = GetParam();
    RunResult run = run_headless(w.tool, w.keys);
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    EXPECT_EQ(run.last().row(2), padded(w.line)) << run.last().text();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WritesTheWorking,
    testing::Values(WorkingLine{"dechex", "n255.5\r",
                                "255.000000 : 16 = 15.000000(целая часть)  ...Остаток 15.000000"},
                    WorkingLine{"dechex", "n255.5\rx",
                                "15.000000 : 16 = 0.937500(целая часть)  ...Остаток 15.00000000"},
                    WorkingLine{"dechex", "n15\r",
                                "15.000000 : 16 = 0.937500(целая часть)  ...Остаток 15.000000"},
                    WorkingLine{"dechex", "n0.5\rxx",
                                "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.000000"},
                    WorkingLine{"dechex", "n0.1\rxxx",
                                "0.600000 * 16 =   9.000000 Целая часть + Остаток= 0.600000"},
                    WorkingLine{"decoct", "n10\r",
                                "10.000000 : 8 = 1.000000(целая часть)  ...Остаток 2.000000"},
                    WorkingLine{"decoct", "n10\rx",
                                "1.000000 : 8 = 0.125000(целая часть)  ...Остаток 1.0000000"},
                    WorkingLine{"decoct", "n0.25\rxx",
                                "0.250000 * 8 =   2.000000 Целая часть + Остаток= 0.000000"},
                    WorkingLine{"decbin", "n10\r",
                                "10.000000 : 2 = 5.000000(целая часть)  ...Остаток 0.000000"},
                    WorkingLine{"decbin", "n10\rxxx",
                                "1.000000 : 2 = 0.000000(целая часть)  ...Остаток 1.0000000"},
                    WorkingLine{"decbin", "n0.75\rxx",
                                "0.750000 * 2 = 0.500000( Остаток )  ...Целая часть 1.000000"},
                    WorkingLine{"decbin", "n0.75\rxxx",
                                "0.500000 * 2 = 0.000000( Остаток )  ...Целая часть 1.000000"},
                    // A negative number is worked on its magnitude.
                    WorkingLine{"dechex", "n-5\r",
                                "5.000000 : 16 = 0.312500(целая часть)  ...Остаток 5.000000"}));

// In demonstration mode the digit that reaches the limit is followed by the limit message at
// once: with one key for each wait before it, the message is already drawn.
struct LimitInDemonstration {
    const ToolTexts& tool;
    std::string number;
    int waits;  // keys the pass waits for before the digit that reaches the limit
};

void PrintTo(const LimitInDemonstration& l, std::ostream* out) {
    *out << l.tool.tool << " " << l.number;
}

class ReachesTheLimit : public testing::TestWithParam<LimitInDemonstration> {};

TEST_P(ReachesTheLimit, WithoutWaitingAfterTheLastDigit) {
    const LimitInDemonstration& l = GetParam();
    RunResult run = run_headless(l.tool.tool, "n" + l.number + "\r" + std::string(l.waits, 'x'));
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const std::vector<std::string>& drawing = run.last().drawing;
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(drawing.back(), "5 300 12 3 4 " + l.tool.limit_message);
}

INSTANTIATE_TEST_SUITE_P(Limits, ReachesTheLimit,
                         testing::Values(LimitInDemonstration{kDecHex, "1E44", 36},
                                         LimitInDemonstration{kDecOct, "1E33", 36},
                                         LimitInDemonstration{kDecBin, "2147483648", 31},
                                         // One integer digit, the key after it, 29 fraction digits.
                                         LimitInDemonstration{kDecBin, "0.1", 31}));

// A key without a character reaches the tool as two keys: at a wait it lets two steps pass.
TEST(DigitWaits, AnArrowKeyLetsTwoStepsPass) {
    // The arrow passes the waits after both integer digits, the x the one after them.
    RunResult run = run_headless("dechex", "n255.5\r" + std::string(keys::kUp) + "x");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    std::vector<std::string> pass = first_pass_drawing(run.last());
    ASSERT_GE(pass.size(), 5u);
    EXPECT_EQ(pass[3], "5 230 10 1 4 The fractional part of Hex. number is");
    EXPECT_EQ(pass[4], "25 270 10 1 4 8");
}

}  // namespace
