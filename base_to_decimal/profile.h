// What the three base-to-decimal tools differ in: the base, the digits it accepts and every
// text that names it. One row of this table is one tool; the texts after it are common.
#pragma once

#include <span>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"

namespace base_to_decimal {

using namespace console::literals;

using namespace console::colours;

struct RadixProfile {
    int base;
    std::string_view title;
    std::string_view integer_prompt;
    std::string_view fraction_prompt;
    // The digits in order of value: a character's value is its place here. Characters are
    // compared by equality, so hexadecimal letters are lower-case only.
    std::string_view digits;
    std::span<const std::string_view> error_lines;
    std::string_view echo_label;
    std::string_view integer_term;   // between a digit and its power
    std::string_view fraction_term;  // the same, for a negative power
};

inline constexpr std::string_view kHexErrorLines[] = {
    " <--Это не шестнадцатиричное число."_cp866,
    " Шестнадцатиричное состоит из цифр от 0 до 9 и букв:ABCDEF."_cp866,
};
inline constexpr std::string_view kOctErrorLines[] = {
    " <--Это не восьмеричное число. Восьмеричное состоит из цифр от 0 до 7."_cp866,
};
inline constexpr std::string_view kBinErrorLines[] = {
    " <--Это не двоичное число. Двоичное состоит из 0 и 1."_cp866,
};

// The third letter of each title is the Latin p, as the package has always shown it.
inline constexpr RadixProfile kHexDec{
    .base = 16,
    .title = "Пеpевод чисел из HEX в DEC"_cp866,
    .integer_prompt = "Введите целую часть шестнадцатиричного числа:"_cp866,
    .fraction_prompt = "Введите дробную часть шестнадцатиричного числа:"_cp866,
    .digits = "0123456789abcdef",
    .error_lines = kHexErrorLines,
    .echo_label = "Введенное Hex число --> "_cp866,
    .integer_term = "*16^",
    .fraction_term = "*16^(-",
};

inline constexpr RadixProfile kOctDec{
    .base = 8,
    .title = "Пеpевод чисел из OCT в DEC"_cp866,
    .integer_prompt = "Введите целую часть восьмеричного числа:"_cp866,
    .fraction_prompt = "Введите дробную часть восьмеричного числа:"_cp866,
    .digits = "01234567",
    .error_lines = kOctErrorLines,
    .echo_label = "Введенное Oct число --> "_cp866,
    .integer_term = "*8^",
    .fraction_term = "*8^(-",
};

inline constexpr RadixProfile kBinDec{
    .base = 2,
    .title = "Пеpевод чисел из BIN в DEC"_cp866,
    .integer_prompt = "Введите целую часть двоичного числа:"_cp866,
    .fraction_prompt = "Введите дробную часть двоичного числа:"_cp866,
    .digits = "01",
    .error_lines = kBinErrorLines,
    .echo_label = "Введенное Bin число --> "_cp866,
    .integer_term = "*2^",
    .fraction_term = "*2^(-",
};

static_assert(kHexDec.title[2] == 'p' && kOctDec.title[2] == 'p' && kBinDec.title[2] == 'p');
static_assert(kHexDec.digits.size() == 16 && kOctDec.digits.size() == 8 &&
              kBinDec.digits.size() == 2);

struct Texts {
    std::string_view mode_question;
    std::string_view practice_prompt;
    std::string_view practice_remark;
    std::string_view result_label;
    std::string_view result_sign;  // between the terms and the result
    std::string_view integer_term_end;
    std::string_view fraction_term_end;
    std::string_view continue_question;
};

inline constexpr Texts kTexts{
    .mode_question = "Переведете сами ? (y/n)"_cp866,
    .practice_prompt = "Введите переведенное число (в Dec форме):"_cp866,
    .practice_remark = "Сравните с моим результатом..."_cp866,
    .result_label = "У меня Dec число получилось --> "_cp866,
    .result_sign = "=",
    .integer_term_end = "+",
    .fraction_term_end = ")+",
    .continue_question = "Продолжить ? (y/n)"_cp866,
};

// The longest part, and the longest answer, a line holds.
inline constexpr std::size_t kPartCapacity = 30;

// Runs the tool of a row of the table until the learner declines to go on; returns the exit
// code.
int run(const RadixProfile& profile);

}  // namespace base_to_decimal
