// Reading a program's screen the way a learner sees it, text and colour, from a headless
// snapshot or a terminal pane alike.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/headless_run.h"

namespace tutor_test {

// A stretch of output (UTF-8) and the colour it stands in, on black.
struct Piece {
    Piece(std::string_view utf8, int attribute) : text(utf8), colour(attribute) {}
    std::string text;
    int colour;
};

// The characters of UTF-8 text, one string each.
inline std::vector<std::string> characters_of(std::string_view utf8) {
    std::vector<std::string> out;
    for (char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || out.empty())
            out.emplace_back();
        out.back() += c;
    }
    return out;
}

// The pieces stand one after another from the first column of row `r`, wrapping into the rows
// below as the console wraps a long line, each cell in its piece's colour, and the rest of the
// last row is blank.
template <typename Screen>
testing::AssertionResult line_shows(const Screen& s, int r, const std::vector<Piece>& pieces) {
    std::string text;
    for (const Piece& piece : pieces)
        text += piece.text;
    const std::size_t cells = characters_of(text).size();
    const int rows = cells == 0 ? 1 : static_cast<int>((cells + 79) / 80);
    std::string shown;
    for (int i = 0; i < rows; ++i)
        shown += r + i <= 25 ? s.row(r + i) : std::string();
    if (shown != padded(text, static_cast<std::size_t>(rows) * 80)) {
        return testing::AssertionFailure() << "row " << r << " reads\n[" << s.row_trimmed(r)
                                           << "]\ninstead of\n[" << text << "]\nscreen:\n"
                                           << s.text();
    }
    int i = 0;
    for (const Piece& piece : pieces) {
        for (const std::string& ch : characters_of(piece.text)) {
            const int x = i % 80 + 1, y = r + i / 80;
            if (static_cast<int>(s.attr(x, y)) != piece.colour) {
                return testing::AssertionFailure()
                       << "row " << y << " column " << x << " ('" << ch << "') has attribute "
                       << static_cast<int>(s.attr(x, y)) << " instead of " << piece.colour
                       << " in [" << s.row_trimmed(y) << "]";
            }
            ++i;
        }
    }
    return testing::AssertionSuccess();
}

// A row that shows the pieces and nothing else.
template <typename Screen>
testing::AssertionResult row_shows(const Screen& s, int r, const std::vector<Piece>& pieces) {
    return line_shows(s, r, pieces);
}

template <typename Screen>
testing::AssertionResult row_is_blank(const Screen& s, int r) {
    return line_shows(s, r, {});
}

// Rows `from` to `to` joined, the blanks at the end dropped: a line the console wrapped.
template <typename Screen>
std::string joined(const Screen& s, int from, int to) {
    std::string text;
    for (int r = from; r <= to; ++r)
        text += s.row(r);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The first row that begins with `start`, or 0.
template <typename Screen>
int row_of(const Screen& s, std::string_view start) {
    for (int r = 1; r <= 25; ++r) {
        if (s.row(r).starts_with(start))
            return r;
    }
    return 0;
}

}  // namespace tutor_test
