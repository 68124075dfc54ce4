#include "console/present/pictures/sixel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/present/glass/escapes.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/screen/palette.h"

namespace console::pictures {
namespace {

// A sixel character `length` times at `to`: "!length character" from four on, which is
// never longer than the run. Where it ends.
char* write_repeated(char* to, char sixel, std::size_t length) {
    if (length > 3) {
        *to = '!';
        to = std::to_chars(to + 1, to + std::min<std::size_t>(length, 21), length).ptr;
        *to++ = sixel;
        return to;
    }
    for (std::size_t i = 0; i < length; ++i)
        *to++ = sixel;
    return to;
}

// The same, appended to `out`.
void append_repeated(std::string& out, char sixel, std::size_t length) {
    if (length <= 3) {
        out.append(length, sixel);
        return;
    }
    char repeat[24];
    out.append(repeat, write_repeated(repeat, sixel, length));
}

// Sixel characters '?' + bits[0 .. count): written in place, as they never come out longer
// than the columns they stand for.
void append_run_length(std::string& out, const std::uint8_t* bits, std::size_t count) {
    const std::size_t start = out.size();
    out.resize(start + count);
    char* to = out.data() + start;
    for (std::size_t i = 0; i < count;) {
        // A run of one, as most are where a band is busy, without looking further.
        std::size_t j = i + 1 == count || bits[i + 1] != bits[i] ? i + 1 : run_end(bits, i, count);
        to = write_repeated(to, static_cast<char>('?' + bits[i]), j - i);
        i = j;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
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

// The bands of six pixel rows of a picture, each as sixel lines in the colours it has.
//
// A band is painted in passes from its left edge ("$" goes back to it), each pass's sixels
// painting over the ones before. The first pass paints the whole band in one colour, that of
// the colour whose own pixels would have cost most, and the others then paint their pixels over
// it; where the band ends in columns of another colour alike down its six rows (the black a
// picture is padded with, to the right of a screen of another colour), the first pass changes
// to that colour for them ("#n") rather than leave them to a pass of their own. Runs of columns
// alike down the band are found eight at a time and set at once.
class SixelBands {
  public:
    SixelBands(std::span<const std::uint8_t> pixels, int width)
        : pixels_(pixels), width_(static_cast<std::size_t>(width)), sixels_(16 * width_, 0) {}

    // The band of `rows` rows from `top`.
    void append(std::string& out, int top, int rows) {
        const unsigned present = fill_lines(top, rows);
        used_ |= present;
        const std::size_t lines = encode_passes(present);
        // The trailing colour's pass without the band's end, where the first pass paints it.
        std::string before_end;
        const int trailing = trailing_colour_;
        if (trailing >= 0)
            encode_before_end(trailing, before_end);
        const FirstPass first = first_pass(present, lines, before_end);
        const auto whole = static_cast<char>('?' + (1 << rows) - 1);
        select(out, first.colour);
        append_repeated(out, whole, first.own_end ? trailing_start_ : width_);
        if (first.own_end) {
            select(out, trailing);
            append_repeated(out, whole, width_ - trailing_start_);
            encoded_[static_cast<std::size_t>(trailing)] = std::move(before_end);
        }
        for (int colour = 0; colour < 16; ++colour) {
            std::fill_n(line_of(colour), ends_[static_cast<std::size_t>(colour)], 0);
            const std::string& line = encoded_[static_cast<std::size_t>(colour)];
            if ((present & (1u << colour)) == 0 || colour == first.colour || line.empty())
                continue;
            out += '$';
            select(out, colour);
            out += line;
        }
    }

    // The colours of the bands so far, a bit each.
    unsigned used() const { return used_; }

  private:
    // The colour the first pass paints the band in, and whether it changes to the trailing
    // colour for the band's end.
    struct FirstPass {
        int colour = -1;
        bool own_end = false;
    };

    // Each present colour's own pass, encoded: their bytes together.
    std::size_t encode_passes(unsigned present) {
        std::size_t lines = 0;
        for (int colour = 0; colour < 16; ++colour) {
            if ((present & (1u << colour)) == 0)
                continue;
            std::string& line = encoded_[static_cast<std::size_t>(colour)];
            line.clear();
            append_run_length(line, line_of(colour), ends_[static_cast<std::size_t>(colour)]);
            lines += pass_size(colour, line);
        }
        return lines;
    }

    // The first pass that costs the band the fewest bytes, its colour's own pass then left
    // out (and the trailing colour's pass cut to `before_end` where the first changes to it).
    FirstPass first_pass(unsigned present, std::size_t lines, const std::string& before_end) const {
        const int trailing = trailing_colour_;
        const std::size_t all = repeated_size(width_);
        const std::size_t to_end = repeated_size(trailing_start_);
        const std::size_t end = repeated_size(width_ - trailing_start_);
        FirstPass best;
        std::size_t fewest = 0;
        for (int colour = 0; colour < 16; ++colour) {
            if ((present & (1u << colour)) == 0)
                continue;
            const std::string& line = encoded_[static_cast<std::size_t>(colour)];
            std::size_t plain = selection_size(colour) + all + lines - pass_size(colour, line);
            if (best.colour < 0 || plain < fewest) {
                best = {colour, false};
                fewest = plain;
            }
            if (trailing < 0 || trailing == colour)
                continue;
            const std::string& trailing_line = encoded_[static_cast<std::size_t>(trailing)];
            std::size_t ended = selection_size(colour) + to_end + colour_size(trailing) + end +
                                lines - pass_size(colour, line) -
                                pass_size(trailing, trailing_line) +
                                (before_end.empty() ? 0 : pass_size(trailing, before_end));
            if (ended < fewest) {
                best = {colour, true};
                fewest = ended;
            }
        }
        return best;
    }

    // "#n", where the colour in use is another: it is kept from band to band.
    void select(std::string& out, int colour) {
        if (colour == selected_)
            return;
        out += '#';
        out += std::to_string(colour);
        selected_ = colour;
    }
    std::size_t selection_size(int colour) const {
        return colour == selected_ ? 0 : colour_size(colour);
    }

    static std::size_t colour_size(int colour) { return colour < 10 ? 2 : 3; }
    static std::size_t repeated_size(std::size_t count) {
        return count > 3 ? 2 + std::to_string(count).size() : count;
    }
    // A pass of its own: "$#n" and the line.
    static std::size_t pass_size(int colour, const std::string& line) {
        return line.empty() ? 0 : 1 + colour_size(colour) + line.size();
    }

    // The trailing colour's line without the band's end, encoded into `line`.
    void encode_before_end(int colour, std::string& line) {
        std::size_t end = std::min(ends_[static_cast<std::size_t>(colour)], trailing_start_);
        const std::uint8_t* bits = line_of(colour);
        while (end > 0 && bits[end - 1] == 0)
            --end;
        append_run_length(line, bits, end);
    }

    // The first column from x on where rows a and b differ (the width where none does): rows
    // alike to their end, as the rows of an enlarged picture often are, are told at once.
    std::size_t next_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t x) const {
        if (std::memcmp(a + x, b + x, width_ - x) == 0)
            return width_;
        return x + first_difference(a + x, b + x, width_ - x);
    }

    const std::uint8_t* row_at(int y) const {
        return &pixels_[static_cast<std::size_t>(y) * width_];
    }

    std::uint8_t* line_of(int colour) {
        return &sixels_[static_cast<std::size_t>(colour) * width_];
    }

    // Sets the band's sixels in the line of each colour (one past the last set in ends_), notes
    // where its trailing run of alike columns begins, and gives the colours it has, a bit each.
    unsigned fill_lines(int top, int rows) {
        ends_.fill(0);
        trailing_colour_ = -1;
        trailing_start_ = width_;
        const std::uint8_t* first = row_at(top);
        const auto whole = static_cast<std::uint8_t>((1 << rows) - 1);
        // For each row, the next column from x on where it differs from the first row.
        std::array<std::size_t, 6> differs{};
        for (int k = 1; k < rows; ++k)
            differs[k] = next_difference(first, row_at(top + k), 0);
        unsigned present = 0;
        for (std::size_t x = 0; x < width_;) {
            std::size_t alike = width_;
            for (int k = 1; k < rows; ++k)
                alike = std::min(alike, differs[k]);
            // Columns alike down the band: the first row's runs, whole sixels.
            while (x < alike) {
                const std::uint8_t colour = first[x];
                const std::size_t end = std::min(run_end(first, x, width_), alike);
                std::fill(line_of(colour) + x, line_of(colour) + end, whole);
                present |= 1u << colour;
                ends_[colour] = end;
                if (end == width_) {
                    trailing_colour_ = colour;
                    trailing_start_ = x;
                }
                x = end;
            }
            if (x == width_)
                break;
            for (int k = 0; k < rows; ++k) {
                const std::uint8_t colour = row_at(top + k)[x];
                line_of(colour)[x] = static_cast<std::uint8_t>(line_of(colour)[x] | 1 << k);
                present |= 1u << colour;
                ends_[colour] = x + 1;
            }
            ++x;
            for (int k = 1; k < rows; ++k) {
                if (differs[k] >= x)
                    continue;
                const std::uint8_t* row = row_at(top + k);
                // The next column differing too, as it mostly does where the band is busy.
                differs[k] = x < width_ && first[x] != row[x] ? x : next_difference(first, row, x);
            }
        }
        return present;
    }

    std::span<const std::uint8_t> pixels_;
    std::size_t width_;
    std::vector<std::uint8_t> sixels_;     // the line of each colour: the six bits of each column
    std::array<std::size_t, 16> ends_{};   // one past the last column set in each colour's line
    std::array<std::string, 16> encoded_;  // each colour's line of the band, written out
    int selected_ = -1;                    // the colour in use
    int trailing_colour_ = -1;             // the colour of the band's last run of alike columns
    std::size_t trailing_start_ = 0;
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
