// The floor of a change of a picture on the terminal: the fewest bytes that show it, as the
// benchmarks count it. The pixels that changed are cut into tight boxes (at the rows and
// columns where nothing changed, every way of cutting them tried), and each box is sent as a
// picture of its own at its place, encoded as our encoders encode it: a PNG in a kitty
// escape, an inline image, or a sixel picture. The cutting whose boxes cost the fewest bytes is the
// floor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/present/glass/glass.h"
#include "console/screen/screen.h"

namespace bench {

// A picture as the terminal is sent it: colour numbers, row by row.
struct PicturePixels {
    int width = 0, height = 0;
    int cell_width = 8, cell_height = 16;  // the terminal's cells, where a picture is put
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The picture of the screen's frame in `layout`: the frame itself, or scaled as the presenter
// scales it where the layout's picture is of another size and not scaled by the terminal.
PicturePixels picture_of(const console::Screen& screen, const console::GraphicsLayout& layout);

enum class PictureEncoding { KittyPng, InlinePng, Sixel };

struct PixelBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// The floor of the change from `before` to `after` (pictures of one size), in bytes, and its
// boxes in `boxes` when given.
std::size_t floor_bytes(const PicturePixels& before, const PicturePixels& after,
                        PictureEncoding encoding, std::vector<PixelBox>* boxes = nullptr);

}  // namespace bench
