// What the three decimal-to-base tools differ in: the base, every text, the digit limits and
// the few steps that the binary tool does its own way. One row of this table is one tool.
#pragma once

#include <string_view>

#include "console/conio.h"
#include "console/graph.h"

namespace decimal_to_base {

using namespace console::literals;

// How the integer part is taken apart, digit by digit.
enum class IntegerStep {
    // Divide by the base; a quotient already below the base is the last digit itself.
    DivisionWithLastStep,
    // Halve; the half left over is the digit, 1 or 0.
    Halving,
};

// How a fraction step is written on the console and which digit it gives.
enum class FractionStep {
    // "fraction * base =" before the split, the digit and the fraction left after it;
    // the digit is the integer part of the product.
    ProductThenSplit,
    // One line after the split, fraction before and after, then the digit; the digit is 1
    // when the integer part of the product is 1, else 0.
    SplitThenProduct,
};

// What follows the drawn result once the learner has looked at it.
enum class EndOfPass {
    // The console band is cleared in black on green, then the question drawn in font 1.
    ClearThenAsk,
    // The question is drawn in the style in force, then the band cleared in black on black.
    AskThenClear,
};

struct TargetBaseProfile {
    int base;
    // Formats are code page 866 texts; "%lf" is a double with six decimals.
    std::string_view graphics_error_second_line;
    std::string_view split_line;
    std::string_view integer_heading;
    std::string_view fraction_heading;
    std::string_view limit_message;
    std::string_view end_message;
    int line_ends_before_fraction_answer;
    std::string_view compare_after_fraction_answer;
    EndOfPass end_of_pass;
    // Whether the old continue question is erased in font 1 or in the style left in force.
    bool erase_question_in_font_1;

    std::string_view integer_working_first;
    std::string_view integer_working_second;
    std::string_view fraction_working_first;
    std::string_view fraction_working_second;
    IntegerStep integer_step;
    FractionStep fraction_step;
    // Whether the digit text is kept in the number's line buffer instead of a buffer of its own.
    bool digit_text_in_number_buffer;
    // The integer loop stops when its counter falls below this, the fraction loop when its
    // counter rises above that.
    int integer_counter_floor;
    int fraction_counter_ceiling;
};

inline constexpr TargetBaseProfile kHexadecimal{
    .base = 16,
    .graphics_error_second_line = "Press any key to halt:"_cp866,
    .split_line = "Целая и дробная части числа %lf - %lf и %lf"_cp866,
    .integer_heading = "The whole part of Hex. number is"_cp866,
    .fraction_heading = "The fractional part of Hex. number is"_cp866,
    .limit_message = "Sorry, I can`t convert this number..."_cp866,
    .end_message = "Convertion is over"_cp866,
    .line_ends_before_fraction_answer = 2,
    .compare_after_fraction_answer = "Сравните с моим результатом... "_cp866,
    .end_of_pass = EndOfPass::ClearThenAsk,
    .erase_question_in_font_1 = true,
    .integer_working_first = "%lf : 16 = %lf(целая часть)  "_cp866,
    .integer_working_second = "...Остаток %lf"_cp866,
    .fraction_working_first = "%lf * 16 =  "_cp866,
    .fraction_working_second = " %lf Целая часть + Остаток= %lf"_cp866,
    .integer_step = IntegerStep::DivisionWithLastStep,
    .fraction_step = FractionStep::ProductThenSplit,
    .digit_text_in_number_buffer = false,
    .integer_counter_floor = -35,
    .fraction_counter_ceiling = 35,
};

inline constexpr TargetBaseProfile kOctal{
    .base = 8,
    .graphics_error_second_line = "Нажмите любую клавишу для выхода:"_cp866,
    .split_line = "Целая и дробная части числа %lf --> %lf и %lf"_cp866,
    .integer_heading = "The whole part of Octal number is"_cp866,
    .fraction_heading = "The fractional part of Octal number is"_cp866,
    .limit_message = "Sorry,I can`t convert this number..."_cp866,
    .end_message = "The convertion is over"_cp866,
    .line_ends_before_fraction_answer = 1,
    .compare_after_fraction_answer = "Сравните с моим результатом... "_cp866,
    .end_of_pass = EndOfPass::ClearThenAsk,
    .erase_question_in_font_1 = true,
    .integer_working_first = "%lf : 8 = %lf(целая часть)  "_cp866,
    .integer_working_second = "...Остаток %lf"_cp866,
    .fraction_working_first = "%lf * 8 =  "_cp866,
    .fraction_working_second = " %lf Целая часть + Остаток= %lf"_cp866,
    .integer_step = IntegerStep::DivisionWithLastStep,
    .fraction_step = FractionStep::ProductThenSplit,
    .digit_text_in_number_buffer = true,
    .integer_counter_floor = -35,
    .fraction_counter_ceiling = 35,
};

inline constexpr TargetBaseProfile kBinary{
    .base = 2,
    .graphics_error_second_line = "Press any key to halt:"_cp866,
    .split_line = "Целая и дробная части числа %lf --> %lf и %lf"_cp866,
    .integer_heading = "The whole part of BIN number is"_cp866,
    .fraction_heading = "The fractional part of BIN number is"_cp866,
    .limit_message = "Sorry,I can`t convert this number..."_cp866,
    .end_message = "The convertion is over"_cp866,
    .line_ends_before_fraction_answer = 1,
    .compare_after_fraction_answer = "Сравните с моим результатом..."_cp866,
    .end_of_pass = EndOfPass::AskThenClear,
    .erase_question_in_font_1 = false,
    .integer_working_first = "%lf : 2 = %lf(целая часть)  "_cp866,
    .integer_working_second = "...Остаток %lf"_cp866,
    .fraction_working_first = "%lf * 2 = %lf( Остаток )  "_cp866,
    .fraction_working_second = "...Целая часть %lf"_cp866,
    .integer_step = IntegerStep::Halving,
    .fraction_step = FractionStep::SplitThenProduct,
    .digit_text_in_number_buffer = true,
    .integer_counter_floor = -30,
    .fraction_counter_ceiling = 30,
};

// The tools' texts for the graphics error codes past those the canvas knows, and any other
// code written as an unsigned 16-bit number.
inline constexpr console::OwnErrorTexts::Text kGraphicsErrorCodeTexts[] = {
    {-16, "Invalid Printer Initialize"},
    {-17, "Printer Module Not Linked"},
    {-18, "Invalid File Version Number"},
};

// The texts that all three tools share.
struct SharedTexts {
    std::string_view graphics_error;  // a format: the canvas's message follows
    console::OwnErrorTexts graphics_error_texts;
    std::string_view mode_question;
    std::string_view number_prompt;
    std::string_view integer_answer_prompt;
    std::string_view compare_after_integer_answer;
    std::string_view fraction_answer_prompt;
    std::string_view continue_question;
};

inline constexpr SharedTexts kSharedTexts{
    .graphics_error = "Graphics error: %s",
    .graphics_error_texts = {kGraphicsErrorCodeTexts, true},
    .mode_question = "Будете переводить сами ? (y/n):"_cp866,
    .number_prompt = "Введите переводимое число:"_cp866,
    .integer_answer_prompt = "Введите целую часть переведенного числа :"_cp866,
    .compare_after_integer_answer = "Сравните с моим результатом... "_cp866,
    .fraction_answer_prompt = "Введите дробную часть переведенного числа :"_cp866,
    .continue_question = "Convert another ?"_cp866,
};

// Runs the tool of a row of the table until the learner declines another number; returns the
// exit code.
int run(const TargetBaseProfile& profile);

}  // namespace decimal_to_base
