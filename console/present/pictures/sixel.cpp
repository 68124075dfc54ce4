#include "console/present/pictures/sixel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "console/present/glass/escapes.h"
#include "console/present/pictures/boxes.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/picture_scaling.h"
#include "console/screen/palette.h"

namespace console::pictures {
namespace {

// A picture's escape, size and two colours; each row of eight pixels of the frame in it, of one
// colour (a run of one character) or of more (a character per column and colour).
constexpr double kSixelPicture = 60;
constexpr double kSixelPlainRow = 0.1;
constexpr double kSixelBusyRow = 2.7;

// One past the run of bytes like bytes[from] that starts there, among the first `count`;
// eight at a time along a long one.
std::size_t run_end(const std::uint8_t* bytes, std::size_t from, std::size_t count) {
    const std::uint64_t repeated = bytes[from] * 0x0101010101010101ull;
    std::size_t end = from + 1;
    for (std::uint64_t word = 0; end + 8 <= count; end += 8) {
        std::memcpy(&word, bytes + end, sizeof word);
        if (word != repeated)
            break;
    }
    while (end < count && bytes[end] == bytes[from])
        ++end;
    return end;
}

// Sixel characters '?' + bits[0 .. count), repeats of four or more written "!count character".
void append_run_length(std::string& out, const std::uint8_t* bits, std::size_t count) {
    for (std::size_t i = 0; i < count;) {
        std::size_t j = run_end(bits, i, count);
        std::size_t length = j - i;
        char sixel = static_cast<char>('?' + bits[i]);
        if (length > 3) {
            out += '!';
            out += std::to_string(length);
            out += sixel;
        } else {
            out.append(length, sixel);
        }
        i = j;
    }
}

// Colour register n is PC colour n: "#n;2;r;g;b" in percent.
void append_register(std::string& out, int colour) {
    auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
    out += '#';
    out += std::to_string(colour);
    out += ";2;";
    out += percent(kPalette[colour].r);
    out += ';';
    out += percent(kPalette[colour].g);
    out += ';';
    out += percent(kPalette[colour].b);
}

}  // namespace

namespace {

// The bands of six pixel rows of a picture, each as the sixel lines of the colours it has.
class SixelBands {
  public:
    SixelBands(std::span<const std::uint8_t> pixels, int width)
        : pixels_(pixels), width_(static_cast<std::size_t>(width)), sixels_(16 * width_, 0) {}

    // The band of `rows` rows from `top`: for each colour it has, in the order of their numbers,
    // "#n" and the line of its sixels (its empty end left off), "$" between them.
    void append(std::string& out, int top, int rows) {
        if (int colour = uniform_colour(top, rows); colour >= 0) {
            used_ |= 1u << colour;
            out += '#';
            out += std::to_string(colour);
            std::uint8_t* line = line_of(colour);
            std::fill_n(line, width_, static_cast<std::uint8_t>((1 << rows) - 1));
            append_run_length(out, line, width_);
            std::fill_n(line, width_, 0);
            return;
        }
        unsigned present = 0;
        for (int k = 0; k < rows; ++k) {
            const std::uint8_t* row = row_at(top + k);
            auto bit = static_cast<std::uint8_t>(1 << k);
            // Run by run: a row is mostly long runs of one colour (and the black it is
            // padded with).
            for (std::size_t x = 0; x < width_;) {
                const std::uint8_t colour = row[x];
                std::size_t end = run_end(row, x, width_);
                std::uint8_t* line = line_of(colour);
                for (; x < end; ++x)
                    line[x] = static_cast<std::uint8_t>(line[x] | bit);
                present |= 1u << colour;
            }
        }
        used_ |= present;
        bool first = true;
        for (int colour = 0; colour < 16; ++colour) {
            if ((present & (1u << colour)) == 0)
                continue;
            if (!first)
                out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            out += std::to_string(colour);
            std::uint8_t* line = line_of(colour);
            std::size_t end = width_;
            while (end > 0 && line[end - 1] == 0)
                --end;  // nothing to paint at the end
            append_run_length(out, line, end);
            std::fill_n(line, width_, 0);
        }
    }

    // The colours of the bands so far, a bit each.
    unsigned used() const { return used_; }

  private:
    const std::uint8_t* row_at(int y) const {
        return &pixels_[static_cast<std::size_t>(y) * width_];
    }

    std::uint8_t* line_of(int colour) {
        return &sixels_[static_cast<std::size_t>(colour) * width_];
    }

    bool uniform(const std::uint8_t* row) const {
        return width_ <= 1 || std::memcmp(row, row + 1, width_ - 1) == 0;
    }

    // The band's one colour, -1 where it has more.
    int uniform_colour(int top, int rows) const {
        const std::uint8_t* first = row_at(top);
        int colour = first[0];
        if (!uniform(first))
            return -1;
        for (int k = 1; k < rows; ++k)
            if (std::memcmp(row_at(top + k), first, width_) != 0)
                return -1;
        return colour;
    }

    std::span<const std::uint8_t> pixels_;
    std::size_t width_;
    std::vector<std::uint8_t> sixels_;  // the line of each colour: the six bits of each column
    unsigned used_ = 0;
};

}  // namespace

void append_sixel(std::string& out, std::span<const std::uint8_t> pixels, int width, int height) {
    out += escapes::kSixelStart;
    out += "\"1;1;";
    out += std::to_string(width);
    out += ';';
    out += std::to_string(height);
    // The bands first: the colours they use are defined before them.
    SixelBands bands(pixels, width);
    std::string body;
    for (int band = 0; band < height; band += 6) {
        bands.append(body, band, std::min(6, height - band));
        if (band + 6 < height)
            body += '-';  // the next band; none after the last, which would add height
    }
    for (int c = 0; c < 16; ++c)
        if ((bands.used() & (1u << c)) != 0)
            append_register(out, c);
    out += body;
    out += escapes::kStringTerminator;
}

namespace {

// The pixels of `r`, which may reach past the picture's right and bottom edges into the black
// it is padded with.
std::vector<std::uint8_t> padded_pixels(ScaledFrame& picture, Rect r) {
    Rect inside{r.left, r.top, std::min(r.right(), picture.width()) - r.left,
                std::min(r.bottom(), picture.height()) - r.top};
    if (inside.width == r.width && inside.height == r.height)
        return picture.pixels(r);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(r.area()), 0);
    if (inside.empty())
        return out;
    std::vector<std::uint8_t> shown = picture.pixels(inside);
    for (int y = 0; y < inside.height; ++y) {
        std::copy_n(shown.begin() + static_cast<std::ptrdiff_t>(y) * inside.width, inside.width,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * r.width);
    }
    return out;
}

// The part `r` of the scaled picture, put at its cell. Every pixel of it is painted: not every
// terminal keeps what is under a pixel a picture leaves unpainted (xterm.js paints it).
void append_part(std::string& out, ScaledFrame& picture, const GraphicsLayout& layout, Rect r) {
    escapes::append_move(out, r.top / layout.cell_height_px + 1, r.left / layout.cell_width_px + 1);
    append_sixel(out, padded_pixels(picture, r), r.width, r.height);
}

}  // namespace

void append_sixels(std::string& out, const Screen& screen, const Glass& glass,
                   const GraphicsLayout& layout, Rect changed, bool full) {
    ScaledFrame picture(screen, layout.width_px, layout.height_px);
    // Where the cells are known, the picture is padded out to the whole cells it takes, in
    // the black the screen was cleared to: a terminal may fill what a picture leaves of its
    // last cells with its own background (mlterm does, white in its default theme).
    const Rect whole = layout.cells_known ? Rect{0, 0, layout.columns * layout.cell_width_px,
                                                 layout.rows * layout.cell_height_px}
                                          : Rect{0, 0, layout.width_px, layout.height_px};
    if (full) {
        append_part(out, picture, layout, whole);
        return;
    }
    if (changed.empty())
        return;
    if (!layout.cells_known) {
        append_part(out, picture, layout, whole);  // cells of unknown size: no part can be placed
        return;
    }
    // Scaled, a pixel stands for a little more than its block of the frame: the box that its
    // cells' pixels cost is the frame's box in the picture's scale.
    const double scale = static_cast<double>(layout.width_px) / kFrameWidth;
    const BoxPrices prices{kSixelPicture, kSixelPlainRow, kSixelBusyRow * scale};
    std::string sent;
    int area = 0;
    for (Rect box : changed_boxes(screen.frame, glass.frame, changed, prices)) {
        // The box's cells are the measure the boxes are chosen by; what is sent is what of
        // them changed.
        Rect tight = changed_box(screen.frame, glass.frame, box);
        Rect part =
            snapped(picture.covering(tight), layout.cell_width_px, layout.cell_height_px, whole);
        append_part(sent, picture, layout, part);
        area += part.area();
    }
    // Parts of nearly all of the picture may come out longer than the whole.
    if (10 * area >= 9 * whole.area()) {
        std::string again;
        append_part(again, picture, layout, whole);
        if (again.size() <= sent.size())
            sent = std::move(again);
    }
    out += sent;
}

}  // namespace console::pictures
