// What changed on the graphics screen, cut into boxes that are each sent as a picture of its
// own. A box is whole cells of the frame (8 x 16 pixels), which any picture protocol can map
// to the cells of the terminal it places pictures at. The changed cells are cut at the rows
// and columns of cells where nothing changed, every cutting tried, and each box is priced by
// what sending it costs in bytes: a picture's own bytes (its escape, headers and colours)
// and its pixels, estimated from how many of its cells' pixel rows hold more than one colour.
// So a change of two places far apart goes as two pictures, and one whose parts lie close
// over black as one.
#pragma once

#include <vector>

#include "console/present/pictures/picture_geometry.h"
#include "console/screen/screen.h"

namespace console::pictures {

// What a protocol's pictures cost, in bytes: one picture whatever it shows, and each row of
// eight pixels of the frame in it, of one colour or of more.
struct BoxPrices {
    double picture = 0;
    double plain_row = 0;
    double busy_row = 0;
};

// The boxes (in pixels of the frame, on whole cells) that together hold every pixel where
// `now` differs from `shown` within `changed`, chosen for the fewest bytes. Empty when
// `changed` is.
std::vector<Rect> changed_boxes(const Frame& now, const Frame& shown, Rect changed,
                                const BoxPrices& prices);

}  // namespace console::pictures
