#include "console/present/pictures/picture_geometry.h"

namespace console::pictures {

Rect changed_box(const Frame& a, const Frame& b) {
    int top = 0;
    while (top < kFrameHeight && std::memcmp(a[top].data(), b[top].data(), kFrameWidth) == 0)
        ++top;
    if (top == kFrameHeight)
        return {};
    int bottom = kFrameHeight - 1;
    while (std::memcmp(a[bottom].data(), b[bottom].data(), kFrameWidth) == 0)
        --bottom;
    int left = kFrameWidth, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto& row_a = a[y];
        const auto& row_b = b[y];
        int x = 0;
        while (x < left && row_a[x] == row_b[x])
            ++x;
        left = std::min(left, x);
        x = kFrameWidth - 1;
        while (x > right && row_a[x] == row_b[x])
            --x;
        right = std::max(right, x);
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

void copy_pixels(Frame& to, const Frame& from, Rect r) {
    for (int y = r.top; y < r.bottom(); ++y)
        std::memcpy(&to[y][r.left], &from[y][r.left], static_cast<std::size_t>(r.width));
}

}  // namespace console::pictures
