/*
 * Finds the cheapest set of boxes that turns one picture into another, priced in bytes.
 * floor_bytes builds a table of changed-pixel counts from the two pictures, then a recursive
 * solver shrinks an area to its changes, prices it as one box, and compares that with splitting it
 * at each run of unchanged rows or columns. The table says where the changes are; the later
 * picture's pixels, put through the real encoders, say what a box costs. Results are remembered
 * per tight box, and the winning boxes are read back from that memory.
 */
#include "bench/picture_floor.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "console/graphics/png.h"
#include "console/present/pictures/inline_image.h"
#include "console/present/pictures/picture_scaling.h"
#include "console/present/pictures/sixel.h"

namespace bench {
namespace {

using console::pictures::Rect;

// Each started group of three bytes becomes four characters, padding included: 4 bytes give (4 +
// 2) / 3 * 4 = 8.
std::size_t base64_size(std::size_t bytes) {
    return (bytes + 2) / 3 * 4;
}

// "ESC [ row ; column H", as a picture is put at its cell.
std::size_t move_size(const PicturePixels& picture, const PixelBox& box) {
    // The 4 is ESC, "[", ";" and "H". Terminal rows and columns count from 1: top 176 and left 592
    // in 8 x 16 cells are row 12, column 75, so 8 bytes.
    return 4 + std::to_string(box.top / picture.cell_height + 1).size() +
           std::to_string(box.left / picture.cell_width + 1).size();
}

// A box's pixels of `picture`, row by row.
std::vector<std::uint8_t> pixels_of(const PicturePixels& picture, const PixelBox& box) {
    // Nothing is clipped here: the box must lie inside the picture.
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
    for (int y = box.top; y < box.top + box.height; ++y) {
        const auto* row =
            &picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)];
        out.insert(out.end(), row + box.left, row + box.left + box.width);
    }
    return out;
}

// A box sent as a picture of its own, laid over the others: the move to its cell, the kitty
// escape with the keys our presenter gives a part (a=T,f=100,q=2,C=1, an image number and a
// depth), in pieces of 4096 characters; or the inline image, or the sixel picture.
std::size_t picture_bytes(const PicturePixels& picture, const PixelBox& box,
                          PictureEncoding encoding) {
    std::vector<std::uint8_t> pixels = pixels_of(picture, box);
    // These encoders append the whole sequence, so its length is the price and only the move is
    // added.
    if (encoding != PictureEncoding::KittyPng) {
        std::string out;
        if (encoding == PictureEncoding::Sixel)
            console::pictures::append_sixel(out, pixels, box.width, box.height);
        else
            console::pictures::append_inline_image(out, pixels, box.width, box.height);
        return move_size(picture, box) + out.size();
    }
    std::size_t payload = base64_size(
        console::encode_png(pixels, box.width, box.height, console::PngPalette::Used).size());
    // A sample escape is measured, not the real one: each kitty box is charged 36 bytes for its
    // keys, whatever its number would be.
    constexpr std::size_t kKeys =
        std::string_view("\x1b_Ga=T,f=100,q=2,C=1,i=6401,z=1,m=0;").size();
    constexpr std::size_t kMoreChunk = std::string_view("\x1b_Gm=1;\x1b\\").size();
    // Rounds up: 4096 characters are one piece, 4097 are two. A PNG is never empty, so there is at
    // least one piece and chunks - 1 below cannot wrap.
    std::size_t chunks = (payload + 4095) / 4096;
    // The 2 is the first piece's closing ESC and backslash; later pieces carry theirs in
    // kMoreChunk. A payload of 5000 takes 36 + 5000 + 2 + 9 bytes after the move.
    return move_size(picture, box) + kKeys + payload + 2 + (chunks - 1) * kMoreChunk;
}

// The changed pixels, counted over any box in constant time.
class ChangeCounts {
  public:
    // Both pictures must be of one size, as only that of `after` is read. The table has one more
    // row and column than the picture; they stay zero, so the sums need no special case at the
    // edges.
    ChangeCounts(const PicturePixels& before, const PicturePixels& after)
        : width_(after.width),
          height_(after.height),
          sums_(static_cast<std::size_t>((width_ + 1) * (height_ + 1)), 0) {
        // sum(x + 1, y + 1) counts the changes above and to the left, this pixel included. The two
        // neighbouring sums share the area sum(x, y), so it is taken off once.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                sum(x + 1, y + 1) = sum(x, y + 1) + sum(x + 1, y) - sum(x, y) +
                                    (before.at(x, y) != after.at(x, y) ? 1 : 0);
    }
    // For [2, 5) x [1, 3) this is at(5, 3) - at(2, 3) - at(5, 1) + at(2, 1): the last corner was
    // subtracted twice and is given back.
    int in(int left, int top, int right, int bottom) const {  // [left, right) x [top, bottom)
        return at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
    }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int& sum(int x, int y) {
        return sums_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) +
                     static_cast<std::size_t>(x)];
    }
    int at(int x, int y) const {
        return sums_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) +
                     static_cast<std::size_t>(x)];
    }
    int width_, height_;
    std::vector<int> sums_;
};

// Every cutting of the changed pixels at empty rows and columns, each part cut again, the
// cheapest remembered for each tight box.
class FloorSolver {
  public:
    // The picture and counts are kept by reference and must outlive the solver. The memo holds for
    // this picture and encoding alone.
    FloorSolver(const PicturePixels& after, const ChangeCounts& counts, PictureEncoding encoding)
        : after_(after), counts_(counts), encoding_(encoding) {}

    // Returns the lowest price for the changes inside r, or 0 if there are none. With `boxes` null
    // it only prices, so cuts that lose leave no boxes behind.
    std::size_t solve(PixelBox r, std::vector<PixelBox>* boxes) {
        PixelBox t = tight(r);
        if (t.width <= 0)
            return 0;
        // The key is the tightened box, so loose boxes around the same changes share one entry.
        auto key = std::make_tuple(t.left, t.top, t.width, t.height);
        if (auto found = memo_.find(key); found != memo_.end()) {
            if (boxes != nullptr)
                collect(found->second, boxes);
            return found->second.bytes;
        }
        // Sending the box whole is the price a cut has to beat. Recursion ends because both parts
        // of a cut are smaller than t.
        Choice best{picture_bytes(after_, t, encoding_), t, {}, {}};
        try_cuts(t, best);
        memo_[key] = best;
        if (boxes != nullptr)
            collect(best, boxes);
        return best.bytes;
    }

  private:
    struct Choice {
        std::size_t bytes = 0;
        PixelBox whole;
        PixelBox first, second;  // the two parts, when it is cut (first.width > 0)
    };

    void collect(const Choice& choice, std::vector<PixelBox>* boxes) {
        // A real part always has some width, so zero means uncut. The parts were priced before
        // this choice was stored, so solve finds them in the memo.
        if (choice.first.width <= 0) {
            boxes->push_back(choice.whole);
            return;
        }
        solve(choice.first, boxes);
        solve(choice.second, boxes);
    }

    // Only the columns of t count, so a row crossed by changes elsewhere may still be empty here,
    // and a part can offer cuts its parent did not.
    bool row_empty(const PixelBox& t, int y) const {
        return counts_.in(t.left, y, t.left + t.width, y + 1) == 0;
    }
    bool column_empty(const PixelBox& t, int x) const {
        return counts_.in(x, t.top, x + 1, t.top + t.height) == 0;
    }

    // Each run of empty rows (columns) inside the box cuts it in two: `empty(i)` says whether
    // line i is, `cut(i, end)` the two parts either side of lines [i, end).
    template <typename Empty, typename Cut>
    void try_cuts_along(int first, int past, Empty empty, Cut cut, Choice& best) {
        // The first line of a tight box holds a change, so the search starts after it. Only the
        // start of a run is tried, as later lines would leave the same tight parts.
        for (int i = first + 1; i < past; ++i) {
            if (!empty(i) || empty(i - 1))
                continue;
            int end = i;
            // Needs no bound, because the last line of a tight box is never empty. With rows 10 to
            // 19 and 13 to 15 empty, i is 13 and end 16: the parts are 10 to 12 and 16 to 19.
            while (empty(end))
                ++end;
            auto [one, other] = cut(i, end);
            consider(one, other, best);
        }
    }

    void try_cuts(const PixelBox& t, Choice& best) {
        try_cuts_along(
            t.top, t.top + t.height, [&](int y) { return row_empty(t, y); },
            [&](int y, int end) {
                return std::pair{PixelBox{t.left, t.top, t.width, y - t.top},
                                 PixelBox{t.left, end, t.width, t.top + t.height - end}};
            },
            best);
        try_cuts_along(
            t.left, t.left + t.width, [&](int x) { return column_empty(t, x); },
            [&](int x, int end) {
                return std::pair{PixelBox{t.left, t.top, x - t.left, t.height},
                                 PixelBox{end, t.top, t.left + t.width - end, t.height}};
            },
            best);
    }

    void consider(const PixelBox& first, const PixelBox& second, Choice& best) {
        std::size_t bytes = solve(first, nullptr) + solve(second, nullptr);
        // On a tie the earlier choice stays, so a whole box is preferred to a cut of equal price.
        if (bytes < best.bytes)
            best = Choice{bytes, best.whole, first, second};
    }

    PixelBox tight(PixelBox r) const {
        // The empty box tells solve there is nothing to send. Past this point some pixel has
        // changed, which is what stops the four loops below.
        if (counts_.in(r.left, r.top, r.left + r.width, r.top + r.height) == 0)
            return {};
        while (counts_.in(r.left, r.top, r.left + r.width, r.top + 1) == 0) {
            ++r.top;
            --r.height;
        }
        while (counts_.in(r.left, r.top + r.height - 1, r.left + r.width, r.top + r.height) == 0)
            --r.height;
        while (counts_.in(r.left, r.top, r.left + 1, r.top + r.height) == 0) {
            ++r.left;
            --r.width;
        }
        while (counts_.in(r.left + r.width - 1, r.top, r.left + r.width, r.top + r.height) == 0)
            --r.width;
        return r;
    }

    const PicturePixels& after_;
    const ChangeCounts& counts_;
    PictureEncoding encoding_;
    std::map<std::tuple<int, int, int, int>, Choice> memo_;
};

}  // namespace

PicturePixels picture_of(const console::Screen& screen, const console::GraphicsLayout& layout) {
    PicturePixels picture;
    bool scaled_here = !layout.scaled_by_terminal && (layout.width_px != console::kFrameWidth ||
                                                      layout.height_px != console::kFrameHeight);
    picture.width = scaled_here ? layout.width_px : console::kFrameWidth;
    picture.height = scaled_here ? layout.height_px : console::kFrameHeight;
    // The layout's cells are taken only where the terminal does not scale the picture; otherwise
    // the defaults of PicturePixels stay.
    if (!layout.scaled_by_terminal) {
        picture.cell_width = layout.cell_width_px;
        picture.cell_height = layout.cell_height_px;
    }
    console::pictures::ScaledFrame scaled(screen, picture.width, picture.height);
    picture.pixels = scaled.pixels(Rect{0, 0, picture.width, picture.height});
    return picture;
}

std::size_t floor_bytes(const PicturePixels& before, const PicturePixels& after,
                        PictureEncoding encoding, std::vector<PixelBox>* boxes) {
    ChangeCounts counts(before, after);
    FloorSolver solver(after, counts, encoding);
    // The search starts from the whole picture. Equal pictures cost 0 and add no boxes; boxes
    // already in the vector are kept.
    return solver.solve({0, 0, after.width, after.height}, boxes);
}

}  // namespace bench
