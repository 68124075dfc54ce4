// Runs a program of the package the way a test sees it: headless, with the keys given as the
// bytes of its standard input, and returns the snapshots of the screen it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tutor_test {

// What a learner's terminal sends for the keys without a character.
namespace keys {
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kBackspace = "\x7f";
// A lone Escape: an Escape byte followed by something that cannot continue a sequence.
inline constexpr std::string_view kEscape = "\x1b";
}  // namespace keys

struct Snapshot {
    std::string name;                              // "003-hexdec"
    std::string program;                           // "hexdec"
    std::vector<std::string> rows;                 // 25 rows of 80 characters, UTF-8
    std::vector<std::vector<std::uint8_t>> attrs;  // 25 x 80 attributes
    std::vector<std::string> drawing;              // graphics only: "x y colour font size text"
    std::string png_path;                          // graphics only

    bool graphics() const { return !png_path.empty(); }
    // Row r (1-based), with or without its trailing blanks.
    const std::string& row(int r) const { return rows.at(static_cast<std::size_t>(r - 1)); }
    std::string row_trimmed(int r) const;
    // Attribute of column x, row y (1-based).
    std::uint8_t attr(int x, int y) const {
        return attrs.at(static_cast<std::size_t>(y - 1)).at(static_cast<std::size_t>(x - 1));
    }
    // The whole screen as text, rows trimmed, for failure messages.
    std::string text() const;
};

struct RunResult {
    int exit_code = -1;  // -1: did not end in time (it was killed)
    std::vector<Snapshot> snapshots;
    std::string error_output;
    // The snapshots' folder: their pictures stay for as long as the result does.
    std::shared_ptr<const TempDir> files;
    const Snapshot& last() const { return snapshots.back(); }
    // The snapshots of one program, in order.
    std::vector<const Snapshot*> of(std::string_view program) const;
};

struct RunOptions {
    std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
    std::string working_directory;                                 // empty: the test's own
    int timeout_ms = 30000;
};

// Full path of a program of the build. A program missing from the build fails the test that
// asked for it, saying which.
std::string program_path(std::string_view name);
// Whether every one of the programs is in the build; the failure names those missing. For
// tests of a program that starts the others and would pass over a missing one in silence.
testing::AssertionResult programs_built(std::initializer_list<std::string_view> names);

RunResult run_headless(std::string_view program, std::string_view keys,
                       const RunOptions& options = {});

// The snapshots a run wrote into `folder` (its TUTOR_SNAPSHOT), in order.
std::vector<Snapshot> snapshots_in(const std::string& folder);

// UTF-8 text as it stands in a screen row: `text` padded with blanks to `width` characters.
std::string padded(std::string_view text, std::size_t width = 80);

}  // namespace tutor_test
