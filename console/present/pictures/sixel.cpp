#include "console/present/pictures/sixel.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/present/pictures/picture_tiles.h"
#include "console/present/terminal/escapes.h"
#include "console/screen/palette.h"

namespace console::pictures {
namespace {

// Repeats of four or more are written "!count character".
void append_run_length(std::string& out, std::string_view sixels) {
    for (std::size_t i = 0; i < sixels.size();) {
        std::size_t j = i;
        while (j < sixels.size() && sixels[j] == sixels[i])
            ++j;
        std::size_t length = j - i;
        if (length > 3) {
            out += '!';
            out += std::to_string(length);
            out += sixels[i];
        } else {
            out.append(length, sixels[i]);
        }
        i = j;
    }
}

// The 16 colours as sixel colour registers 0..15: "#n;2;r;g;b" in percent.
const std::string& sixel_palette() {
    static const std::string kSixelPalette = [] {
        std::string text;
        auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
        for (int c = 0; c < 16; ++c) {
            text += '#';
            text += std::to_string(c);
            text += ";2;";
            text += percent(kPalette[c].r);
            text += ';';
            text += percent(kPalette[c].g);
            text += ';';
            text += percent(kPalette[c].b);
        }
        return text;
    }();
    return kSixelPalette;
}

void append_sixel(std::string& out, const Frame& frame, Rect r) {
    out += escapes::kSixelStart;
    out += "\"1;1;";
    out += std::to_string(r.width);
    out += ';';
    out += std::to_string(r.height);
    out += sixel_palette();
    for (int band = r.top; band < r.top + r.height; band += 6) {
        int rows = std::min(6, r.top + r.height - band);
        std::array<bool, 16> present{};
        for (int y = band; y < band + rows; ++y)
            for (int x = r.left; x < r.left + r.width; ++x)
                present[frame[y][x] & 0x0F] = true;
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            if (!present[c])
                continue;
            if (!first)
                out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            out += std::to_string(c);
            std::string sixels;
            for (int x = r.left; x < r.left + r.width; ++x) {
                int bits = 0;
                for (int k = 0; k < rows; ++k)
                    if ((frame[band + k][x] & 0x0F) == c)
                        bits |= 1 << k;
                sixels += static_cast<char>('?' + bits);
            }
            sixels.erase(sixels.find_last_not_of('?') + 1);  // nothing to paint at the end
            append_run_length(out, sixels);
        }
        if (band + 6 < r.top + r.height)
            out += '-';  // the next band; none after the last, which would add height
    }
    out += escapes::kStringTerminator;
}

}  // namespace

void append_sixels(std::string& out, const Screen& screen, const Glass& glass,
                   const TerminalAbilities& abilities, bool full) {
    Rect whole{0, 0, kFrameWidth, kFrameHeight};
    if (full || !cell_size_known(abilities)) {
        if (!full && same_pixels(screen.frame, glass.frame, whole))
            return;
        escapes::append_move(out, 1, 1);
        append_sixel(out, screen.frame, whole);
        return;
    }
    append_changed_tiles(out, screen.frame, glass.frame, abilities,
                         [&](Rect tile, int) { append_sixel(out, screen.frame, tile); });
}

}  // namespace console::pictures
