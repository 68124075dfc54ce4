// Inline images, as iTerm2 has them (and WezTerm, and tutor-web's page): a PNG file in an OSC
// string, shown at its own size from the cursor's cell, in the PNG's exact colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/present/pictures/placed_pictures.h"

namespace console::pictures {

// A picture of `width` x `height` pixels (colour numbers, row by row), drawn from the cursor's
// cell: a PNG of the colours it uses.
void append_inline_image(std::string& out, std::span<const std::uint8_t> pixels, int width,
                         int height);

// A picture's escape and its PNG's headers and palette, in base64; its pixels, of which a row
// of one colour costs next to nothing.
inline constexpr PlacedProtocol kInlineImage{append_inline_image, {150, 0.02, 0.8}};

}  // namespace console::pictures
