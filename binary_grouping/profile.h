// The binary grouping tools, binhex and binoct: the texts they share and the row of
// differences (texts, group size, group table) that makes each of them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"

namespace binary_grouping {

using namespace console::literals;

using namespace console::colours;

// A group of binary digits and the digit that replaces it.
struct GroupRow {
    std::string_view numeral;
    char digit;
};

// What makes each tool: its texts, its group size and its table of groups.
struct GroupingProfile {
    std::string_view title;
    std::string_view practice_prompt;
    std::string_view integer_heading;
    std::string_view fraction_heading;
    std::size_t group_size;            // binary digits in a group: 3 or 4
    std::span<const GroupRow> groups;  // every numeral of group_size binary digits, in order
};

struct Texts {
    std::string_view mode_question;
    std::string_view integer_prompt;
    std::string_view fraction_prompt;
    std::string_view bad_digit;
    std::string_view echo;
    std::string_view practice_remark;
    std::string_view result_label;
    std::string_view continue_question;
};

inline constexpr Texts kTexts{
    .mode_question = "Переведете сами ? (y/n)"_cp866,
    .integer_prompt = "Введите целую часть двоичного числа:"_cp866,
    .fraction_prompt = "Введите дробную часть двоичного числа:"_cp866,
    .bad_digit = " <--Это не двоичное число. Двоичное состоит из 0 и 1."_cp866,
    .echo = "Введенное Bin число --> "_cp866,
    .practice_remark = "Сравните с моим результатом..."_cp866,
    .result_label = "Переведенное число -->"_cp866,
    .continue_question = "Продолжить ? (y/n)"_cp866,
};

inline constexpr GroupRow kHexGroups[] = {
    {"0000", '0'}, {"0001", '1'}, {"0010", '2'}, {"0011", '3'}, {"0100", '4'}, {"0101", '5'},
    {"0110", '6'}, {"0111", '7'}, {"1000", '8'}, {"1001", '9'}, {"1010", 'A'}, {"1011", 'B'},
    {"1100", 'C'}, {"1101", 'D'}, {"1110", 'E'}, {"1111", 'F'},
};

inline constexpr GroupRow kOctGroups[] = {
    {"000", '0'}, {"001", '1'}, {"010", '2'}, {"011", '3'},
    {"100", '4'}, {"101", '5'}, {"110", '6'}, {"111", '7'},
};

// The third letter of each title is the Latin p, as the package has always shown it.
inline constexpr GroupingProfile kBinHex{
    .title = "Пеpевод чисел из BIN в HEX"_cp866,
    .practice_prompt = "Введите переведенное число (в Hex форме):"_cp866,
    .integer_heading = "Сгруппируем целую часть BIN числа по 4 цифры :"_cp866,
    .fraction_heading = "Сгруппируем дробную часть BIN числа по 4 цифры :"_cp866,
    .group_size = 4,
    .groups = kHexGroups,
};

inline constexpr GroupingProfile kBinOct{
    .title = "Пеpевод чисел из BIN в OCT"_cp866,
    .practice_prompt = "Введите переведенное число (в Oct форме):"_cp866,
    .integer_heading = "Сгруппируем целую часть BIN числа по 3 цифры :"_cp866,
    .fraction_heading = "Сгруппируем дробную часть BIN числа по 3 цифры :"_cp866,
    .group_size = 3,
    .groups = kOctGroups,
};

static_assert(kBinHex.title[2] == 'p' && kBinOct.title[2] == 'p');

// Runs the tool's dialogue until the learner declines to go on; returns the exit code.
int run(const GroupingProfile& profile);

}  // namespace binary_grouping
