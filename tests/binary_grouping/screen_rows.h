// Reading the rows of a tool's screen the way a learner sees them: text and colour.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/headless_run.h"

namespace tutor_test {

// A stretch of a row: its text (UTF-8) and the colour it stands in, on black.
struct Piece {
    std::string_view text;
    int colour;
};

inline std::size_t CharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

// Row `r` shows the pieces one after another from its first column, each cell of a piece
// (its blanks too) in the piece's colour, and nothing after them. The screen is a snapshot
// or a terminal pane as captured.
template <typename Screen>
testing::AssertionResult RowShows(const Screen& s, int r, const std::vector<Piece>& pieces) {
    std::string text;
    for (const Piece& piece : pieces)
        text += piece.text;
    if (s.row(r) != padded(text)) {
        return testing::AssertionFailure() << "row " << r << " reads\n[" << s.row_trimmed(r)
                                           << "]\ninstead of\n[" << text << "]\nscreen:\n"
                                           << s.text();
    }
    int x = 1;
    for (const Piece& piece : pieces) {
        for (std::size_t i = 0; i < CharacterCount(piece.text); ++i, ++x) {
            if (s.attr(x, r) != piece.colour) {
                return testing::AssertionFailure()
                       << "row " << r << " column " << x << " has attribute " << int(s.attr(x, r))
                       << " instead of " << piece.colour << " in [" << s.row_trimmed(r) << "]";
            }
        }
    }
    return testing::AssertionSuccess();
}

template <typename Screen>
testing::AssertionResult RowIsBlank(const Screen& s, int r) {
    return RowShows(s, r, {});
}

// Rows `from` to `to` joined, the blanks at the end dropped: a line the console wrapped.
inline std::string Joined(const Snapshot& s, int from, int to) {
    std::string text;
    for (int r = from; r <= to; ++r)
        text += s.row(r);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The first row that begins with `start`, or 0.
inline int RowOf(const Snapshot& s, std::string_view start) {
    for (int r = 1; r <= 25; ++r) {
        if (s.row(r).starts_with(start))
            return r;
    }
    return 0;
}

}  // namespace tutor_test
