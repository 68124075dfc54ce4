/*
 * Wraps a picture as one escape in the output: the PNG is encoded first, because its size has to
 * be written ahead of the data.
 */
#include "console/present/pictures/inline_image.h"

#include "console/graphics/png.h"
#include "console/present/glass/escapes.h"
#include "console/present/pictures/base64.h"

namespace console::pictures {

void append_inline_image(std::string& out, std::span<const std::uint8_t> pixels, int width,
                         int height) {
    const std::string png = encode_png(pixels, width, height, PngPalette::Used);
    out += escapes::kInlineImageStart;
    // Counts the PNG's bytes, not the longer base64 text.
    out += std::to_string(png.size());
    out += ':';
    append_base64(out, png);
    out += escapes::kInlineImageEnd;
}

}  // namespace console::pictures
