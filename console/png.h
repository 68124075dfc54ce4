// The graphics screen as a PNG picture, for snapshots.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

// Writes the frame in the palette's colours; false when the file cannot be written.
bool write_frame_png(const std::string& path, const Frame& frame);

}  // namespace console
