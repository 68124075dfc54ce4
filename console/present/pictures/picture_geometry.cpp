/*
 * Finds where two frames differ and copies the pixels of a rectangle between them. The byte scans
 * compare eight bytes as one word and finish the rest singly; changed_box first drops the equal
 * rows at top and bottom, then uses the scans to find the left and right edges. Nothing is kept
 * between calls.
 */
#include "console/present/pictures/picture_geometry.h"

#include <bit>

namespace console::pictures {
namespace {

// Copied rather than read through a cast pointer, since the scans start at any column and the
// bytes need not be aligned.
std::uint64_t word_at(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

// The bytes of a word are in memory order from its lowest: a difference's lowest set bit is in
// the first byte that differs, its highest in the last.
std::size_t first_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        if (std::uint64_t differs = word_at(a + i) ^ word_at(b + i); differs != 0)
            return i + static_cast<std::size_t>(std::countr_zero(differs)) / 8;
    }
    // Fewer than eight bytes are left here, so a word would reach past `count`.
    while (i < count && a[i] == b[i])
        ++i;
    return i;
}

std::size_t past_last_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    std::size_t end = count;
    for (; end >= 8; end -= 8) {
        // With end at 16 and byte 13 the last to differ, the two bytes above it give 16 to 23
        // leading zeros, so the result is 14.
        if (std::uint64_t differs = word_at(a + end - 8) ^ word_at(b + end - 8); differs != 0)
            return end - static_cast<std::size_t>(std::countl_zero(differs)) / 8;
    }
    while (end > 0 && a[end - 1] == b[end - 1])
        --end;
    return end;
}

std::size_t run_end(const std::uint8_t* bytes, std::size_t from, std::size_t count) {
    // The byte is read before any check, so `from` must lie below `count`.
    const std::uint64_t repeated = bytes[from] * 0x0101010101010101ull;
    std::size_t end = from + 1;
    for (; end + 8 <= count; end += 8) {
        if (std::uint64_t differs = word_at(bytes + end) ^ repeated; differs != 0)
            return end + static_cast<std::size_t>(std::countr_zero(differs)) / 8;
    }
    while (end < count && bytes[end] == bytes[from])
        ++end;
    return end;
}

Rect changed_box(const Frame& a, const Frame& b) {
    int top = 0;
    while (top < kFrameHeight && std::memcmp(a[top].data(), b[top].data(), kFrameWidth) == 0)
        ++top;
    if (top == kFrameHeight)
        return {};
    // Needs no lower bound: row `top` is known to differ, so the loop stops there at the latest.
    int bottom = kFrameHeight - 1;
    while (std::memcmp(a[bottom].data(), b[bottom].data(), kFrameWidth) == 0)
        --bottom;
    return changed_box(a, b, {0, top, kFrameWidth, bottom - top + 1});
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
    // Each row only where it could move the edges found so far.
    int left = r.right(), right = r.left;  // right: one past the last
    // Left only shrinks and right only grows. If one row differs in columns 10 to 20 and the next
    // in 5 to 12, left goes from 10 to 5, and right stays 21 because the second scan starts there
    // and returns 0.
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row_a = &a[y][0];
        const std::uint8_t* row_b = &b[y][0];
        left = r.left + static_cast<int>(first_difference(row_a + r.left, row_b + r.left,
                                                          static_cast<std::size_t>(left - r.left)));
        right += static_cast<int>(past_last_difference(
            row_a + right, row_b + right, static_cast<std::size_t>(r.right() - right)));
    }
    return {left, top, right - left, bottom - top + 1};
}

void copy_pixels(Frame& to, const Frame& from, Rect r) {
    for (int y = r.top; y < r.bottom(); ++y)
        std::memcpy(&to[y][r.left], &from[y][r.left], static_cast<std::size_t>(r.width));
}

}  // namespace console::pictures
