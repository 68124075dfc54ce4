#include "console/graphics/png.h"

#include <array>
#include <cstdint>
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
        const std::uint8_t* pixels = row_of(y);
        for (int x = 0; x < width; ++x)
            used[pixels[x] & 0x0F] = true;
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
std::vector<std::uint8_t> raw_rows(int width, int height, PngPalette palette, const PngColours& png,
                                   RowOf row_of) {
    const int bits = png.bits;
    const int per_byte = 8 / bits;
    const std::size_t row_bytes = static_cast<std::size_t>((width + per_byte - 1) / per_byte);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(height) * (row_bytes + 1), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (row_bytes + 1) + 1];
        const std::uint8_t* pixels = row_of(y);
        if (palette == PngPalette::Numbered) {
            // Two pixels to a byte, each its own number.
            for (int x = 0; x + 1 < width; x += 2)
                *row++ =
                    static_cast<std::uint8_t>((pixels[x] & 0x0F) << 4 | (pixels[x + 1] & 0x0F));
            if (width % 2 != 0)
                *row = static_cast<std::uint8_t>((pixels[width - 1] & 0x0F) << 4);
            continue;
        }
        for (int x = 0, shift = 8 - bits; x < width; ++x) {
            *row |= static_cast<std::uint8_t>(png.index[pixels[x] & 0x0F] << shift);
            shift -= bits;
            if (shift < 0) {
                shift = 8 - bits;
                ++row;
            }
        }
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
    append_chunk(out, "IDAT", zlib_compress(raw_rows(width, height, palette, png, row_of)));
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
