// decbin, decoct, dechex: a decimal number converted to base 2, 8 or 16 the way it is done by
// hand. The integer part is divided by the base again and again, the remainders being its
// digits from the last to the first; the fraction is multiplied by the base again and again,
// the integer parts of the products being its digits from the first to the last. Each digit
// is drawn on the graphics screen the moment it is found; the working goes on the console.
//
// One routine for the three tools: each tool's main runs it with its row of the profile table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/conio.h"
#include "console/graph.h"
#include "decimal_to_base/decimal_number.h"
#include "decimal_to_base/profile.h"
#include "tools/yes_no.h"

namespace decimal_to_base {
namespace {

namespace conio = console::conio;
namespace graph = console::graph;
using namespace console::colours;

constexpr const SharedTexts& kTexts = kSharedTexts;

// The graphics screen: its lettering, and where each text and digit goes. The integer digits
// are drawn from the right, the one found first (i = 1) at x = 620 and each next one 20 pixels
// to its left (i = 0, -1, ...); the fraction digits from the left, i = 1, 2, ... at 25, 45, ...
constexpr int kTriplexFont = 1;
constexpr int kSansFont = 3;
constexpr int kHorizontal = 0;
constexpr int kLetteringSize = 4;
constexpr int kTextX = 5;
constexpr int kIntegerHeadingY = 160;
constexpr int kIntegerDigitsY = 190;
constexpr int kFractionHeadingY = 230;
constexpr int kFractionDigitsY = 270;
constexpr int kLimitMessageY = 300;
constexpr int kEndMessageY = 350;
constexpr int kContinueQuestionY = 400;
constexpr int kDigitWidth = 20;
constexpr int kIntegerDigitsX = 600;
constexpr int kFractionDigitsX = kTextX;

void write(std::string_view cp866_text) {
    conio::printf("%s", cp866_text.data());
}
void write_line(std::string_view cp866_text) {
    conio::printf("%s\n", cp866_text.data());
}

// Draws one digit, its text formed in `buffer`. Only whole values from 0 to base - 1 come
// here; the clamp keeps any other from becoming an undefined conversion.
void draw_digit(int base, double value, int x, int y, char* buffer) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto digit = static_cast<int>(std::clamp(value, 0.0, base - 1.0));
    buffer[0] = kDigits[digit];
    buffer[1] = '\0';
    graph::outtextxy(x, y, buffer);
}

// Graphics first: a tool without it says why, and ends at the next key.
void start_graphics(const TargetBaseProfile& profile) {
    std::int16_t gdriver = 0;
    std::int16_t gmode = 0;
    graph::initgraph(&gdriver, &gmode, "");
    const std::int16_t errorcode = graph::graphresult();
    if (errorcode == 0)
        return;
    std::string message = graph::grapherrormsg(errorcode, kTexts.graphics_error_texts);
    conio::printf(kTexts.graphics_error.data(), message.c_str());
    conio::printf("\n");
    write(profile.graphics_error_second_line);
    conio::getch();
    std::exit(1);
}

// The continue question of the pass before, drawn again in black, is gone.
void erase_continue_question(const TargetBaseProfile& profile) {
    conio::textcolor(kBlack);
    conio::textbackground(kBlack);
    graph::setcolor(kBlack);
    if (profile.erase_question_in_font_1)
        graph::settextstyle(kTriplexFont, kHorizontal, kLetteringSize);
    graph::outtextxy(kTextX, kContinueQuestionY, kTexts.continue_question);
}

// 'y': the learner converts too; 'n': the tool shows its working. The echo is black on
// black: unseen, but it takes a column.
char ask_mode() {
    char what = 0;
    do {
        write_line(kTexts.mode_question);
        what = static_cast<char>(tools::yes_no_answer(conio::getche()));
    } while (what != 'y' && what != 'n');
    return what;
}

// Heading and digits of the integer part `q`, a negative number's minus sign before them.
// False when the digits run past the screen's limit, or there are none to show (a number
// beyond the range of a double).
bool draw_integer_part(const TargetBaseProfile& profile, char what, double q, bool negative,
                       char* digit_text) {
    const double base = profile.base;
    graph::setcolor(kYellow);
    graph::settextstyle(kTriplexFont, kHorizontal, kLetteringSize);
    graph::outtextxy(kTextX, kIntegerHeadingY, profile.integer_heading);
    if (!std::isfinite(q))
        return false;

    std::int16_t i = 1;
    double in = q;
    double number = 0;
    double d = 0;
    for (;;) {
        if (profile.integer_step == IntegerStep::Halving) {
            in = in / 2;
            number = in;
            d = std::modf(number, &in);
            d = d < 0.5 ? 0 : 1;
        } else if (in < base) {
            d = in;
            in = in / base;
            number = in;
        } else {
            in = in / base;
            number = in;
            d = std::modf(number, &in);
            d = base * d;
        }
        if (what == 'n') {
            conio::printf(profile.integer_working_first.data(), number * base, in);
            conio::printf(profile.integer_working_second.data(), d);
            conio::printf("\r");
        }
        draw_digit(profile.base, d, i * kDigitWidth + kIntegerDigitsX, kIntegerDigitsY, digit_text);
        --i;
        if (i < profile.integer_counter_floor)
            return false;
        if (what == 'n')
            conio::getch();
        if (in < 1)
            break;
    }
    if (negative)
        graph::outtextxy(i * kDigitWidth + kIntegerDigitsX, kIntegerDigitsY, "-");
    return true;
}

// The digits of the fraction `w` after its heading, and the end message under them. False
// when the digits run past the screen's limit.
bool draw_fraction_part(const TargetBaseProfile& profile, char what, double w, char* digit_text) {
    const double base = profile.base;
    graph::setcolor(kLightGreen);
    graph::outtextxy(kTextX, kFractionHeadingY, profile.fraction_heading);

    double d = w;
    double number = 0;
    double in = 0;
    std::int16_t i = 1;
    do {
        d = d * base;
        if (what == 'n' && profile.fraction_step == FractionStep::ProductThenSplit)
            conio::printf(profile.fraction_working_first.data(), d / base);
        number = d;
        d = std::modf(number, &in);
        if (profile.fraction_step == FractionStep::SplitThenProduct)
            in = in == 1 ? 1 : 0;
        if (what == 'n') {
            if (profile.fraction_step == FractionStep::ProductThenSplit) {
                conio::printf(profile.fraction_working_second.data(), in, d);
            } else {
                conio::printf(profile.fraction_working_first.data(), number / base, d);
                conio::printf(profile.fraction_working_second.data(), in);
            }
            conio::printf("\r");
        }
        draw_digit(profile.base, in, i * kDigitWidth + kFractionDigitsX, kFractionDigitsY,
                   digit_text);
        ++i;
        if (i > profile.fraction_counter_ceiling)
            return false;
        if (what == 'n')
            conio::getch();
    } while (d > 0);

    graph::setcolor(kLightRed);
    graph::settextstyle(kTriplexFont, kHorizontal, kLetteringSize);
    graph::outtextxy(kTextX, kEndMessageY, profile.end_message);
    return true;
}

// In practice mode the learner types the answer first (compared by eye, never examined).
void take_answer(std::string_view prompt, std::string_view remark, std::span<char> stri) {
    write(prompt);
    conio::gets(stri);
    write_line(remark);
}

// Once the learner has looked at the result: the question whether to convert another, on
// the console band cleared. False for 'n'.
bool another_number(const TargetBaseProfile& profile) {
    conio::getch();
    if (profile.end_of_pass == EndOfPass::ClearThenAsk) {
        conio::textcolor(kBlack);
        conio::textbackground(kGreen);
        conio::clrscr();
        graph::settextstyle(kTriplexFont, kHorizontal, kLetteringSize);
        graph::outtextxy(kTextX, kContinueQuestionY, kTexts.continue_question);
    } else {
        graph::outtextxy(kTextX, kContinueQuestionY, kTexts.continue_question);
        conio::clrscr();
    }
    const char ch = static_cast<char>(tools::yes_no_answer(conio::getch()));
    return ch != 'n';
}

}  // namespace

int run(const TargetBaseProfile& profile) {
    char string[80] = {};  // the number's line: at most 79 characters and the zero
    char stri[50] = {};    // the learner's answer in practice mode, never examined
    char str[100] = {};    // dechex: the text of the digit being drawn
    char* digit_text = profile.digit_text_in_number_buffer ? string : str;

    start_graphics(profile);
    for (;;) {
        erase_continue_question(profile);
        const char what = ask_mode();
        write_line(kTexts.number_prompt);
        conio::gets(string);
        conio::clrscr();

        const double number = read_decimal_number(string);
        double in = 0;
        const double d = std::modf(number, &in);
        conio::printf(profile.split_line.data(), number, in, d);
        conio::printf("\n");
        if (what == 'y')
            take_answer(kTexts.integer_answer_prompt, kTexts.compare_after_integer_answer, stri);

        // The digits are those of the magnitude; a negative number gets its minus sign drawn
        // before its integer digits.
        bool converted = draw_integer_part(profile, what, std::fabs(in), number < 0, digit_text);
        if (converted) {
            conio::getch();
            if (what == 'y') {
                for (int k = 0; k < profile.line_ends_before_fraction_answer; ++k)
                    conio::printf("\n");
                take_answer(kTexts.fraction_answer_prompt, profile.compare_after_fraction_answer,
                            stri);
            }
            converted = draw_fraction_part(profile, what, std::fabs(d), digit_text);
        }
        if (!converted) {
            graph::setcolor(kLightRed);
            graph::settextstyle(kSansFont, kHorizontal, kLetteringSize);
            graph::outtextxy(kTextX, kLimitMessageY, profile.limit_message);
        }

        if (!another_number(profile)) {
            graph::closegraph();
            return 0;
        }
    }
}

}  // namespace decimal_to_base
