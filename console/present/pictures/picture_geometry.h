// Rectangles of the frame, and how they are compared, for the pictures sent to a terminal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/present/glass/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

// Pixels of the frame: its top-left corner and its size.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int right() const { return left + width; }  // one past the last column
    int bottom() const { return top + height; }
    int area() const { return empty() ? 0 : width * height; }
};

inline int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

// The rectangle grown outwards to multiples of `step_x` and `step_y` and cut to `limit`.
inline Rect snapped(Rect r, int step_x, int step_y, Rect limit) {
    int left = r.left / step_x * step_x, top = r.top / step_y * step_y;
    int right = ceil_div(r.right(), step_x) * step_x,
        bottom = ceil_div(r.bottom(), step_y) * step_y;
    left = std::max(left, limit.left);
    top = std::max(top, limit.top);
    right = std::min(right, limit.right());
    bottom = std::min(bottom, limit.bottom());
    return {left, top, right - left, bottom - top};
}

// Byte scans eight at a time: the first index below `count` where `a` and `b` differ (`count`
// where none does), and one past the last (0 where none does).
std::size_t first_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);
std::size_t past_last_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count);
// One past the run of bytes like bytes[from] that starts there, among the first `count`.
std::size_t run_end(const std::uint8_t* bytes, std::size_t from, std::size_t count);

inline bool same_pixels(const Frame& a, const Frame& b, Rect r) {
    for (int y = r.top; y < r.top + r.height; ++y) {
        if (std::memcmp(&a[y][r.left], &b[y][r.left], static_cast<std::size_t>(r.width)) != 0) {
            return false;
        }
    }
    return true;
}

// The smallest rectangle that holds every pixel where the frames differ; empty when none do.
Rect changed_box(const Frame& a, const Frame& b);
// The same within `r`: the smallest rectangle in it that holds every pixel of it where the
// frames differ.
Rect changed_box(const Frame& a, const Frame& b, Rect r);

// Copies the pixels of `r` from one frame to the other.
void copy_pixels(Frame& to, const Frame& from, Rect r);

// The widest picture sent, four times the frame's width: as large as a screen of many pixels
// shows it. Cells larger than a window can show 80 of are no reason to send a larger one.
inline constexpr int kLargestPictureWidth = 4 * kFrameWidth;

inline bool cell_size_known(const TerminalAbilities& abilities) {
    return abilities.cell_width_px > 0 && abilities.cell_height_px > 0;
}

}  // namespace console::pictures
