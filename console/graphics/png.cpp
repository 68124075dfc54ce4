#include "console/graphics/png.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

#include "console/graphics/checksums.h"
#include "console/graphics/deflate.h"
#include "console/screen/palette.h"

namespace console {
namespace {

void append_big_endian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void append_chunk(std::string& out, std::string_view type, std::string_view data) {
    append_big_endian(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out += type;
    out += data;
    auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(out.data()) + start, out.size() - start);
    append_big_endian(out, crc32(bytes));
}

// Whether a row of pixels is of one colour.
bool uniform(const std::uint8_t* pixels, int width) {
    return width <= 1 || std::memcmp(pixels, pixels + 1, static_cast<std::size_t>(width - 1)) == 0;
}

bool same_row(const std::uint8_t* a, const std::uint8_t* b, int width) {
    return std::memcmp(a, b, static_cast<std::size_t>(width)) == 0;
}

std::uint64_t eight_pixels(const std::uint8_t* pixels) {
    std::uint64_t word = 0;
    std::memcpy(&word, pixels, sizeof word);
    return word;
}

void mark_used(const std::uint8_t* pixels, int width, std::array<bool, 16>& used) {
    if (uniform(pixels, width)) {
        used[pixels[0] & 0x0F] = true;
        return;
    }
    // Eight pixels at a time, eight like the eight before them passed over: their colours
    // are marked already.
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        if (x > 0 && eight_pixels(pixels + x) == eight_pixels(pixels + x - 8))
            continue;
        for (int k = 0; k < 8; ++k)
            used[pixels[x + k] & 0x0F] = true;
    }
    for (; x < width; ++x)
        used[pixels[x] & 0x0F] = true;
}

// A row of pixels as palette indices of `bits` bits each, packed from the top bit of each
// byte; a row of one colour at once.
void pack_row(const std::uint8_t* pixels, int width, int bits, const std::array<int, 16>& index,
              std::uint8_t* packed) {
    const int per_byte = 8 / bits;
    const std::size_t whole_bytes = static_cast<std::size_t>(width / per_byte);
    if (uniform(pixels, width)) {
        unsigned pattern = 0;
        for (int k = 0; k < per_byte; ++k)
            pattern = pattern << bits | static_cast<unsigned>(index[pixels[0] & 0x0F]);
        std::memset(packed, static_cast<int>(pattern), whole_bytes);
        packed += whole_bytes;
        pixels += whole_bytes * static_cast<std::size_t>(per_byte);
        width -= static_cast<int>(whole_bytes) * per_byte;
    }
    // Eight pixels like the eight before them pack as those did, into the `bits` bytes before.
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        if (x > 0 && eight_pixels(pixels + x) == eight_pixels(pixels + x - 8)) {
            std::memcpy(packed, packed - bits, static_cast<std::size_t>(bits));
            packed += bits;
            continue;
        }
        for (int k = 0; k < 8;) {
            unsigned byte = 0;
            for (const int end = k + per_byte; k < end; ++k)
                byte = byte << bits | static_cast<unsigned>(index[pixels[x + k] & 0x0F]);
            *packed++ = static_cast<std::uint8_t>(byte);
        }
    }
    unsigned byte = 0;
    int filled = 0;
    for (; x < width; ++x) {
        byte = byte << bits | static_cast<unsigned>(index[pixels[x] & 0x0F]);
        if (++filled == per_byte) {
            *packed++ = static_cast<std::uint8_t>(byte);
            byte = 0;
            filled = 0;
        }
    }
    if (filled > 0)
        *packed = static_cast<std::uint8_t>(byte << (bits * (per_byte - filled)));
}

// The colours a picture is written with, and each colour number's index among them.
struct PngColours {
    std::array<int, 16> index{};
    std::vector<int> colours;
    int bits = 4;  // of a pixel
};

template <typename RowOf>
PngColours colours_of(int width, int height, PngPalette palette, RowOf row_of) {
    PngColours png;
    if (palette == PngPalette::Numbered) {
        for (int c = 0; c < 16; ++c) {
            png.index[c] = c;
            png.colours.push_back(c);
        }
        return png;
    }
    std::array<bool, 16> used{};
    for (int y = 0; y < height; ++y) {
        if (y == 0 || !same_row(row_of(y), row_of(y - 1), width))  // its colours marked already
            mark_used(row_of(y), width, used);
    }
    for (int c = 0; c < 16; ++c) {
        if (used[c]) {
            png.index[c] = static_cast<int>(png.colours.size());
            png.colours.push_back(c);
        }
    }
    png.bits = png.colours.size() <= 2 ? 1 : png.colours.size() <= 4 ? 2 : 4;
    return png;
}

// The rows, each behind its filter byte (0: none, as suits a palette picture).
template <typename RowOf>
std::vector<std::uint8_t> raw_rows(int width, int height, const PngColours& png, RowOf row_of) {
    const std::size_t row_bytes = static_cast<std::size_t>((width * png.bits + 7) / 8);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(height) * (row_bytes + 1), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* packed = &raw[static_cast<std::size_t>(y) * (row_bytes + 1) + 1];
        if (y > 0 && same_row(row_of(y), row_of(y - 1), width))  // packed as the row above
            std::memcpy(packed, packed - (row_bytes + 1), row_bytes);
        else
            pack_row(row_of(y), width, png.bits, png.index, packed);
    }
    return raw;
}

// The PNG bytes of a picture of `width` x `height` pixels whose row y starts at row(y), each
// pixel a colour number in its low four bits.
template <typename RowOf>
std::string encode(int width, int height, PngPalette palette, RowOf row_of) {
    const PngColours png = colours_of(width, height, palette, row_of);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    append_big_endian(header, static_cast<std::uint32_t>(width));
    append_big_endian(header, static_cast<std::uint32_t>(height));
    header += static_cast<char>(png.bits);
    header += static_cast<char>(3);  // colour type: palette
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    append_chunk(out, "IHDR", header);
    std::string entries;
    for (int c : png.colours) {
        entries += static_cast<char>(kPalette[c].r);
        entries += static_cast<char>(kPalette[c].g);
        entries += static_cast<char>(kPalette[c].b);
    }
    append_chunk(out, "PLTE", entries);
    append_chunk(out, "IDAT", zlib_compress(raw_rows(width, height, png, row_of)));
    append_chunk(out, "IEND", "");
    return out;
}

}  // namespace

std::string encode_frame_png(const Frame& frame, int left, int top, int width, int height,
                             PngPalette palette) {
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > kFrameWidth ||
        top + height > kFrameHeight) {
        return {};
    }
    return encode(width, height, palette, [&](int y) { return &frame[top + y][left]; });
}

std::string encode_png(std::span<const std::uint8_t> pixels, int width, int height,
                       PngPalette palette) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    return encode(width, height, palette, [&](int y) {
        return &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
    });
}

bool write_frame_png(const std::string& path, const Frame& frame) {
    std::ofstream file(path, std::ios::binary);
    file << encode_frame_png(frame, 0, 0, kFrameWidth, kFrameHeight);
    file.flush();
    return static_cast<bool>(file);
}

}  // namespace console
