// The binary expansion tools, hexbin and octbin: the texts they share and the row of
// differences (texts and digit table) that makes each of them.
#pragma once

#include <span>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"

namespace binary_expansion {

using namespace console::literals;

using namespace console::colours;

// A digit of the source base and its group of binary digits.
struct DigitRow {
    char DIGIT;
    std::string_view GROUP;
};

// What a part of the number (integer or fraction) is asked and answered with, per tool.
struct PartTexts {
    std::string_view prompt;
    std::string_view echo_label;
    std::string_view bad_digit;
};

// What a part's result is shown under, the same in both tools.
struct ResultTexts {
    std::string_view practice_prompt;
    std::string_view practice_label;
    std::string_view result_label;
};

// What makes each tool: its texts and its table of digits.
struct ExpansionProfile {
    std::string_view title;
    PartTexts integer;
    PartTexts fraction;
    std::span<const DigitRow> DIGITTABLE;  // digits in order, capital letters
};

struct Texts {
    std::string_view mode_question;
    ResultTexts integer;
    ResultTexts fraction;
    std::string_view repeat_question;
};

// Trailing blanks are part of the texts: the typed text or the groups follow them.
inline constexpr Texts kTexts{
    .mode_question = "Переведете сами ? (y/n)"_cp866,
    .integer =
        {
            .practice_prompt = "Введите целую часть переведенного числа : "_cp866,
            .practice_label = "У меня целая часть получилась:"_cp866,
            .result_label = "Целая часть BIN числа ---> "_cp866,
        },
    .fraction =
        {
            .practice_prompt = "Введите дробную часть переведенного числа : "_cp866,
            .practice_label = "У меня дробная часть получилась:"_cp866,
            .result_label = "Дробная часть BIN числа ---> "_cp866,
        },
    .repeat_question = "Повторить ? (y/n) "_cp866,
};

inline constexpr DigitRow kHexDigits[] = {
    {'0', "0000"}, {'1', "0001"}, {'2', "0010"}, {'3', "0011"}, {'4', "0100"}, {'5', "0101"},
    {'6', "0110"}, {'7', "0111"}, {'8', "1000"}, {'9', "1001"}, {'A', "1010"}, {'B', "1011"},
    {'C', "1100"}, {'D', "1101"}, {'E', "1110"}, {'F', "1111"},
};

inline constexpr DigitRow kOctDigits[] = {
    {'0', "000"}, {'1', "001"}, {'2', "010"}, {'3', "011"},
    {'4', "100"}, {'5', "101"}, {'6', "110"}, {'7', "111"},
};

// The third letter of each title is the Latin p, as the package has always shown it. The
// integer bad-digit message has two blanks before "Press", the fraction one has one.
inline constexpr ExpansionProfile kHexBin{
    .title = "Пеpевод чисел из HEX в BIN"_cp866,
    .integer =
        {
            .prompt = "Введите целую часть переводимого HEX числа:"_cp866,
            .echo_label = "Целая часть HEX числа ---> "_cp866,
            .bad_digit = "Это не HEX число. Вводите повнимательней!  Press <ENTER>"_cp866,
        },
    .fraction =
        {
            .prompt = "Введите дробную часть переводимого HEX числа:"_cp866,
            .echo_label = "Дробная часть HEX числа---> "_cp866,
            .bad_digit = "Это не HEX число. Вводите повнимательней! Press <ENTER>"_cp866,
        },
    .DIGITTABLE = kHexDigits,
};

inline constexpr ExpansionProfile kOctBin{
    .title = "Пеpевод чисел из OCT в BIN"_cp866,
    .integer =
        {
            .prompt = "Введите целую часть переводимого OCTAL числа:"_cp866,
            .echo_label = "Целая часть OCTAL числа ---> "_cp866,
            .bad_digit = "Это не OCT число. Вводите повнимательней!  Press <ENTER>"_cp866,
        },
    .fraction =
        {
            .prompt = "Введите дробную часть переводимого OCTAL числа:"_cp866,
            .echo_label = "Дробная часть OCTAL числа---> "_cp866,
            .bad_digit = "Это не OCT число. Вводите повнимательней! Press <ENTER>"_cp866,
        },
    .DIGITTABLE = kOctDigits,
};

static_assert(kHexBin.title[2] == 'p' && kOctBin.title[2] == 'p');

// Runs the tool's dialogue until the learner declines to repeat; returns the exit code.
int run(const ExpansionProfile& profile);

}  // namespace binary_expansion
