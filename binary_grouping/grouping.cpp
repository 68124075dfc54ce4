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

}  // namespace

int run(const GroupingProfile& profile) {
    const std::size_t group_size = profile.group_size;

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

        if (G == 'y') {
            TextColor(kCyan);
            WriteLn(profile.practice_prompt);
            TextColor(kLightGreen);
            // The learner compares the answer with the result by eye.
            [[maybe_unused]] const std::string Y = ReadLn(kLineCapacity);
            TextColor(kLightCyan);
            WriteLn(kTexts.practice_remark);
            WriteLn();
        }

        // Integer part: groups come off the right end; the last one is padded on the left.
        // QQ[0] and Z[0] belong to the least significant group.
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
        const std::size_t Q = QQ.size();
        for (std::size_t J = Q; J >= 1; --J) {
            Write(' ');
            Write(QQ[J - 1]);
        }
        TextColor(kCyan);
        WriteLn();

        // Fraction part: groups come off the left end; the last one is padded on the right.
        WriteLn(profile.fraction_heading);
        TextColor(kLightGreen);
        QQ.clear();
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

        TextColor(kCyan);
        Write(kTexts.result_label);
        TextColor(kLightGreen);
        for (std::size_t J = Q; J >= 1; --J) {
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

        if (ask_yes_no(kTexts.continue_question) == 'n')
            return 0;
    }
}

}  // namespace binary_grouping
