// The tools' screens as a learner sees them: console rows and colours, and the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/decimal_to_base/tool_run.h"
#include "tests/support/headless_run.h"
#include "tests/support/png_read.h"

namespace {

using namespace tutor_test;
using namespace decimal_to_base_test;

constexpr PixelBox kConsoleBand{0, 0, 639, 399};

std::string blank_rows(const Snapshot& s, int from) {
    std::string found;
    for (int r = from; r <= 25; ++r) {
        if (!s.row_trimmed(r).empty())
            found += std::to_string(r) + ": " + s.row_trimmed(r) + "\n";
    }
    return found;
}

// Without a graphics screen: the message, the tool's second line, a key, exit code 1.
TEST(GraphicsStartUp, FailureShowsTheMessageAndEndsAfterAKey) {
    struct Case {
        std::string tool, second_line;
    };
    for (const Case& c : {Case{"dechex", "Press any key to halt:"},
                          Case{"decoct", "Нажмите любую клавишу для выхода:"},
                          Case{"decbin", "Press any key to halt:"}}) {
        RunOptions off;
        off.environment = {{"TUTOR_GRAPHICS", "off"}};
        RunResult waiting = run_headless(c.tool, "", off);
        ASSERT_EQ(waiting.exit_code, 100) << c.tool;  // it waits for the key
        RunResult run = run_headless(c.tool, "x", off);
        EXPECT_EQ(run.exit_code, 1) << c.tool << run.error_output;
        ASSERT_FALSE(run.snapshots.empty()) << c.tool;
        const Snapshot& s = run.last();
        EXPECT_FALSE(s.graphics()) << c.tool;
        EXPECT_EQ(s.row(1), padded("Graphics error: Graphics hardware not detected")) << c.tool;
        EXPECT_EQ(s.row(2), padded(c.second_line)) << c.tool;
        EXPECT_EQ(blank_rows(s, 3), "") << c.tool;
    }
}

// Only the lower-case answers count; the echo is unseen but takes a column.
TEST(ModeQuestion, RepeatsOnOtherKeysWithAnInvisibleEcho) {
    RunResult run = run_headless("dechex", "Yqn12");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    ASSERT_TRUE(s.graphics());
    EXPECT_EQ(s.row_trimmed(1), "Будете переводить сами ? (y/n):");
    EXPECT_EQ(s.row_trimmed(2), "YБудете переводить сами ? (y/n):");
    EXPECT_EQ(s.row_trimmed(3), "qБудете переводить сами ? (y/n):");
    EXPECT_EQ(s.row_trimmed(4), "nВведите переводимое число:");
    EXPECT_EQ(s.row_trimmed(5), "12");
    for (int row : {2, 3, 4})
        EXPECT_EQ(s.attr(1, row), 0x00) << "row " << row;
    EXPECT_EQ(s.attr(2, 2), 0x07);
    EXPECT_EQ(s.attr(1, 5), 0x07);
    // The question of the first pass is erased where it would stand, in black, font 1.
    ASSERT_FALSE(s.drawing.empty());
    EXPECT_EQ(s.drawing.front(), "5 400 0 1 4 Convert another ?");
}

TEST(DemonstrationMode, ShowsTheSplitLineAndTheLastWorkingLine) {
    // A key after each of the two integer digits, one before the fraction, one after its digit.
    RunResult run = run_headless("dechex", "n255.5\rxxxx");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    EXPECT_EQ(s.row(1), padded("Целая и дробная части числа 255.500000 - 255.000000 и 0.500000"));
    EXPECT_EQ(s.row(2), padded("0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000"));
    EXPECT_EQ(blank_rows(s, 3), "");
    EXPECT_EQ(s.attr(1, 1), 0x07);
    EXPECT_EQ(s.drawing.back(), "5 350 12 1 4 Convertion is over");
    // The console band was cleared black before the split line.
    Picture picture = read_png(s.png_path);
    EXPECT_EQ(picture.at(639, 399), 0);
    EXPECT_EQ(picture.at(0, 2 * 16), 0);
}

TEST(PracticeMode, AsksForBothAnswersAndDrawsWithoutStopping) {
    struct Case {
        const ToolTexts& texts;
        int fraction_prompt_row;
    };
    for (const Case& c : {Case{kDecHex, 6}, Case{kDecOct, 5}, Case{kDecBin, 5}}) {
        const std::string& tool = c.texts.tool;
        RunResult run = run_headless(tool, "y255.5\rFF\rx0.8\r");
        ASSERT_EQ(run.exit_code, 100) << tool << run.error_output;
        const Snapshot& s = run.last();
        EXPECT_EQ(s.row(1), padded("Целая и дробная части числа 255.500000 " +
                                   c.texts.split_separator + " 255.000000 и 0.500000"))
            << tool;
        EXPECT_EQ(s.row_trimmed(2), "Введите целую часть переведенного числа :FF") << tool;
        EXPECT_EQ(s.row_trimmed(3), "Сравните с моим результатом...") << tool;
        for (int r = 4; r < c.fraction_prompt_row; ++r)
            EXPECT_EQ(s.row_trimmed(r), "") << tool;
        EXPECT_EQ(s.row_trimmed(c.fraction_prompt_row),
                  "Введите дробную часть переведенного числа :0.8")
            << tool;
        EXPECT_EQ(s.row_trimmed(c.fraction_prompt_row + 1), "Сравните с моим результатом...")
            << tool;
        EXPECT_EQ(blank_rows(s, c.fraction_prompt_row + 2), "") << tool;
        EXPECT_EQ(s.drawing.back(), "5 350 12 1 4 " + c.texts.end_message) << tool;
    }
}

// After the integer loop's limit the fraction is neither asked for nor converted.
TEST(LimitPath, SkipsTheFractionAndShowsTheMessage) {
    RunResult run = run_headless("decbin", "y2147483648.5\r\r");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    EXPECT_EQ(s.row(1), padded("Целая и дробная части числа 2147483648.500000 --> "
                               "2147483648.000000 и 0.500000"));
    EXPECT_EQ(s.row_trimmed(2), "Введите целую часть переведенного числа :");
    EXPECT_EQ(s.row_trimmed(3), "Сравните с моим результатом...");
    EXPECT_EQ(blank_rows(s, 4), "");
    EXPECT_EQ(s.drawing.back(), "5 300 12 3 4 Sorry,I can`t convert this number...");
    for (const std::string& line : s.drawing)
        EXPECT_FALSE(line.starts_with("5 230 ")) << line;
}

// dechex and decoct clear the band black on green and then draw the question in font 1.
TEST(EndOfPass, ClearsTheBandGreenThenAsks) {
    RunResult run = run_headless("dechex", "y1E44\r\rx");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    EXPECT_EQ(blank_rows(s, 1), "");
    for (int row : {1, 13, 25})
        EXPECT_EQ(s.attr(80, row), 0x20) << "row " << row;
    EXPECT_EQ(s.drawing.back(), "5 400 12 1 4 Convert another ?");
    Picture picture = read_png(s.png_path);
    EXPECT_EQ(picture.count(kConsoleBand, 2), 640 * 400);  // the drawn result is gone
}

// decbin draws the question in the style in force, then clears the band black on black;
// the next pass erases the question in that same style.
TEST(EndOfPass, BinaryAsksInTheStyleInForceThenClears) {
    RunResult run = run_headless("decbin", "y2147483648\r\rxN");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    std::vector<std::string> tail(s.drawing.end() - 2, s.drawing.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"5 400 12 3 4 Convert another ?",
                                              "5 400 0 3 4 Convert another ?"}));
    EXPECT_EQ(s.row_trimmed(1), "Будете переводить сами ? (y/n):");
    EXPECT_EQ(blank_rows(s, 2), "");
    EXPECT_EQ(s.attr(80, 1), 0x00);
    Picture picture = read_png(s.png_path);
    EXPECT_EQ(picture.count(PixelBox{0, 16, 639, 399}, 0), 640 * 384);
}

TEST(ContinueQuestion, OnlyLowerCaseNEndsTheTool) {
    const std::string pass = "y5\r\rx\rx";  // a whole pass in practice mode
    RunResult ended = run_headless("dechex", pass + "n");
    EXPECT_EQ(ended.exit_code, 0) << ended.error_output;
    ASSERT_FALSE(ended.snapshots.empty());
    EXPECT_FALSE(ended.last().graphics());  // back in text mode

    for (std::string key : {"N", "y", "\r"}) {
        RunResult again = run_headless("dechex", pass + key);
        ASSERT_EQ(again.exit_code, 100) << again.error_output;
        const Snapshot& s = again.last();
        ASSERT_TRUE(s.graphics());
        EXPECT_EQ(s.row_trimmed(1), "Будете переводить сами ? (y/n):") << "key " << key;
        // The question is written on the green band in the console's own colours.
        EXPECT_EQ(s.attr(1, 1), 0x07);
        EXPECT_EQ(s.attr(80, 1), 0x20);
        EXPECT_EQ(s.drawing.back(), "5 400 0 1 4 Convert another ?");
    }

    // An arrow key is two keys: 0 starts another pass, its scan code (72, 'H') answers the
    // mode question, which is asked again.
    RunResult arrow = run_headless("dechex", pass + std::string(keys::kUp));
    ASSERT_EQ(arrow.exit_code, 100) << arrow.error_output;
    EXPECT_EQ(arrow.last().row_trimmed(1), "Будете переводить сами ? (y/n):");
    EXPECT_EQ(arrow.last().row_trimmed(2), "HБудете переводить сами ? (y/n):");
}

// With the Russian layout on, the y and n keys give н and т: they answer both questions as y
// and n do. Capital letters, Latin or Cyrillic, still bring the question again.
TEST(RussianLayout, CyrillicLettersOnTheYAndNKeysAnswer) {
    for (const char* tool : {"dechex", "decoct", "decbin"}) {
        SCOPED_TRACE(tool);
        RunResult asked = run_headless(tool, "НТ");
        ASSERT_EQ(asked.exit_code, 100) << asked.error_output;
        for (int r = 1; r <= 3; ++r)
            EXPECT_TRUE(asked.last().row_trimmed(r).ends_with("Будете переводить сами ? (y/n):"));

        // н: practice mode, so the integer answer is asked for.
        RunResult practice = run_headless(tool, "н5\r");
        ASSERT_EQ(practice.exit_code, 100) << practice.error_output;
        EXPECT_EQ(practice.last().row_trimmed(2), "Введите целую часть переведенного числа :");

        // т: demonstration mode, whose working line waits for a key; т at the end stops.
        RunResult shown = run_headless(tool, "т1\r");
        ASSERT_EQ(shown.exit_code, 100) << shown.error_output;
        EXPECT_TRUE(shown.last().row_trimmed(2).starts_with("1.000000 : ")) << shown.last().text();

        const std::string pass = "т1\rxxxx";
        RunResult again = run_headless(tool, pass + "Т");
        EXPECT_EQ(again.exit_code, 100) << again.error_output;
        EXPECT_EQ(again.last().row_trimmed(1), "Будете переводить сами ? (y/n):");
        RunResult ended = run_headless(tool, pass + "т");
        EXPECT_EQ(ended.exit_code, 0) << ended.error_output;
    }
}

// The number's line holds 79 characters, an answer 49: longer lines are cut.
TEST(LongLines, AreCutToTheirBuffers) {
    // 78 zeros and then 57: cut after the 5.
    RunResult run =
        run_headless("dechex", "y" + std::string(78, '0') + "57\r" + std::string(130, '7') + "\r");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    EXPECT_EQ(s.row_trimmed(1), "Целая и дробная части числа 5.000000 - 5.000000 и 0.000000");
    EXPECT_EQ(s.row(2), padded("Введите целую часть переведенного числа :" + std::string(39, '7')));
    // The echo shows all that line input accepts, 126 characters.
    EXPECT_EQ(s.row(3), std::string(80, '7'));
    EXPECT_EQ(s.row_trimmed(4), std::string(126 - 39 - 80, '7'));
    EXPECT_EQ(s.row_trimmed(5), "Сравните с моим результатом...");
}

TEST(SplitLine, ShowsSignsAndNumbersBeyondRange) {
    struct Case {
        std::string tool, number, line;
    };
    for (const Case& c :
         {Case{"dechex", "-255.5",
               "Целая и дробная части числа -255.500000 - -255.000000 и -0.500000"},
          Case{"dechex", "1e400", "Целая и дробная части числа inf - inf и 0.000000"},
          Case{"decoct", "0x1A", "Целая и дробная части числа 0.000000 --> 0.000000 и 0.000000"}}) {
        RunResult run = run_headless(c.tool, "y" + c.number + "\r");
        ASSERT_EQ(run.exit_code, 100) << run.error_output;
        EXPECT_EQ(run.last().row_trimmed(1), c.line) << c.number;
    }
}

// A huge number's working lines are hundreds of characters: they wrap and scroll the
// console, and the tool carries on to the limit message.
TEST(HugeNumbers, WrapTheConsoleAndEndInTheLimitMessage) {
    RunResult run = run_headless("dechex", "n1e300\r" + std::string(36, 'x'));
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    const Snapshot& s = run.last();
    EXPECT_EQ(s.drawing.back(), "5 300 12 3 4 Sorry, I can`t convert this number...");
    // Read as the rows run on into each other: the last working line is whole.
    std::string console;
    for (const std::string& row : s.rows)
        console += row;
    EXPECT_NE(console.find(".000000(целая часть)  ...Остаток 0.000000"), std::string::npos)
        << s.text();
}

}  // namespace

namespace {

// Each digit is drawn in its own 20-pixel place: integer digits leftwards from x = 620 at
// y = 190 in yellow, fraction digits rightwards from x = 25 at y = 270 in light green.
TEST(Picture, DigitsStandInTheirPlaces) {
    RunResult run = run_headless("dechex", "y-255.5\r\rx\r");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    Picture picture = read_png(run.last().png_path);
    constexpr int kDigitHeight = 40;
    auto place = [&](int x, int y) { return PixelBox{x, y, x + 19, y + kDigitHeight - 1}; };
    // F, F and the minus sign, and nothing further left.
    for (int x : {620, 600, 580}) {
        EXPECT_GT(picture.count(place(x, 190), 14), 0) << "x " << x;
        EXPECT_EQ(picture.count_not(place(x, 190)), picture.count(place(x, 190), 14));
    }
    EXPECT_EQ(picture.count_not(place(560, 190)), 0);
    PixelBox integer_digits = picture.lit_box(PixelBox{560, 190, 639, 190 + kDigitHeight - 1});
    EXPECT_GE(integer_digits.left, 580);
    EXPECT_GE(integer_digits.top, 190);
    // The fraction digit 8 and nothing after it.
    PixelBox eight = picture.lit_box(PixelBox{5, 270, 100, 270 + kDigitHeight - 1});
    EXPECT_FALSE(eight.empty());
    EXPECT_GE(eight.left, 25);
    EXPECT_LE(eight.right, 44);
    EXPECT_EQ(picture.count(place(25, 270), 10), picture.count_not(place(25, 270)));
    // The end message in light red below them, and the limit message's place empty.
    EXPECT_GT(picture.count(PixelBox{5, 350, 320, 389}, 12), 0);
    EXPECT_EQ(picture.count_not(PixelBox{5, 300, 639, 340}), 0);
}

TEST(Picture, LimitMessageIsLightRedAtItsPlace) {
    RunResult run = run_headless("decoct", "y1E33\r\r");
    ASSERT_EQ(run.exit_code, 100) << run.error_output;
    Picture picture = read_png(run.last().png_path);
    PixelBox message = picture.lit_box(PixelBox{0, 295, 639, 345});
    ASSERT_FALSE(message.empty());
    EXPECT_GE(message.left, 5);
    EXPECT_GE(message.top, 300);
    EXPECT_EQ(picture.count(message, 12), picture.count_not(message));
}

// The continue question lies below the console band: decbin's clear leaves it standing, and
// the next pass draws it again in black, which removes it.
TEST(Picture, ContinueQuestionSurvivesTheClearAndIsErasedByTheNextPass) {
    constexpr PixelBox kBelowTheBand{0, 400, 639, 479};
    for (std::string tool : {"decbin", "dechex"}) {
        RunResult asked = run_headless(tool, "y0.5\r\rx\rx");
        ASSERT_EQ(asked.exit_code, 100) << tool << asked.error_output;
        Picture question = read_png(asked.last().png_path);
        PixelBox lit = question.lit_box(kBelowTheBand);
        ASSERT_FALSE(lit.empty()) << tool;
        EXPECT_GE(lit.left, 5) << tool;
        EXPECT_EQ(question.count(lit, 12), question.count_not(lit)) << tool;
        int band_colour = tool == "decbin" ? 0 : 2;
        EXPECT_EQ(question.count(kConsoleBand, band_colour), 640 * 400) << tool;

        RunResult next = run_headless(tool, "y0.5\r\rx\rxN");
        ASSERT_EQ(next.exit_code, 100) << tool << next.error_output;
        EXPECT_EQ(read_png(next.last().png_path).count_not(kBelowTheBand), 0) << tool;
    }
}

}  // namespace
