#include "console/present/pictures/glyph_scaling.h"

#include <bit>
#include <cstdlib>

namespace console::pictures {
namespace {

constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// For each height, the rows of the font each row of the smaller glyph takes in, as the rows
// its groups start at (bit y: a group starts at row y). The font's letters stand on rows 4 to
// 13 (the x-height from row 6), accents above, descenders on rows 14 and 15: made lower, the
// blank rows above go first, then the accents, the descenders and the cap line's two rows
// each keep one row, and of the letters' rows those are merged whose merging keeps the most
// strokes of the font's letters apart; the baseline and the x-height stay where they are.
constexpr std::uint16_t starts(std::initializer_list<int> rows) {
    std::uint16_t bits = 0;
    for (int row : rows)
        bits = static_cast<std::uint16_t>(bits | 1u << row);
    return bits;
}
constexpr std::uint16_t kRowStarts[kGlyphHeight + 1] = {
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    starts({0, 4, 6, 8, 9, 11, 12, 14}),                          // 8
    starts({0, 4, 6, 8, 9, 10, 12, 13, 14}),                      // 9
    starts({0, 4, 6, 8, 9, 10, 11, 12, 13, 14}),                  // 10
    starts({0, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}),               // 11
    starts({0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}),            // 12
    starts({0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),        // 13
    starts({0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),     // 14
    starts({0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),  // 15
    0xFFFF,                                                       // 16: each its own
};

// Ink runs across the rows of columns side by side: a row's run starts in a column lit where
// the column before is not.
int runs_across(const std::uint16_t* columns, int count) {
    int runs = 0;
    std::uint16_t before = 0;
    for (int i = 0; i < count; ++i) {
        runs += std::popcount(static_cast<unsigned>(columns[i] & ~before));
        before = columns[i];
    }
    return runs;
}

// Ink runs down a column.
int runs_down(std::uint16_t column) {
    return std::popcount(static_cast<unsigned>(column & ~(column << 1)));
}

// What merging the columns into groups (a group starting at each bit of `cuts`, and at
// column 0) costs: the strokes fused across and down, then ink on the cell's edges (where
// it may touch the next letter); and its merged columns.
struct Merge {
    int cost = 0;
    ScaledGlyph columns{};
};
Merge merge_columns(const std::array<std::uint16_t, kGlyphWidth>& columns, unsigned cuts,
                    int width) {
    Merge merge;
    int group = -1, fused_down = 0;
    for (int x = 0; x < kGlyphWidth; ++x) {
        if (x == 0 || (cuts & (1u << x)) != 0)
            ++group;
        std::uint16_t& merged = merge.columns[static_cast<std::size_t>(group)];
        fused_down += runs_down(columns[static_cast<std::size_t>(x)]);
        merged = static_cast<std::uint16_t>(merged | columns[static_cast<std::size_t>(x)]);
    }
    for (int i = 0; i < width; ++i)
        fused_down -= runs_down(merge.columns[static_cast<std::size_t>(i)]);
    int fused_across =
        runs_across(columns.data(), kGlyphWidth) - runs_across(merge.columns.data(), width);
    int edges =
        std::popcount(static_cast<unsigned>(merge.columns[0])) +
        std::popcount(static_cast<unsigned>(merge.columns[static_cast<std::size_t>(width - 1)]));
    merge.cost = 40 * fused_across + 20 * fused_down + 3 * edges;
    return merge;
}

// How far the groups' middles lie from where an even division puts them, in half columns.
int unevenness(unsigned cuts, int width) {
    int deviation = 0, group = 0, first = 0;
    for (int x = 1; x <= kGlyphWidth; ++x) {
        if (x < kGlyphWidth && (cuts & (1u << x)) == 0)
            continue;
        // The group [first, x): its middle, against the even division's, both doubled.
        deviation += std::abs((first + x - 1) * width - (2 * group + 1) * kGlyphWidth + width);
        ++group;
        first = x;
    }
    return deviation;
}

// The glyph's rows merged into `height` rows: a column's mask of its lit rows.
std::uint16_t merge_rows(std::uint16_t column, int height) {
    const std::uint16_t group_starts = kRowStarts[height];
    std::uint16_t merged = 0;
    int row = -1;
    for (int y = 0; y < kGlyphHeight; ++y) {
        if ((group_starts & (1u << y)) != 0)
            ++row;
        if ((column & (1u << y)) != 0)
            merged = static_cast<std::uint16_t>(merged | 1u << row);
    }
    return merged;
}

}  // namespace

bool glyph_scalable(int width, int height) {
    return width >= kGlyphWidth / 2 && width <= kGlyphWidth && height >= kGlyphHeight / 2 &&
           height <= kGlyphHeight && (width < kGlyphWidth || height < kGlyphHeight);
}

ScaledGlyph scale_glyph(const std::array<std::uint8_t, 16>& glyph, int width, int height) {
    std::array<std::uint16_t, kGlyphWidth> columns{};
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            if ((glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0)
                columns[static_cast<std::size_t>(x)] |= static_cast<std::uint16_t>(1u << y);
    // Of the ways to cut the 8 columns into `width` groups, the one that fuses the fewest
    // strokes, and of those the most even.
    Merge best;
    int best_unevenness = 0;
    bool found = false;
    for (unsigned cuts = 0; cuts < (1u << kGlyphWidth); cuts += 2) {  // no cut before column 0
        if (std::popcount(cuts) != width - 1)
            continue;
        Merge merge = merge_columns(columns, cuts, width);
        int uneven = unevenness(cuts, width);
        if (!found || merge.cost < best.cost ||
            (merge.cost == best.cost && uneven < best_unevenness)) {
            best = merge;
            best_unevenness = uneven;
            found = true;
        }
    }
    ScaledGlyph scaled{};
    for (int i = 0; i < width; ++i)
        scaled[static_cast<std::size_t>(i)] =
            merge_rows(best.columns[static_cast<std::size_t>(i)], height);
    return scaled;
}

}  // namespace console::pictures
