// Running the decimal-to-base tools the way the tests need them: what a tool drew in its first
// pass, and the texts the learner is meant to see, written out here as the screens show them.
#pragma once

#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace decimal_to_base_test {

struct ToolTexts {
    std::string tool;
    std::string integer_heading;
    std::string fraction_heading;
    std::string end_message;
    std::string limit_message;
    std::string split_separator;  // between the number and its integer part
};

// A tool the tests know by these texts: another one is no name at all, and does not build.
inline const ToolTexts kDecHex{"dechex",
                               "The whole part of Hex. number is",
                               "The fractional part of Hex. number is",
                               "Convertion is over",
                               "Sorry, I can`t convert this number...",
                               "-"};
inline const ToolTexts kDecOct{"decoct",
                               "The whole part of Octal number is",
                               "The fractional part of Octal number is",
                               "The convertion is over",
                               "Sorry,I can`t convert this number...",
                               "-->"};
inline const ToolTexts kDecBin{"decbin",
                               "The whole part of BIN number is",
                               "The fractional part of BIN number is",
                               "The convertion is over",
                               "Sorry,I can`t convert this number...",
                               "-->"};

// The drawing of the first pass: from the first text drawn in colour, up to and including
// the continue question drawn at its end (or to the end of the log).
inline std::vector<std::string> first_pass_drawing(const tutor_test::Snapshot& snapshot) {
    std::vector<std::string> pass;
    for (const std::string& line : snapshot.drawing) {
        if (pass.empty() && line.starts_with("5 400 0 "))
            continue;  // the old question erased
        pass.push_back(line);
        if (line.starts_with("5 400 12 "))
            break;
    }
    return pass;
}

}  // namespace decimal_to_base_test
