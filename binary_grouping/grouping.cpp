// The binary grouping dialogue: a binary number, integer part and fraction part, is cut into
// groups of three or four digits and every group is replaced by its digit in base 8 or 16.
#include <string>
#include <string_view>
#include <vector>

#include "binary_grouping/profile.h"
#include "console/console.h"
#include "tools/yes_no.h"

namespace binary_grouping {

using namespace console;

namespace {

constexpr std::size_t kLineCapacity = 200;

// Writes the question until the learner answers with a lower-case y or n (or н, т on the same
// keys of the Russian layout).
unsigned char ask_yes_no(std::string_view question) {
    for (;;) {
        WriteLn(question);
        unsigned char G = tools::yes_no_answer(ReadKey());
        if (G == 'y' || G == 'n')
            return G;
    }
}

// Reads one part of the number under its prompt. A part holds nothing but 0 and 1; an
// empty part is a part too. Anything else is answered with the bad-digit message, and the
// key that dismisses it is read, so that the caller can go back to the mode question.
bool read_binary_part(std::string_view prompt, std::string& part) {
    TextColor(kCyan);
    WriteLn(prompt);
    TextColor(kGreen);
    part = ReadLn(kLineCapacity);
    for (char c : part) {
        if (c != '0' && c != '1') {
            TextColor(kLightRed);
            WriteLn(kTexts.bad_digit);
            ReadKey();
            return false;
        }
    }
    return true;
}

// The digit of a group of binary digits: exactly one row of the table holds it.
char digit_of(std::string_view group, std::span<const GroupRow> table) {
    for (const GroupRow& row : table) {
        if (row.numeral == group)
            return row.digit;
    }
    return '?';
}

// In practice mode the learner answers first, and compares the answer with the result by eye.
void take_answer(const GroupingProfile& profile) {
    TextColor(kCyan);
    WriteLn(profile.practice_prompt);
    TextColor(kLightGreen);
    [[maybe_unused]] const std::string Y = ReadLn(kLineCapacity);
    TextColor(kLightCyan);
    WriteLn(kTexts.practice_remark);
    WriteLn();
}

// The integer part cut into groups from its right end, the last one padded on the left, and
// written most significant first. Returns the groups' digits, the least significant first:
// QQ[0] and Z[0] belong to the least significant group.
std::string write_integer_groups(const GroupingProfile& profile, std::string T) {
    const std::size_t group_size = profile.group_size;
    TextColor(kCyan);
    WriteLn(profile.integer_heading);
    TextColor(kLightGreen);
    std::vector<std::string> QQ;
    std::string Z;
    do {
        if (T.size() < group_size)
            T.insert(0, group_size - T.size(), '0');
        QQ.push_back(T.substr(T.size() - group_size));
        T.erase(T.size() - group_size);
        Z += digit_of(QQ.back(), profile.groups);
    } while (!T.empty());
    for (std::size_t J = QQ.size(); J >= 1; --J) {
        Write(' ');
        Write(QQ[J - 1]);
    }
    TextColor(kCyan);
    WriteLn();
    return Z;
}

// The fraction part cut into groups from its left end, the last one padded on the right, and
// written in order. Returns the groups' digits in the same order.
std::string write_fraction_groups(const GroupingProfile& profile, std::string U) {
    const std::size_t group_size = profile.group_size;
    WriteLn(profile.fraction_heading);
    TextColor(kLightGreen);
    std::vector<std::string> QQ;
    std::string W;
    do {
        if (U.size() < group_size)
            U.append(group_size - U.size(), '0');
        QQ.push_back(U.substr(0, group_size));
        U.erase(0, group_size);
        W += digit_of(QQ.back(), profile.groups);
    } while (!U.empty());
    for (const std::string& group : QQ) {
        Write(' ');
        Write(group);
    }
    WriteLn();
    WriteLn();
    WriteLn();
    return W;
}

// The number in the new base: the integer digits `Z` (least significant first) and the
// fraction digits `W`.
void write_result(std::string_view Z, std::string_view W) {
    TextColor(kCyan);
    Write(kTexts.result_label);
    TextColor(kLightGreen);
    for (std::size_t J = Z.size(); J >= 1; --J) {
        Write(' ');
        Write(Z[J - 1]);
    }
    Write('.');
    for (char digit : W) {
        Write(' ');
        Write(digit);
    }
    TextColor(kLightCyan);
    WriteLn();
}

}  // namespace

int run(const GroupingProfile& profile) {
    TextMode(3);
    TextBackground(0);
    TextColor(kYellow);
    WriteLn(profile.title);

    for (;;) {
        TextColor(kLightCyan);
        const unsigned char G = ask_yes_no(kTexts.mode_question);
        ClrScr();
        HIDECURSOR();

        std::string T, U;
        if (!read_binary_part(kTexts.integer_prompt, T))
            continue;
        if (!read_binary_part(kTexts.fraction_prompt, U))
            continue;

        TextColor(kLightGreen);
        Write(kTexts.echo);
        Write(T);
        Write('.');
        WriteLn(U);
        WriteLn();
        if (G == 'y')
            take_answer(profile);

        const std::string Z = write_integer_groups(profile, T);
        const std::string W = write_fraction_groups(profile, U);
        write_result(Z, W);

        if (ask_yes_no(kTexts.continue_question) == 'n')
            return 0;
    }
}

}  // namespace binary_grouping
