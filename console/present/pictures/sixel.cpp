#include "console/present/pictures/sixel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/present/glass/escapes.h"
#include "console/screen/palette.h"

namespace console::pictures {
namespace {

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

}  // namespace console::pictures
