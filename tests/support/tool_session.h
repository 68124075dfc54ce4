// What the tests of the text tools share: the colours by name, the question every text tool
// opens a pass with, the keys of one pass, and the one snapshot a run leaves when its keys
// end at a question.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/colours.h"
#include "tests/support/headless_run.h"

namespace tutor_test {

using namespace console::colours;

inline constexpr std::string_view kModeQuestion = "Переведете сами ? (y/n)";

// The keys of a number's two parts, each ended with Enter.
inline std::string typed_parts(std::string_view integer, std::string_view fraction) {
    return std::string(integer) + "\r" + std::string(fraction) + "\r";
}
// One pass in demonstration mode: n to the mode question, then the number.
inline std::string demo_keys(std::string_view integer, std::string_view fraction) {
    return "n" + typed_parts(integer, fraction);
}

// The snapshot of a run whose keys ended at its first question after them: there is just one.
inline const Snapshot& only_snapshot(const RunResult& run) {
    EXPECT_EQ(run.snapshots.size(), 1u) << run.error_output;
    return run.last();
}

}  // namespace tutor_test
