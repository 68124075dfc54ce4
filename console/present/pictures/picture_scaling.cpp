#include "console/present/pictures/picture_scaling.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace console::pictures {
namespace {

// The frame's pixels [first, last] that scaled pixel i of `scaled` stands for.
void divide(int frame_size, int scaled, std::vector<std::int16_t>& first,
            std::vector<std::int16_t>& last) {
    first.resize(static_cast<std::size_t>(scaled));
    last.resize(static_cast<std::size_t>(scaled));
    for (int i = 0; i < scaled; ++i) {
        int from = i * frame_size / scaled;
        int to = std::max(from, (i + 1) * frame_size / scaled - 1);
        first[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(from);
        last[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(to);
    }
}

}  // namespace

ScaledFrame::ScaledFrame(const Frame& frame, int width, int height)
    : frame_(frame), width_(width), height_(height), backgrounds_(frame) {
    divide(kFrameWidth, width, first_x_, last_x_);
    divide(kFrameHeight, height, first_y_, last_y_);
}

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
            if (colour != backgrounds_.of(fx / kCellWidth, fy / kCellHeight)) {
                ++ink[static_cast<std::size_t>(colour)];
                any = true;
            }
        }
    }
    if (!any)
        return frame_[y0][x0] & 0x0F;
    return static_cast<std::uint8_t>(std::max_element(ink.begin(), ink.end()) - ink.begin());
}

std::vector<std::uint8_t> ScaledFrame::pixels(Rect r) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(r.area()));
    const bool enlarged = width_ >= kFrameWidth && height_ >= kFrameHeight;
    for (int y = r.top; y < r.bottom(); ++y) {
        std::uint8_t* row =
            &out[static_cast<std::size_t>(y - r.top) * static_cast<std::size_t>(r.width)];
        if (same_size()) {
            const std::uint8_t* from = &frame_[y][r.left];
            for (int x = 0; x < r.width; ++x)
                row[x] = from[x] & 0x0F;
        } else if (enlarged) {
            // Each pixel is the one frame pixel under it; rows under one frame row alike.
            if (y > r.top && first_y_[static_cast<std::size_t>(y)] ==
                                 first_y_[static_cast<std::size_t>(y - 1)]) {
                std::memcpy(row, row - r.width, static_cast<std::size_t>(r.width));
                continue;
            }
            const auto& from = frame_[first_y_[static_cast<std::size_t>(y)]];
            for (int x = 0; x < r.width; ++x)
                row[x] = from[first_x_[static_cast<std::size_t>(r.left + x)]] & 0x0F;
        } else {
            for (int x = 0; x < r.width; ++x)
                row[x] = at(r.left + x, y);
        }
    }
    return out;
}

Rect ScaledFrame::covering(Rect r) const {
    if (same_size())
        return r;
    Rect cells = snapped(r, kCellWidth, kCellHeight, {0, 0, kFrameWidth, kFrameHeight});
    auto first_standing_for = [](const std::vector<std::int16_t>& last, int pixel) {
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
