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

Rect changed_box(const Frame& a, const Frame& b, Rect r) {
    auto row_differs = [&](int y) {
        return std::memcmp(&a[y][r.left], &b[y][r.left], static_cast<std::size_t>(r.width)) != 0;
    };
    int top = r.top, bottom = r.bottom() - 1;
    while (top <= bottom && !row_differs(top))
        ++top;
    if (top > bottom)
        return {};
    while (!row_differs(bottom))
        --bottom;
    int left = r.right(), right = r.left - 1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = r.left; x < left; ++x)
            if (a[y][x] != b[y][x]) {
                left = x;
                break;
            }
        for (int x = r.right() - 1; x > right; --x)
            if (a[y][x] != b[y][x]) {
                right = x;
                break;
            }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

void copy_pixels(Frame& to, const Frame& from, Rect r) {
    for (int y = r.top; y < r.bottom(); ++y)
        std::memcpy(&to[y][r.left], &from[y][r.left], static_cast<std::size_t>(r.width));
}

}  // namespace console::pictures
