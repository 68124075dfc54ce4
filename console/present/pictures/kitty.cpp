#include "console/present/pictures/kitty.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/graphics/png.h"
#include "console/present/glass/escapes.h"
#include "console/present/pictures/base64.h"
#include "console/present/pictures/boxes.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/picture_scaling.h"

namespace console::pictures {
namespace {

// Kitty image numbers of ours: the whole picture, and the parts laid over it, each above the
// ones before.
constexpr int kWholeImageId = 6400;
constexpr int kFirstPartId = 6401;
constexpr int kMostParts = 64;             // then the whole is sent again
constexpr std::size_t kKittyChunk = 4096;  // the most payload one escape sequence may carry
// A picture's escape, its PNG's headers and palette in base64; its pixels, of which a row of
// one colour costs next to nothing.
constexpr BoxPrices kKittyPrices{160, 0.02, 0.8};

// Where a part of the picture goes: its cell, and the cells the terminal scales it to (none
// when it is shown at its own size).
struct Placement {
    int column = 0, row = 0;
    int columns = 0, rows = 0;
};

// The pixels kitty is sent: the frame's own, where kitty scales them or the picture is the
// frame's size, otherwise the frame scaled here to the layout's smaller size.
class KittySource {
  public:
    KittySource(const Screen& screen, const GraphicsLayout& layout)
        : frame_(screen.frame), layout_(layout) {
        if (!layout.scaled_by_terminal &&
            (layout.width_px != kFrameWidth || layout.height_px != kFrameHeight)) {
            scaled_.emplace(screen, layout.width_px, layout.height_px);
        }
    }

    Rect whole() const {
        return scaled_ ? Rect{0, 0, scaled_->width(), scaled_->height()}
                       : Rect{0, 0, kFrameWidth, kFrameHeight};
    }

    // The PNG (palette of the colours used) of the pixels `r`.
    std::string png(Rect r) {
        if (!scaled_)
            return encode_frame_png(frame_, r.left, r.top, r.width, r.height, PngPalette::Used);
        auto pixels =
            std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(r.area()));
        scaled_->pixels_into(r, pixels.get(), static_cast<std::size_t>(r.width));
        return encode_png({pixels.get(), static_cast<std::size_t>(r.area())}, r.width, r.height,
                          PngPalette::Used);
    }

    // The pixels of a change of the frame's, grown to what can be placed: shown at their own
    // size, whole cells of the terminal; scaled by kitty, whole blocks of cells that hold whole
    // pixels of the frame.
    std::pair<Rect, Placement> placed_part(Rect changed) const {
        if (!layout_.scaled_by_terminal) {
            Rect part = snapped(scaled_ ? scaled_->covering(changed) : changed,
                                layout_.cell_width_px, layout_.cell_height_px, whole());
            return {part, {part.left / layout_.cell_width_px, part.top / layout_.cell_height_px}};
        }
        int step_x = kFrameWidth / std::gcd(int{layout_.columns}, kFrameWidth);
        int step_y = kFrameHeight / std::gcd(int{layout_.rows}, kFrameHeight);
        Rect part = snapped(changed, step_x, step_y, whole());
        Placement at{
            part.left * layout_.columns / kFrameWidth, part.top * layout_.rows / kFrameHeight,
            part.width * layout_.columns / kFrameWidth, part.height * layout_.rows / kFrameHeight};
        return {part, at};
    }

    Placement whole_placement() const {
        if (!layout_.scaled_by_terminal)
            return {};
        return {0, 0, layout_.columns, layout_.rows};
    }

  private:
    const Frame& frame_;
    const GraphicsLayout& layout_;
    std::optional<ScaledFrame> scaled_;  // only where it is scaled here
};

// A picture in PNG (f=100), put at the cursor without moving it (C=1).
void append_picture(std::string& out, std::string_view png, int id, int z, const Placement& at) {
    escapes::append_move(out, at.row + 1, at.column + 1);
    std::string encoded;
    append_base64(encoded, png);
    std::string keys = "a=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",z=" + std::to_string(z);
    if (at.columns > 0)
        keys += ",c=" + std::to_string(at.columns) + ",r=" + std::to_string(at.rows);
    std::size_t done = 0;
    do {
        std::size_t length = std::min(kKittyChunk, encoded.size() - done);
        bool more = done + length < encoded.size();
        out += escapes::kKittyCommand;
        if (done == 0)
            out += keys + ",";
        out += more ? "m=1;" : "m=0;";
        out.append(encoded, done, length);
        out += escapes::kStringTerminator;
        done += length;
    } while (done < encoded.size());
}

// Everything laid over the whole picture goes with it.
void append_whole(std::string& out, KittySource& source) {
    out += escapes::kKittyDeleteAll;
    append_picture(out, source.png(source.whole()), kWholeImageId, 0, source.whole_placement());
}

}  // namespace

void append_kitty(std::string& out, const Screen& screen, Glass& glass,
                  const GraphicsLayout& layout, Rect changed, bool full) {
    if (!full && changed.empty())
        return;
    KittySource source(screen, layout);
    std::vector<std::pair<Rect, Placement>> parts;
    if (!full) {
        for (Rect box : changed_boxes(screen.frame, glass.frame, changed, kKittyPrices))
            parts.push_back(source.placed_part(changed_box(screen.frame, glass.frame, box)));
    }
    // The whole again where the parts would be nearly all of it (and would cost nearly as
    // much), or too many would lie over it.
    int area = 0;
    for (const auto& part : parts)
        area += part.first.area();
    if (full || 10 * area >= 9 * source.whole().area() ||
        glass.kitty_overlays + parts.size() > kMostParts) {
        append_whole(out, source);
        glass.kitty_overlays = 0;
        return;
    }
    for (const auto& [part, at] : parts) {
        int number = glass.kitty_overlays++;
        append_picture(out, source.png(part), kFirstPartId + number, 1 + number, at);
    }
}

}  // namespace console::pictures
