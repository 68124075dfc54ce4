#include "console/present/pictures/placed_pictures.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "console/present/glass/escapes.h"
#include "console/present/pictures/picture_scaling.h"

namespace console::pictures {
namespace {

// The pixels of `r`, which may reach past the picture's right and bottom edges into the black
// it is padded with. Each is written once: nothing clears the memory first.
std::unique_ptr<std::uint8_t[]> padded_pixels(ScaledFrame& picture, Rect r) {
    auto out = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(r.area()));
    const auto width = static_cast<std::size_t>(r.width);
    Rect inside{r.left, r.top, std::min(r.right(), picture.width()) - r.left,
                std::min(r.bottom(), picture.height()) - r.top};
    int rows_inside = 0;
    if (!inside.empty()) {
        picture.pixels_into(inside, out.get(), width);
        rows_inside = inside.height;
        if (inside.width < r.width) {
            for (int y = 0; y < inside.height; ++y)
                std::memset(out.get() + y * width + static_cast<std::size_t>(inside.width), 0,
                            width - static_cast<std::size_t>(inside.width));
        }
    }
    std::memset(out.get() + static_cast<std::size_t>(rows_inside) * width, 0,
                static_cast<std::size_t>(r.height - rows_inside) * width);
    return out;
}

// The part `r` of the scaled picture, put at its cell. Every pixel of it is painted: not every
// terminal keeps what is under a pixel a picture leaves unpainted (xterm.js paints it).
void append_part(std::string& out, ScaledFrame& picture, const GraphicsLayout& layout, Rect r,
                 const PlacedProtocol& protocol) {
    escapes::append_move(out, r.top / layout.cell_height_px + 1, r.left / layout.cell_width_px + 1);
    protocol.append(out, {padded_pixels(picture, r).get(), static_cast<std::size_t>(r.area())},
                    r.width, r.height);
}

}  // namespace

void append_placed_pictures(std::string& out, const Screen& screen, const Glass& glass,
                            const GraphicsLayout& layout, Rect changed, bool full,
                            const PlacedProtocol& protocol) {
    ScaledFrame picture(screen, layout.width_px, layout.height_px);
    const Rect whole = layout.cells_known ? Rect{0, 0, layout.columns * layout.cell_width_px,
                                                 layout.rows * layout.cell_height_px}
                                          : Rect{0, 0, layout.width_px, layout.height_px};
    if (full) {
        append_part(out, picture, layout, whole, protocol);
        return;
    }
    if (changed.empty())
        return;
    if (!layout.cells_known) {
        // Cells of unknown size: no part can be placed.
        append_part(out, picture, layout, whole, protocol);
        return;
    }
    // Scaled, a pixel stands for a little more than its block of the frame: the box that its
    // cells' pixels cost is the frame's box in the picture's scale.
    const double scale = static_cast<double>(layout.width_px) / kFrameWidth;
    BoxPrices prices = protocol.prices;
    prices.busy_row *= scale;
    std::string sent;
    int area = 0;
    for (Rect box : changed_boxes(screen.frame, glass.frame, changed, prices)) {
        // The box's cells are the measure the boxes are chosen by; what is sent is what of
        // them changed.
        Rect tight = changed_box(screen.frame, glass.frame, box);
        Rect part =
            snapped(picture.covering(tight), layout.cell_width_px, layout.cell_height_px, whole);
        append_part(sent, picture, layout, part, protocol);
        area += part.area();
    }
    // Parts of nearly all of the picture may come out longer than the whole.
    if (10 * area >= 9 * whole.area()) {
        std::string again;
        append_part(again, picture, layout, whole, protocol);
        if (again.size() <= sent.size())
            sent = std::move(again);
    }
    out += sent;
}

}  // namespace console::pictures
