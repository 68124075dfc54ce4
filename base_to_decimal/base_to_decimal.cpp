// bindec, octdec, hexdec: a number typed in base 2, 8 or 16, integer part and fraction part
// apart, shown in decimal as the sum of its digits times the powers of the base, the way it
// is worked out by hand. In practice mode the learner works it out first and types the answer,
// then compares it with the tool's result.
//
// One routine for the three tools: each tool's main runs it with its row of the profile table.
#include <string>
#include <string_view>

#include "base_to_decimal/expansion.h"
#include "base_to_decimal/profile.h"
#include "base_to_decimal/real48.h"
#include "console/console.h"
#include "tools/yes_no.h"

namespace base_to_decimal {

using namespace console;

namespace {

// Writes the question until the learner answers with a lower-case y or n (or н, т on the same
// keys of the Russian layout). Every key read is an answer: a key without a character is two
// of them, 0 and its scan code.
unsigned char ask_yes_no(std::string_view question) {
    for (;;) {
        TextColor(kLightCyan);
        WriteLn(question);
        const unsigned char G = tools::yes_no_answer(ReadKey());
        if (G == 'y' || G == 'n')
            return G;
    }
}

// Reads one part of the number under its prompt; false, once the learner has read the error
// lines and pressed a key, when it holds anything but digits of the base.
bool read_part(const RadixProfile& profile, std::string_view prompt, std::string& part) {
    TextColor(kCyan);
    WriteLn(prompt);
    TextColor(kGreen);
    part = ReadLn(kPartCapacity);
    if (is_numeral(profile, part))
        return true;
    TextColor(kLightRed);
    for (std::string_view line : profile.error_lines)
        WriteLn(line);
    ReadKey();
    return false;
}

}  // namespace

int run(const RadixProfile& profile) {
    TextMode(3);
    TextBackground(kBlack);
    TextColor(kYellow);
    WriteLn(profile.title);

    for (;;) {
        const unsigned char G = ask_yes_no(kTexts.mode_question);
        ClrScr();
        HIDECURSOR();

        std::string T, U;
        if (!read_part(profile, profile.integer_prompt, T))
            continue;
        if (!read_part(profile, profile.fraction_prompt, U))
            continue;

        TextColor(kLightGreen);
        Write(profile.echo_label);
        Write(T);
        Write('.');
        WriteLn(U);
        WriteLn();

        if (G == 'y') {
            TextColor(kCyan);
            WriteLn(kTexts.practice_prompt);
            TextColor(kLightGreen);
            [[maybe_unused]] const std::string Z = ReadLn(kPartCapacity);  // compared by eye
            TextColor(kLightCyan);
            WriteLn(kTexts.practice_remark);
            WriteLn();
        }

        const Expansion expansion = expand(profile, T, U);
        TextColor(kCyan);
        Write(kTexts.result_label);
        TextColor(kLightGreen);
        if (G == 'n') {
            for (const Term& term : expansion.integer_terms) {
                Write(term.digit);
                Write(profile.integer_term);
                Write(term.power);
                Write(kTexts.integer_term_end);
            }
            for (const Term& term : expansion.fraction_terms) {
                Write(term.digit);
                Write(profile.fraction_term);
                Write(term.power);
                Write(kTexts.fraction_term_end);
            }
        }
        Write(kTexts.result_sign);
        Write(exponent_form(expansion.S + expansion.D));
        WriteLn();
        ReadKey();

        if (ask_yes_no(kTexts.continue_question) == 'n')
            return 0;
    }
}

}  // namespace base_to_decimal
