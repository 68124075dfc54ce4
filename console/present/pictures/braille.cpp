#include "console/present/pictures/braille.h"

#include <algorithm>
#include <cstring>

namespace console::pictures {
namespace {

constexpr int kDotWidth = kCellWidth / 2;    // 4
constexpr int kDotHeight = kCellHeight / 4;  // 4

static_assert(kCellWidth == sizeof(std::uint64_t), "a cell row is read as one word");

}  // namespace

namespace {

bool uniform_cell(const Frame& frame, int column, int row) {
    int x0 = column * kCellWidth, y0 = row * kCellHeight;
    std::uint64_t first;
    std::memcpy(&first, &frame[y0][x0], sizeof first);
    std::uint64_t spread = first & 0xFF;
    spread *= 0x0101010101010101ull;
    if (first != spread)
        return false;
    for (int y = y0 + 1; y < y0 + kCellHeight; ++y) {
        std::uint64_t line;
        std::memcpy(&line, &frame[y][x0], sizeof line);
        if (line != first)
            return false;
    }
    return true;
}

// The most common colour of a cell's 8 x 16 pixels (the lower number on a tie).
int cell_background(const Frame& frame, int column, int row) {
    std::array<int, 16> count{};
    int x0 = column * kCellWidth, y0 = row * kCellHeight;
    for (int y = y0; y < y0 + kCellHeight; ++y)
        for (int x = x0; x < x0 + kCellWidth; ++x)
            ++count[frame[y][x] & 0x0F];
    int background = 0;
    for (int c = 1; c < 16; ++c)
        if (count[c] > count[background])
            background = c;
    return background;
}

}  // namespace

int Backgrounds::row_colour(int row) {
    std::int8_t& known = row_colour_[static_cast<std::size_t>(row)];
    if (known == kUnknown) {
        known = static_cast<std::int8_t>(frame_[row * kCellHeight][0] & 0x0F);
        for (int y = row * kCellHeight; y < (row + 1) * kCellHeight && known >= 0; ++y) {
            const auto& pixels = frame_[y];
            if ((pixels[0] & 0x0F) != known ||
                std::memcmp(&pixels[0], &pixels[1], kFrameWidth - 1) != 0) {
                known = -1;
            }
        }
    }
    return known;
}

std::int8_t& Backgrounds::entry(int column, int row) {
    std::int8_t& known = known_[static_cast<std::size_t>(row) * kFrameCellColumns +
                                static_cast<std::size_t>(column)];
    if (known == kUnknown) {
        int colour = row_colour(row);
        if (colour >= 0 || uniform_cell(frame_, column, row)) {
            colour = frame_[row * kCellHeight][column * kCellWidth] & 0x0F;
            known = static_cast<std::int8_t>(colour | kUniform);
        } else {
            known = static_cast<std::int8_t>(cell_background(frame_, column, row));
        }
    }
    return known;
}

int Backgrounds::of(int column, int row) {
    return entry(column, row) & 0x0F;
}

bool Backgrounds::uniform(int column, int row) {
    return (entry(column, row) & kUniform) != 0;
}

namespace {

// The ink around a cell (the pixels that differ from their own cell's background), thinned to
// strokes one pixel wide by Zhang and Suen's method. A dot stands for 4 x 4 pixels, so a
// triplex stroke three pixels wide would fill its dots and close the digits up; its thinned
// line keeps them apart. The work is done on the cell and a margin around it, so a stroke
// that crosses the cell's edge thins the same way whichever cell is being drawn.
class ThinnedInk {
  public:
    static constexpr int kMargin = 8;
    static constexpr int kWidth = kCellWidth + 2 * kMargin;
    static constexpr int kHeight = kCellHeight + 2 * kMargin;

    ThinnedInk(const Frame& frame, Backgrounds& cell_backgrounds, int column, int row) {
        x0_ = column * kCellWidth - kMargin;
        y0_ = row * kCellHeight - kMargin;
        int backgrounds[3][3];
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                int c = column + dc, r = row + dr;
                bool inside = c >= 0 && r >= 0 && c < kFrameCellColumns && r < kFrameCellRows;
                backgrounds[dr + 1][dc + 1] = inside ? cell_backgrounds.of(c, r) : -1;
            }
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int fx = x0_ + x, fy = y0_ + y;
                if (fx < 0 || fy < 0 || fx >= kFrameWidth || fy >= kFrameHeight)
                    continue;
                int background = backgrounds[(y + kCellHeight - kMargin) / kCellHeight]
                                            [(x + kCellWidth - kMargin) / kCellWidth];
                raw_[y][x] = (frame[fy][fx] & 0x0F) != background;
                ink_[y + 1][x + 1] = raw_[y][x];
                if (raw_[y][x]) {
                    top_ = std::min(top_, y);
                    bottom_ = std::max(bottom_, y);
                    left_ = std::min(left_, x);
                    right_ = std::max(right_, x);
                }
            }
        }
        thin();
    }

    // Whether the thinned ink touches the 4 x 4 pixels of a dot of the cell; a bit of ink
    // that thinning took away altogether (a blob of two by two, say) still shows.
    bool dot(int dx, int dy) const {
        int left = kMargin + dx * kDotWidth, top = kMargin + dy * kDotHeight;
        bool raw = false;
        for (int y = top; y < top + kDotHeight; ++y) {
            for (int x = left; x < left + kDotWidth; ++x) {
                if (at(x, y))
                    return true;
                raw = raw || raw_[y][x];
            }
        }
        if (!raw)
            return false;
        for (int y = top - kDotHeight; y < top + 2 * kDotHeight; ++y)
            for (int x = left - kDotWidth; x < left + 2 * kDotWidth; ++x)
                if (at(x, y))
                    return false;  // its stroke shows in a dot nearby
        return true;
    }

  private:
    // The window has a blank border of one pixel, so that neighbours need no bounds.
    bool at(int x, int y) const { return ink_[y + 1][x + 1]; }

    void thin() {
        for (bool changed = true; changed;) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass) {
                std::uint16_t doomed[kWidth * kHeight];  // y * kWidth + x, filled as found
                std::size_t count = 0;
                for (int y = top_; y <= bottom_; ++y) {  // thinning never leaves the ink's box
                    for (int x = left_; x <= right_; ++x) {
                        if (!at(x, y))
                            continue;
                        // The neighbours clockwise from the one above.
                        bool p[8] = {at(x, y - 1),     at(x + 1, y - 1), at(x + 1, y),
                                     at(x + 1, y + 1), at(x, y + 1),     at(x - 1, y + 1),
                                     at(x - 1, y),     at(x - 1, y - 1)};
                        int neighbours = 0, rises = 0;
                        for (int i = 0; i < 8; ++i) {
                            neighbours += p[i];
                            rises += !p[i] && p[(i + 1) % 8];
                        }
                        if (neighbours < 2 || neighbours > 6 || rises != 1)
                            continue;
                        bool keep = pass == 0 ? (p[0] && p[2] && p[4]) || (p[2] && p[4] && p[6])
                                              : (p[0] && p[2] && p[6]) || (p[0] && p[4] && p[6]);
                        if (!keep)
                            doomed[count++] = static_cast<std::uint16_t>(y * kWidth + x);
                    }
                }
                for (std::size_t i = 0; i < count; ++i)
                    ink_[doomed[i] / kWidth + 1][doomed[i] % kWidth + 1] = false;
                changed = changed || count > 0;
            }
        }
    }

    int x0_ = 0, y0_ = 0;
    int top_ = kHeight, bottom_ = -1, left_ = kWidth, right_ = -1;  // the box of the ink
    bool ink_[kHeight + 2][kWidth + 2] = {};                        // thinned
    bool raw_[kHeight][kWidth] = {};
};

}  // namespace

// The cell's background is its most common colour and its dots are drawn in the most
// common of the others; the dots follow the thinned ink.
BrailleCell braille_of(const Frame& frame, Backgrounds& backgrounds, int column, int row) {
    if (backgrounds.uniform(column, row))
        return BrailleCell{7, backgrounds.of(column, row), 0};  // a blank
    std::array<int, 16> count{};
    int x0 = column * kCellWidth, y0 = row * kCellHeight;
    for (int y = y0; y < y0 + kCellHeight; ++y)
        for (int x = x0; x < x0 + kCellWidth; ++x)
            ++count[frame[y][x] & 0x0F];
    BrailleCell cell;
    cell.background = backgrounds.of(column, row);
    int best = -1;
    for (int c = 0; c < 16; ++c) {
        if (c != cell.background && count[c] > 0 && (best < 0 || count[c] > count[best]))
            best = c;
    }
    if (best < 0)
        return cell;  // no ink: a blank
    cell.foreground = best;
    ThinnedInk ink(frame, backgrounds, column, row);
    // Dot numbering of braille: 1 2 3 7 down the left column, 4 5 6 8 down the right.
    static constexpr unsigned kDotBit[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (ink.dot(dx, dy))
                cell.dots |= kDotBit[dy][dx];
    return cell;
}

}  // namespace console::pictures
