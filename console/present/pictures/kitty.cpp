#include "console/present/pictures/kitty.h"

#include <algorithm>
#include <string_view>

#include "console/graphics/png.h"
#include "console/present/pictures/picture_tiles.h"
#include "console/present/terminal/escapes.h"

namespace console::pictures {
namespace {

// Kitty image numbers of ours: the whole picture, and the tiles above it.
constexpr int kWholeImageId = 6400;
constexpr int kFirstTileId = 6401;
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

// Pictures are PNG (f=100), put at the cursor without moving it (C=1).
void append_kitty_delete(std::string& out, int id) {
    out += escapes::kKittyCommand;
    out += "a=d,d=I,i=" + std::to_string(id) + ",q=2";
    out += escapes::kStringTerminator;
}

void append_kitty_picture(std::string& out, const Frame& frame, Rect r, int id, int z,
                          std::string_view scaling) {
    std::string encoded;
    append_base64(encoded, encode_frame_png(frame, r.left, r.top, r.width, r.height));
    std::string keys = "a=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",z=" + std::to_string(z);
    keys += scaling;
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

}  // namespace

void append_kitty(std::string& out, const Screen& screen, const Glass& glass,
                  const TerminalAbilities& abilities, bool full) {
    Rect whole{0, 0, kFrameWidth, kFrameHeight};
    if (!cell_size_known(abilities)) {
        // Pixels cannot be matched to cells: the whole picture, scaled to 80 x 30 cells.
        if (!full && same_pixels(screen.frame, glass.frame, whole))
            return;
        if (full)
            out += escapes::kKittyDeleteAll;
        else
            append_kitty_delete(out, kWholeImageId);
        escapes::append_move(out, 1, 1);
        append_kitty_picture(out, screen.frame, whole, kWholeImageId, 0, ",c=80,r=30");
        return;
    }
    if (full) {
        out += escapes::kKittyDeleteAll;
        escapes::append_move(out, 1, 1);
        append_kitty_picture(out, screen.frame, whole, kWholeImageId, 0, "");
        return;
    }
    append_changed_tiles(out, screen.frame, glass.frame, abilities, [&](Rect tile, int number) {
        int id = kFirstTileId + number;
        append_kitty_delete(out, id);
        append_kitty_picture(out, screen.frame, tile, id, 1, "");
    });
}

}  // namespace console::pictures
