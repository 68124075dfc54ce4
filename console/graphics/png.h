// The graphics screen as a PNG picture, for snapshots and for terminals that show pictures.
#pragma once

#include <string>

#include "console/screen/screen.h"

namespace console {

// Writes the frame in the palette's colours; false when the file cannot be written.
bool write_frame_png(const std::string& path, const Frame& frame);

// The PNG bytes of a rectangle of the frame (which must lie within it); empty on failure.
std::string encode_frame_png(const Frame& frame, int left, int top, int width, int height);

}  // namespace console
