// Rectangles of the frame, and how they are compared, for the pictures sent to a terminal.
#pragma once

#include <cstring>

#include "console/present/terminal/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

// Pixels of the frame: its top-left corner and its size.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

inline int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

inline bool same_pixels(const Frame& a, const Frame& b, Rect r) {
    for (int y = r.top; y < r.top + r.height; ++y) {
        if (std::memcmp(&a[y][r.left], &b[y][r.left], static_cast<std::size_t>(r.width)) != 0) {
            return false;
        }
    }
    return true;
}

inline bool cell_size_known(const TerminalAbilities& abilities) {
    return abilities.cell_width_px > 0 && abilities.cell_height_px > 0;
}

}  // namespace console::pictures
