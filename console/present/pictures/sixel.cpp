#include "console/present/pictures/sixel.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/picture_scaling.h"
#include "console/present/terminal/escapes.h"
#include "console/screen/palette.h"

namespace console::pictures {
namespace {

// Repeats of four or more are written "!count character".
void append_run_length(std::string& out, std::string_view sixels) {
    for (std::size_t i = 0; i < sixels.size();) {
        std::size_t j = i;
        while (j < sixels.size() && sixels[j] == sixels[i])
            ++j;
        std::size_t length = j - i;
        if (length > 3) {
            out += '!';
            out += std::to_string(length);
            out += sixels[i];
        } else {
            out.append(length, sixels[i]);
        }
        i = j;
    }
}

// Colour register n is PC colour n: "#n;2;r;g;b" in percent.
void append_register(std::string& out, int colour) {
    auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
    out += '#';
    out += std::to_string(colour);
    out += ";2;";
    out += percent(kPalette[colour].r);
    out += ';';
    out += percent(kPalette[colour].g);
    out += ';';
    out += percent(kPalette[colour].b);
}

}  // namespace

void append_sixel(std::string& out, std::span<const std::uint8_t> pixels, int width, int height) {
    out += escapes::kSixelStart;
    out += "\"1;1;";
    out += std::to_string(width);
    out += ';';
    out += std::to_string(height);
    std::array<bool, 16> used{};
    for (std::uint8_t colour : pixels)
        used[colour] = true;
    for (int c = 0; c < 16; ++c)
        if (used[c])
            append_register(out, c);
    auto at = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    };
    std::string sixels;
    for (int band = 0; band < height; band += 6) {
        int rows = std::min(6, height - band);
        std::array<bool, 16> present{};
        for (int y = band; y < band + rows; ++y)
            for (int x = 0; x < width; ++x)
                present[at(x, y)] = true;
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            if (!present[c])
                continue;
            if (!first)
                out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            out += std::to_string(c);
            sixels.clear();
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int k = 0; k < rows; ++k)
                    if (at(x, band + k) == c)
                        bits |= 1 << k;
                sixels += static_cast<char>('?' + bits);
            }
            sixels.erase(sixels.find_last_not_of('?') + 1);  // nothing to paint at the end
            append_run_length(out, sixels);
        }
        if (band + 6 < height)
            out += '-';  // the next band; none after the last, which would add height
    }
    out += escapes::kStringTerminator;
}

namespace {

// The pixels of `r`, which may reach past the picture's right and bottom edges into the black
// it is padded with.
std::vector<std::uint8_t> padded_pixels(ScaledFrame& picture, Rect r) {
    Rect inside{r.left, r.top, std::min(r.right(), picture.width()) - r.left,
                std::min(r.bottom(), picture.height()) - r.top};
    if (inside.width == r.width && inside.height == r.height)
        return picture.pixels(r);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(r.area()), 0);
    if (inside.empty())
        return out;
    std::vector<std::uint8_t> shown = picture.pixels(inside);
    for (int y = 0; y < inside.height; ++y) {
        std::copy_n(shown.begin() + static_cast<std::ptrdiff_t>(y) * inside.width, inside.width,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * r.width);
    }
    return out;
}

// The part `r` of the scaled picture, put at its cell.
void append_part(std::string& out, ScaledFrame& picture, const GraphicsLayout& layout, Rect r) {
    escapes::append_move(out, r.top / layout.cell_height_px + 1, r.left / layout.cell_width_px + 1);
    append_sixel(out, padded_pixels(picture, r), r.width, r.height);
}

}  // namespace

void append_sixels(std::string& out, const Screen& screen, const GraphicsLayout& layout,
                   Rect changed, bool full) {
    ScaledFrame picture(screen.frame, layout.width_px, layout.height_px);
    // Where the cells are known, the picture is padded out to the whole cells it takes, in
    // the black the screen was cleared to: a terminal may fill what a picture leaves of its
    // last cells with its own background (mlterm does, white in its default theme).
    const Rect whole = layout.cells_known ? Rect{0, 0, layout.columns * layout.cell_width_px,
                                                 layout.rows * layout.cell_height_px}
                                          : Rect{0, 0, layout.width_px, layout.height_px};
    if (full) {
        append_part(out, picture, layout, whole);
        return;
    }
    if (changed.empty())
        return;
    if (!layout.cells_known) {
        append_part(out, picture, layout, whole);  // cells of unknown size: no part can be placed
        return;
    }
    Rect part =
        snapped(picture.covering(changed), layout.cell_width_px, layout.cell_height_px, whole);
    std::string sent;
    append_part(sent, picture, layout, part);
    // A part of much of the picture may come out longer than the whole.
    if (4 * part.area() >= whole.area()) {
        std::string again;
        append_part(again, picture, layout, whole);
        if (again.size() <= sent.size())
            sent = std::move(again);
    }
    out += sent;
}

}  // namespace console::pictures
