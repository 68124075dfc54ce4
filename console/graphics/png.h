// The graphics screen as a PNG picture, for snapshots and for terminals that show pictures.
// Encoded here (console/graphics/deflate.h), so that no program loads a picture library.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/screen/screen.h"

namespace console {

// Which palette a picture carries: all 16 colours in the order of their numbers, so that an
// index is a colour number (snapshots, which tests read back as colour numbers), or only the
// colours the picture uses, each pixel then taking as few bits as they need (1, 2 or 4).
enum class PngPalette { Numbered, Used };

// Writes the frame in the palette's colours; false when the file cannot be written.
bool write_frame_png(const std::string& path, const Frame& frame);

// The PNG bytes of a rectangle of the frame (which must lie within it); empty when it does not.
std::string encode_frame_png(const Frame& frame, int left, int top, int width, int height,
                             PngPalette palette = PngPalette::Numbered);
// The PNG bytes of a picture of `width` x `height` colour numbers, row by row; empty when
// `pixels` is not that many.
std::string encode_png(std::span<const std::uint8_t> pixels, int width, int height,
                       PngPalette palette = PngPalette::Numbered);

}  // namespace console
