/*
 * Turns the frame into a picture of another size, as rows of colour numbers. The constructor maps
 * scaled pixels to frame pixels, and pixels_into then takes one of two paths. Where neither side
 * shrinks, rows are filled run by run or copied from the row above. Otherwise a pixel comes from a
 * redrawn glyph where the cell still shows its character, and elsewhere from the colours of its
 * block. What is learnt about cells is kept for later calls, so the screen must not change while a
 * ScaledFrame is in use.
 */
#include "console/present/pictures/picture_scaling.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/screen/fonts.h"

namespace console::pictures {
namespace {

// The frame's pixels [first, last] that scaled pixel i of `scaled` stands for.
void divide(int frame_size, int scaled, std::vector<std::int16_t>& first,
            std::vector<std::int16_t>& last) {
    first.resize(static_cast<std::size_t>(scaled));
    last.resize(static_cast<std::size_t>(scaled));
    // Going from 8 pixels to 5, the blocks are 0-0, 1-2, 3-3, 4-5 and 6-7: no gaps and no
    // overlaps.
    for (int i = 0; i < scaled; ++i) {
        int from = i * frame_size / scaled;
        // When enlarging, the next block may start at the same frame pixel, which would put the
        // end before the start; the max keeps the block one pixel long.
        int to = std::max(from, (i + 1) * frame_size / scaled - 1);
        first[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(from);
        last[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(to);
    }
}

// For each scaled pixel, the cell (of `cell_size` frame pixels) holding the middle of its
// block; and for each cell, its first scaled pixel (one more entry: the end of the last).
void cells_of(const std::vector<std::int16_t>& first, const std::vector<std::int16_t>& last,
              int cell_size, int cells, std::vector<std::int16_t>& cell_of,
              std::vector<std::int16_t>& cell_start) {
    cell_of.resize(first.size());
    cell_start.assign(static_cast<std::size_t>(cells) + 1, static_cast<std::int16_t>(first.size()));
    // Runs backwards so that the lowest scaled pixel is the last one written as a cell's start.
    // With 16 frame pixels made 10 and cells of 8, the starts become 0, 5 and 10. A cell that
    // holds no block's middle gets the start of the next cell, and so has no width.
    for (std::size_t i = first.size(); i-- > 0;) {
        auto cell = static_cast<std::int16_t>((first[i] + last[i]) / 2 / cell_size);
        cell_of[i] = cell;
        for (int c = cell;
             c >= 0 && cell_start[static_cast<std::size_t>(c)] > static_cast<std::int16_t>(i); --c)
            cell_start[static_cast<std::size_t>(c)] = static_cast<std::int16_t>(i);
    }
}

constexpr std::uint64_t repeated(int colour) {
    return static_cast<std::uint64_t>(colour & 0x0F) * 0x0101010101010101ull;
}

// A row of a glyph (its leftmost pixel in the top bit) as the cell row's eight pixel bytes:
// 0xFF where lit, the first pixel in the lowest byte.
std::uint64_t lit_bytes(std::uint8_t bits) {
    std::uint64_t bytes = 0;
    for (int x = 0; x < kCellWidth; ++x)
        if ((bits & (0x80 >> x)) != 0)
            bytes |= std::uint64_t{0xFF} << (8 * x);
    return bytes;
}

}  // namespace

ScaledFrame::ScaledFrame(const Screen& screen, int width, int height)
    : screen_(screen),
      frame_(screen.frame),
      width_(width),
      height_(height),
      backgrounds_(screen.frame) {
    divide(kFrameWidth, width, first_x_, last_x_);
    divide(kFrameHeight, height, first_y_, last_y_);
    // Both sides must be at least the frame's for the run path; a picture larger one way and
    // smaller the other goes by cells. Just one set of tables is filled, so the methods that use
    // cell_x_ and cell_y_ must not be called on an enlarged picture.
    if (width >= kFrameWidth && height >= kFrameHeight) {
        start_x_.assign(kFrameWidth + 1, static_cast<std::int16_t>(width));
        // The inverse of first_x_: where each frame column begins in the scaled row. Going from
        // right to left leaves the leftmost scaled pixel in place, and the extra last entry is the
        // row's end.
        for (int x = width; x-- > 0;)
            start_x_[static_cast<std::size_t>(first_x_[static_cast<std::size_t>(x)])] =
                static_cast<std::int16_t>(x);
    } else {
        cells_of(first_x_, last_x_, kCellWidth, kColumns, cell_of_x_, cell_x_);
        cells_of(first_y_, last_y_, kCellHeight, kFrameHeight / kCellHeight, cell_of_y_, cell_y_);
        character_cells_.assign(static_cast<std::size_t>(kColumns * kRows), 0);
    }
}

// Tells whether a cell can be drawn from its font glyph. The text cell alone does not prove it, as
// the frame may have something else drawn there, so the pixels are compared with the glyph in the
// cell's two colours. The answer is remembered: 0 is not yet asked, 1 yes, 2 no.
bool ScaledFrame::shows_its_character(int column, int row) {
    // The frame can have more rows of cells than the text has, and character_cells_ has no entries
    // for those.
    if (row >= kRows)
        return false;
    std::uint8_t& known = character_cells_[static_cast<std::size_t>(row * kColumns + column)];
    if (known == 0) {
        const Cell& cell = screen_.cells[row][column];
        // A blank takes in the strokes of lettering beside it, as any picture does.
        if (cell.ch == ' ' || cell.ch == 0x00 || cell.ch == 0xFF) {
            known = 2;
            return false;
        }
        const auto& glyph = kCellFont[cell.ch];
        const std::uint64_t foreground = repeated(cell.attr.foreground());
        const std::uint64_t background = repeated(cell.attr.background());
        bool shows = true;
        for (int y = 0; y < kCellHeight && shows; ++y) {
            std::uint64_t lit = lit_bytes(glyph[static_cast<std::size_t>(y)]);
            std::uint64_t pixels = 0;
            std::memcpy(&pixels, &frame_[row * kCellHeight + y][column * kCellWidth], 8);
            // Compares eight pixels at once; one pixel of another colour is enough to refuse the
            // whole cell.
            shows = (pixels & 0x0F0F0F0F0F0F0F0Full) == ((foreground & lit) | (background & ~lit));
        }
        int width = cell_x_[static_cast<std::size_t>(column) + 1] -
                    cell_x_[static_cast<std::size_t>(column)];
        int height =
            cell_y_[static_cast<std::size_t>(row) + 1] - cell_y_[static_cast<std::size_t>(row)];
        // Rounding can make neighbouring cells differ by a pixel in size, so the size is tested
        // for each cell.
        known = shows && glyph_scalable(width, height) ? 1 : 2;
    }
    return known == 1;
}

// Glyphs are shared by all cells with the same character and scaled size. Colours are left out of
// the key because smaller_row applies them afterwards.
const ScaledGlyph& ScaledFrame::glyph_at(int column, int row) {
    int width =
        cell_x_[static_cast<std::size_t>(column) + 1] - cell_x_[static_cast<std::size_t>(column)];
    int height =
        cell_y_[static_cast<std::size_t>(row) + 1] - cell_y_[static_cast<std::size_t>(row)];
    std::uint8_t ch = screen_.cells[row][column].ch;
    // Width and height each fit in eight bits, so keys cannot collide: character 0x41 at 5 x 10
    // gives 0x41050A.
    auto key = static_cast<std::uint32_t>(ch << 16 | width << 8 | height);
    auto found = glyphs_.find(key);
    if (found == glyphs_.end())
        found = glyphs_.emplace(key, scale_glyph(kCellFont[ch], width, height)).first;
    return found->second;
}

Rect ScaledFrame::cell_pixels(int column, int row) const {
    auto at = [](const std::vector<std::int16_t>& starts, int i) {
        return static_cast<int>(starts[static_cast<std::size_t>(i)]);
    };
    return {at(cell_x_, column), at(cell_y_, row), at(cell_x_, column + 1) - at(cell_x_, column),
            at(cell_y_, row + 1) - at(cell_y_, row)};
}

void ScaledFrame::smaller_row(int y, int left, int width, std::uint8_t* out) {
    const int row = cell_of_y_[static_cast<std::size_t>(y)];
    // The glyph's own row, counted from the cell's first scaled row: for a cell that starts at 10,
    // y = 13 tests bit 3 of the column mask.
    const int glyph_row = y - cell_y_[static_cast<std::size_t>(row)];
    for (int x = left; x < left + width; ++x) {
        const int column = cell_of_x_[static_cast<std::size_t>(x)];
        if (!shows_its_character(column, row)) {
            *out++ = at(x, y);
            continue;
        }
        const Attribute attr = screen_.cells[row][column].attr;
        const std::uint16_t lit = glyph_at(
            column, row)[static_cast<std::size_t>(x - cell_x_[static_cast<std::size_t>(column)])];
        *out++ = static_cast<std::uint8_t>((lit >> glyph_row) & 1 ? attr.foreground()
                                                                  : attr.background());
    }
}

// Chooses one colour for a block so that thin strokes survive: background pixels get no vote,
// however many they are. Three background pixels and one of colour 7 give 7.
std::uint8_t ScaledFrame::at(int x, int y) {
    int x0 = first_x_[static_cast<std::size_t>(x)], x1 = last_x_[static_cast<std::size_t>(x)];
    int y0 = first_y_[static_cast<std::size_t>(y)], y1 = last_y_[static_cast<std::size_t>(y)];
    if (x0 == x1 && y0 == y1)
        return frame_[y0][x0] & 0x0F;
    std::array<int, 16> ink{};
    bool any = false;
    for (int fy = y0; fy <= y1; ++fy) {
        for (int fx = x0; fx <= x1; ++fx) {
            int colour = frame_[fy][fx] & 0x0F;
            // The background is looked up for each pixel, since a block can straddle cells with
            // different ones.
            if (colour != backgrounds_.of(fx / kCellWidth, fy / kCellHeight)) {
                ++ink[static_cast<std::size_t>(colour)];
                any = true;
            }
        }
    }
    if (!any)
        return frame_[y0][x0] & 0x0F;
    // On a tie the lower colour number wins, as max_element returns the first of equals.
    return static_cast<std::uint8_t>(std::max_element(ink.begin(), ink.end()) - ink.begin());
}

std::vector<std::uint8_t> ScaledFrame::pixels(Rect r) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(r.area()));
    pixels_into(r, out.data(), static_cast<std::size_t>(r.width));
    return out;
}

void ScaledFrame::pixels_into(Rect r, std::uint8_t* out, std::size_t stride) {
    const bool enlarged = width_ >= kFrameWidth && height_ >= kFrameHeight;
    const std::uint8_t* above = nullptr;
    for (int y = r.top; y < r.bottom(); ++y) {
        std::uint8_t* row = out + static_cast<std::size_t>(y - r.top) * stride;
        if (enlarged)
            pixels_under(y, r, row, above);
        else
            smaller_row(y, r.left, r.width, row);
        // Rows are made from top to bottom because pixels_under may copy the one before. The first
        // has none, even when r.top is not 0.
        above = row;
    }
}

void ScaledFrame::pixels_under(int y, Rect r, std::uint8_t* out, const std::uint8_t* above) const {
    // Rows under one frame row alike.
    const auto frame_row = static_cast<std::size_t>(first_y_[static_cast<std::size_t>(y)]);
    if (above != nullptr &&
        first_y_[static_cast<std::size_t>(y - 1)] == static_cast<std::int16_t>(frame_row)) {
        std::memcpy(out, above, static_cast<std::size_t>(r.width));
        return;
    }
    const std::uint8_t* from = frame_[frame_row].data();
    if (same_size()) {
        copy_colours(from + r.left, static_cast<std::size_t>(r.width), out);
        return;
    }
    // Run by run of the frame's row: a run of like pixels is a run of the scaled picture's.
    const auto last = static_cast<std::size_t>(last_x_[static_cast<std::size_t>(r.right() - 1)]);
    for (int x = r.left; x < r.right();) {
        const auto first = static_cast<std::size_t>(first_x_[static_cast<std::size_t>(x)]);
        const std::size_t end = run_end(from, first, last + 1);
        // At double width, a run over frame columns 3 to 5 ends at 6, and start_x_[6] is 12, so
        // scaled pixels up to 11 are filled. The min matters when the rectangle ends inside an
        // enlarged pixel.
        const int scaled_end = std::min<int>(r.right(), start_x_[end]);
        std::memset(out + (x - r.left), from[first] & 0x0F,
                    static_cast<std::size_t>(scaled_end - x));
        x = scaled_end;
    }
}

void ScaledFrame::copy_colours(const std::uint8_t* from, std::size_t count, std::uint8_t* out) {
    // Eight pixels at a time, each byte's colour number kept and its other bits cleared.
    constexpr std::uint64_t kColours = 0x0F0F0F0F0F0F0F0Full;
    std::size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from + x, sizeof word);
        word &= kColours;
        std::memcpy(out + x, &word, sizeof word);
    }
    for (; x < count; ++x)
        out[x] = from[x] & 0x0F;
}

// Maps changed frame pixels to the scaled pixels that may look different because of them. When
// made smaller, the change is first grown to whole cells, because a single pixel can switch a cell
// between its glyph and its blocks.
Rect ScaledFrame::covering(Rect r) const {
    if (same_size())
        return r;
    // Enlarged, a pixel stands for the one frame pixel under it; made smaller, for its block
    // and the backgrounds of the cells it lies in.
    const bool enlarged = width_ >= kFrameWidth && height_ >= kFrameHeight;
    Rect cells =
        enlarged ? r : snapped(r, kCellWidth, kCellHeight, {0, 0, kFrameWidth, kFrameHeight});
    auto first_standing_for = [](const std::vector<std::int16_t>& last, int pixel) {
        // Both tables never decrease, so binary search works. With 4 pixels enlarged to 6, they
        // read 0, 0, 1, 2, 2, 3; frame pixel 2 gives 3 here and 5 from the search below, that is
        // scaled pixels 3 and 4.
        return static_cast<int>(std::lower_bound(last.begin(), last.end(), pixel) - last.begin());
    };
    auto past_standing_for = [](const std::vector<std::int16_t>& first, int pixel) {
        return static_cast<int>(std::upper_bound(first.begin(), first.end(), pixel) -
                                first.begin());
    };
    int left = first_standing_for(last_x_, cells.left);
    int top = first_standing_for(last_y_, cells.top);
    int right = past_standing_for(first_x_, cells.right() - 1);
    int bottom = past_standing_for(first_y_, cells.bottom() - 1);
    return {left, top, right - left, bottom - top};
}

}  // namespace console::pictures
