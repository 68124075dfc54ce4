// decbin, decoct, dechex: a decimal number converted to base 2, 8 or 16 the way it is done by
// hand. The integer part is divided by the base again and again, the remainders being its
// digits from the last to the first; the fraction is multiplied by the base again and again,
// the integer parts of the products being its digits from the first to the last. Each digit
// is drawn on the graphics screen the moment it is found; the working goes on the console.
//
// One source for the three tools: TARGET_BASE picks the tool's row of the profile table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/conio.h"
#include "console/graph.h"
#include "decimal_to_base/decimal_number.h"
#include "decimal_to_base/profile.h"
#include "tools/yes_no.h"

namespace conio = console::conio;
namespace graph = console::graph;
using namespace decimal_to_base;

namespace {

constexpr const TargetBaseProfile& kProfile = profile_for_base(TARGET_BASE);
constexpr const SharedTexts& kTexts = kSharedTexts;

void write(std::string_view cp866_text) {
    conio::printf("%s", cp866_text.data());
}
void write_line(std::string_view cp866_text) {
    conio::printf("%s\n", cp866_text.data());
}

// Draws one digit, its text formed in `buffer`. Only whole values from 0 to base - 1 come
// here; the clamp keeps any other from becoming an undefined conversion.
void draw_digit(double value, int x, int y, char* buffer) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto digit = static_cast<int>(std::clamp(value, 0.0, kProfile.base - 1.0));
    buffer[0] = kDigits[digit];
    buffer[1] = '\0';
    graph::outtextxy(x, y, buffer);
}

}  // namespace

int main() {
    const double base = kProfile.base;
    std::int16_t gdriver = 0;
    std::int16_t gmode = 0;
    std::int16_t errorcode = 0;
    char what = 0;
    char ch = 0;
    char string[80] = {};  // the number's line: at most 79 characters and the zero
    char stri[50] = {};    // the learner's answer in practice mode, never examined
    char str[100] = {};    // dechex: the text of the digit being drawn
    double number = 0;
    double in = 0;
    double d = 0;
    double q = 0;
    double w = 0;
    std::int16_t i = 0;
    char* digit_text = kProfile.digit_text_in_number_buffer ? string : str;

    gdriver = 0;
    graph::initgraph(&gdriver, &gmode, "");
    errorcode = graph::graphresult();
    if (errorcode != 0) {
        std::string message = graph::grapherrormsg(errorcode, kTexts.graphics_error_texts);
        conio::printf(kTexts.graphics_error.data(), message.c_str());
        conio::printf("\n");
        write(kProfile.graphics_error_second_line);
        conio::getch();
        std::exit(1);
    }

    for (;;) {
        // The continue question of the pass before, drawn again in black, is gone.
        conio::textcolor(0);
        conio::textbackground(0);
        graph::setcolor(0);
        if (kProfile.erase_question_in_font_1)
            graph::settextstyle(1, 0, 4);
        graph::outtextxy(5, 400, kTexts.continue_question);

        // The echo is black on black: unseen, but it takes a column.
        do {
            write_line(kTexts.mode_question);
            what = static_cast<char>(tools::yes_no_answer(conio::getche()));
        } while (what != 'y' && what != 'n');

        write_line(kTexts.number_prompt);
        conio::gets(string);
        conio::clrscr();

        number = read_decimal_number(string);
        d = std::modf(number, &in);
        conio::printf(kProfile.split_line.data(), number, in, d);
        conio::printf("\n");

        if (what == 'y') {
            write(kTexts.integer_answer_prompt);
            conio::gets(stri);
            write_line(kTexts.compare_after_integer_answer);
        }

        // The loops work on the magnitude; a negative number gets its minus sign drawn
        // before its integer digits.
        const bool negative = number < 0;
        q = std::fabs(in);
        w = std::fabs(d);

        graph::setcolor(14);
        graph::settextstyle(1, 0, 4);
        graph::outtextxy(5, 160, kProfile.integer_heading);

        // A number beyond the range of a double has no digits to show.
        bool limit_reached = !std::isfinite(q);
        if (!limit_reached) {
            i = 1;
            in = q;
            for (;;) {
                if (kProfile.integer_step == IntegerStep::Halving) {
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
                    conio::printf(kProfile.integer_working_first.data(), number * base, in);
                    conio::printf(kProfile.integer_working_second.data(), d);
                    conio::printf("\r");
                }
                draw_digit(d, i * 20 + 600, 190, digit_text);
                --i;
                if (i < kProfile.integer_counter_floor) {
                    limit_reached = true;
                    break;
                }
                if (what == 'n')
                    conio::getch();
                if (in < 1)
                    break;
            }
            if (!limit_reached && negative)
                graph::outtextxy(i * 20 + 600, 190, "-");
        }

        if (!limit_reached) {
            conio::getch();

            if (what == 'y') {
                for (int k = 0; k < kProfile.line_ends_before_fraction_answer; ++k) {
                    conio::printf("\n");
                }
                write(kTexts.fraction_answer_prompt);
                conio::gets(stri);
                write_line(kProfile.compare_after_fraction_answer);
            }

            graph::setcolor(10);
            graph::outtextxy(5, 230, kProfile.fraction_heading);

            d = w;
            i = 1;
            do {
                d = d * base;
                if (what == 'n' && kProfile.fraction_step == FractionStep::ProductThenSplit) {
                    conio::printf(kProfile.fraction_working_first.data(), d / base);
                }
                number = d;
                d = std::modf(number, &in);
                if (kProfile.fraction_step == FractionStep::SplitThenProduct)
                    in = in == 1 ? 1 : 0;
                if (what == 'n') {
                    if (kProfile.fraction_step == FractionStep::ProductThenSplit) {
                        conio::printf(kProfile.fraction_working_second.data(), in, d);
                    } else {
                        conio::printf(kProfile.fraction_working_first.data(), number / base, d);
                        conio::printf(kProfile.fraction_working_second.data(), in);
                    }
                    conio::printf("\r");
                }
                draw_digit(in, i * 20 + 5, 270, digit_text);
                ++i;
                if (i > kProfile.fraction_counter_ceiling) {
                    limit_reached = true;
                    break;
                }
                if (what == 'n')
                    conio::getch();
            } while (d > 0);

            if (!limit_reached) {
                graph::setcolor(12);
                graph::settextstyle(1, 0, 4);
                graph::outtextxy(5, 350, kProfile.end_message);
            }
        }

        if (limit_reached) {
            graph::setcolor(12);
            graph::settextstyle(3, 0, 4);
            graph::outtextxy(5, 300, kProfile.limit_message);
        }

        conio::getch();
        if (kProfile.end_of_pass == EndOfPass::ClearThenAsk) {
            conio::textcolor(0);
            conio::textbackground(2);
            conio::clrscr();
            graph::settextstyle(1, 0, 4);
            graph::outtextxy(5, 400, kTexts.continue_question);
        } else {
            graph::outtextxy(5, 400, kTexts.continue_question);
            conio::clrscr();
        }

        ch = static_cast<char>(tools::yes_no_answer(conio::getch()));
        if (ch == 'n') {
            graph::closegraph();
            return 0;
        }
    }
}
