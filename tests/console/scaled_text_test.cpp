// Console text in a picture made smaller, as a terminal that shows pictures at less than the
// frame's size gets it (kitty's first window, xterm as a VT340, the least size and between), read
// letter by letter against the frame: every letter of the opening's title and of its other
// console text keeps as many strokes across and down as its glyph has, where its cell has the
// room (k strokes need 2k - 1 pixels; down, rows of at least ten pixels), and no other letter
// of the alphabet would look the same in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/present/pictures/glyph_scaling.h"
#include "console/present/pictures/picture_scaling.h"
#include "console/screen/cp866.h"
#include "console/screen/fonts.h"
#include "tests/console/graphics_screens.h"

namespace {

using console::pictures::ScaledFrame;
using console::pictures::ScaledGlyph;

// A letter as lit pixels, row by row.
using Lit = std::vector<std::vector<bool>>;

int runs(const std::vector<bool>& line) {
    int count = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        count += line[i] && (i == 0 || !line[i - 1]) ? 1 : 0;
    return count;
}
int most_runs_across(const Lit& lit) {
    int most = 0;
    for (const auto& row : lit)
        most = std::max(most, runs(row));
    return most;
}
int most_runs_down(const Lit& lit) {
    int most = 0;
    for (std::size_t x = 0; x < lit[0].size(); ++x) {
        std::vector<bool> column;
        for (const auto& row : lit)
            column.push_back(row[x]);
        most = std::max(most, runs(column));
    }
    return most;
}

Lit glyph_lit(std::uint8_t ch) {
    Lit lit(16, std::vector<bool>(8));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            lit[y][x] = (console::kCellFont[ch][y] & (0x80 >> x)) != 0;
    return lit;
}

Lit scaled_lit(const ScaledGlyph& glyph, int width, int height) {
    Lit lit(static_cast<std::size_t>(height), std::vector<bool>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            lit[y][x] = ((glyph[static_cast<std::size_t>(x)] >> y) & 1) != 0;
    return lit;
}

const std::string kAlphabet = console::utf8_to_cp866(
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

TEST(ScaledText, TheOpeningsLettersStayTheLettersTheyAre) {
    auto screen = graphics_test::screen_after("opening", "");
    ASSERT_EQ(screen->mode, console::VideoMode::Graphics);
    int letters = 0;
    // kitty's first window, xterm's as a VT340, the least picture, and sizes between.
    for (auto [width, height] : {std::pair{532, 399},
                                 {400, 299},
                                 {400, 300},
                                 {448, 336},
                                 {480, 360},
                                 {560, 420},
                                 {600, 450}}) {
        SCOPED_TRACE("the picture " + std::to_string(width) + " x " + std::to_string(height));
        ScaledFrame scaled(*screen, width, height);
        const std::vector<std::uint8_t> picture = scaled.pixels({0, 0, width, height});
        for (int row = 0; row < console::kRows; ++row) {
            for (int column = 0; column < console::kColumns; ++column) {
                const console::Cell& cell = screen->cells[row][column];
                if (kAlphabet.find(static_cast<char>(cell.ch)) == std::string::npos)
                    continue;
                ++letters;
                const std::string letter =
                    console::cp866_to_utf8(std::string(1, static_cast<char>(cell.ch)));
                SCOPED_TRACE(letter + " at column " + std::to_string(column + 1) + ", row " +
                             std::to_string(row + 1));
                console::pictures::Rect r = scaled.cell_pixels(column, row);
                Lit shown(static_cast<std::size_t>(r.height),
                          std::vector<bool>(static_cast<std::size_t>(r.width)));
                for (int y = 0; y < r.height; ++y)
                    for (int x = 0; x < r.width; ++x)
                        shown[y][x] =
                            picture[static_cast<std::size_t>((r.top + y) * width + r.left + x)] ==
                            cell.attr.foreground();
                const Lit glyph = glyph_lit(cell.ch);
                const int across = most_runs_across(glyph), down = most_runs_down(glyph);
                if (2 * across - 1 <= r.width) {
                    EXPECT_GE(most_runs_across(shown), across) << "strokes across fused";
                }
                if (2 * down - 1 <= r.height && r.height >= 10) {
                    EXPECT_GE(most_runs_down(shown), down) << "strokes down fused";
                }
                for (char other : kAlphabet) {
                    auto o = static_cast<std::uint8_t>(other);
                    if (console::kCellFont[o] == console::kCellFont[cell.ch])
                        continue;  // a Latin letter drawn as its Cyrillic twin
                    EXPECT_NE(scaled_lit(console::pictures::scale_glyph(console::kCellFont[o],
                                                                        r.width, r.height),
                                         r.width, r.height),
                              shown)
                        << "looks like " << console::cp866_to_utf8(std::string(1, other));
                }
            }
        }
    }
    EXPECT_GT(letters, 7 * 200);
}

}  // namespace
