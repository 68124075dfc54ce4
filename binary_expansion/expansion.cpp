// The binary expansion dialogue: every digit of an octal or hexadecimal number, integer part
// and then fraction part, is replaced by its group of binary digits.
#include <string>
#include <string_view>

#include "binary_expansion/profile.h"
#include "console/console.h"
#include "tools/yes_no.h"

namespace binary_expansion {

using namespace console;

namespace {

constexpr std::size_t kLineCapacity = 255;

// Lower-case Latin letters read as capitals; every other character stays as it is.
char upper_case(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_digit(char c, std::span<const DigitRow> DIGITTABLE) {
    for (const DigitRow& row : DIGITTABLE) {
        if (upper_case(c) == row.DIGIT)
            return true;
    }
    return false;
}

// Asks for one part of the number, echoes it and shows it expanded. A part of exactly one
// blank is echoed and passed over. Returns false on a bad digit, once the key that dismisses
// the message has been read.
bool convert_part(const PartTexts& part, const ResultTexts& result,
                  std::span<const DigitRow> DIGITTABLE, unsigned char mode) {
    TextColor(kGreen);
    Write(part.prompt);
    const std::string text = ReadLn(kLineCapacity);
    WriteLn();
    TextColor(kLightGreen);
    Write(part.echo_label);
    WriteLn(text);

    if (text == " ")
        return true;

    for (char c : text) {
        if (!is_digit(c, DIGITTABLE)) {
            TextColor(kLightRed);
            WriteLn(part.bad_digit);
            ReadKey();
            return false;
        }
    }

    if (mode == 'y') {
        TextColor(kLightCyan);
        Write(result.practice_prompt);
        [[maybe_unused]] const std::string answer = ReadLn(kLineCapacity);  // compared by eye
        TextColor(kLightGreen);
        Write(result.practice_label);
    } else {
        Write(result.result_label);
    }

    for (char c : text) {
        for (const DigitRow& row : DIGITTABLE) {
            if (upper_case(c) == row.DIGIT) {
                Write(' ');
                Write(row.GROUP);
            }
        }
    }
    Write(' ');
    WriteLn();
    return true;
}

}  // namespace

int run(const ExpansionProfile& profile) {
    TextMode(3);
    TextBackground(0);

    for (;;) {
        unsigned char mode = 0;
        do {
            TextColor(kYellow);
            WriteLn(profile.title);
            TextColor(kCyan);
            WriteLn(kTexts.mode_question);
            mode = tools::yes_no_answer(ReadKey());
        } while (mode != 'y' && mode != 'n');
        HIDECURSOR();

        if (!convert_part(profile.integer, kTexts.integer, profile.DIGITTABLE, mode) ||
            !convert_part(profile.fraction, kTexts.fraction, profile.DIGITTABLE, mode)) {
            ClrScr();
            continue;
        }

        TextColor(kLightMagenta);
        WriteLn(kTexts.repeat_question);
        const unsigned char key = tools::yes_no_answer(ReadKey());
        ClrScr();
        if (key == 'n')
            return 0;
    }
}

}  // namespace binary_expansion
