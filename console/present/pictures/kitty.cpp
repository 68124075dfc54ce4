#include "console/present/pictures/kitty.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "console/graphics/png.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/terminal/escapes.h"

namespace console::pictures {
namespace {

// Kitty image numbers of ours: the whole picture, and the parts laid over it, each above the
// ones before.
constexpr int kWholeImageId = 6400;
constexpr int kFirstPartId = 6401;
constexpr int kMostParts = 64;             // then the whole is sent again
constexpr std::size_t kKittyChunk = 4096;  // the most payload one escape sequence may carry

void append_base64(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Where a part of the frame goes: its cell, and the cells the terminal scales it to (none
// when it is shown at its own size).
struct Placement {
    int column = 0, row = 0;
    int columns = 0, rows = 0;
};

// A picture of the frame's pixels `r`, PNG (f=100), put at the cursor without moving it (C=1).
void append_picture(std::string& out, const Frame& frame, Rect r, int id, int z,
                    const Placement& at) {
    escapes::append_move(out, at.row + 1, at.column + 1);
    std::string encoded;
    append_base64(encoded,
                  encode_frame_png(frame, r.left, r.top, r.width, r.height, PngPalette::Used));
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

// The frame's pixels of a change, grown to what can be placed: whole cells of the terminal at
// the picture's own size; scaled, whole blocks of cells that hold whole pixels of the frame.
std::pair<Rect, Placement> placed_part(Rect changed, const GraphicsLayout& layout) {
    const Rect frame{0, 0, kFrameWidth, kFrameHeight};
    if (!layout.scaled_by_terminal) {
        Rect part = snapped(changed, layout.cell_width_px, layout.cell_height_px, frame);
        return {part, {part.left / layout.cell_width_px, part.top / layout.cell_height_px}};
    }
    int step_x = kFrameWidth / std::gcd(int{layout.columns}, kFrameWidth);
    int step_y = kFrameHeight / std::gcd(int{layout.rows}, kFrameHeight);
    Rect part = snapped(changed, step_x, step_y, frame);
    Placement at{part.left * layout.columns / kFrameWidth, part.top * layout.rows / kFrameHeight,
                 part.width * layout.columns / kFrameWidth,
                 part.height * layout.rows / kFrameHeight};
    return {part, at};
}

// Everything laid over the whole picture goes with it.
void append_whole(std::string& out, const Frame& frame, const GraphicsLayout& layout) {
    out += escapes::kKittyDeleteAll;
    Placement at;
    if (layout.scaled_by_terminal) {
        at.columns = layout.columns;
        at.rows = layout.rows;
    }
    append_picture(out, frame, {0, 0, kFrameWidth, kFrameHeight}, kWholeImageId, 0, at);
}

}  // namespace

void append_kitty(std::string& out, const Screen& screen, Glass& glass,
                  const GraphicsLayout& layout, Rect changed, bool full) {
    if (!full && changed.empty())
        return;
    if (full || glass.kitty_overlays >= kMostParts) {
        append_whole(out, screen.frame, layout);
        glass.kitty_overlays = 0;
        return;
    }
    auto [part, at] = placed_part(changed, layout);
    std::string sent;
    int number = glass.kitty_overlays;
    append_picture(sent, screen.frame, part, kFirstPartId + number, 1 + number, at);
    // A part of much of the picture may come out longer than the whole.
    if (4 * part.area() >= kFrameWidth * kFrameHeight) {
        std::string again;
        append_whole(again, screen.frame, layout);
        if (again.size() <= sent.size()) {
            out += again;
            glass.kitty_overlays = 0;
            return;
        }
    }
    out += sent;
    ++glass.kitty_overlays;
}

}  // namespace console::pictures
