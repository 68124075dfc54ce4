// The graphics screen in the kitty graphics protocol: the whole picture once, then for each
// change one picture of the part that changed, laid over it (or the whole again, when that
// comes out shorter or too many lie over it). A picture smaller than the frame is scaled here
// with every stroke kept (picture_scaling.h), as for sixel, and sent at its own size, in
// whole cells: kitty's own scaling drops strokes when it shrinks. Where the layout has kitty
// scale the picture (to enlarge it), it does so to the cells of each placement: a part is
// then cut where the frame's pixels and the terminal's cells meet exactly, so that it scales
// as the whole does.
#pragma once

#include <string>

#include "console/present/glass/glass.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

// `changed`: the frame's pixels that differ from what the glass shows.
void append_kitty(std::string& out, const Screen& screen, Glass& glass,
                  const GraphicsLayout& layout, Rect changed, bool full);

}  // namespace console::pictures
