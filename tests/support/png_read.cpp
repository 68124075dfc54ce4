/*
 * Reads PNG pictures back as numbers of the 16-colour console palette, measures them, and writes
 * them out again. Both readers go through decode, which has libpng unpack a file or a string in
 * memory into a Decoded. Each pixel then becomes a colour number, through colour_of_index for
 * palette pictures or nearest_colour for the rest. The Picture methods count, compare and bound
 * those numbers, and write_png hands them to the console's own PNG writer. Failures inside libpng
 * come back from decode as false, and the readers turn them into exceptions.
 */
#include "tests/support/png_read.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "console/graphics/png.h"
#include "console/screen/palette.h"
#include "console/screen/screen.h"

namespace tutor_test {
namespace {

// Takes the smallest squared distance in RGB. The comparison is strict, so the lower number wins a
// tie, and -1 marks that nothing has been measured yet, so colour 0 is always taken first.
int nearest_colour(int r, int g, int b) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = r - console::kPalette[i].r;
        long dg = g - console::kPalette[i].g;
        long db = b - console::kPalette[i].b;
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// What libpng hands over: rows of bytes, one byte per index (palette) or 3-4 per pixel.
struct Decoded {
    bool palette = false;
    int channels = 0;
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> bytes;
    std::vector<png_color> colours;
};

// A reading position in a string it does not own: the string must outlive the decode call that
// uses it.
struct Memory {
    const std::string* bytes;
    std::size_t offset;
};

// libpng expects exactly `length` bytes from this callback, with no way to report fewer. png_error
// does not return: it jumps to the setjmp in decode, which then gives false.
void read_memory(png_structp png, png_bytep data, png_size_t length) {
    auto* memory = static_cast<Memory*>(png_get_io_ptr(png));
    if (memory->offset + length > memory->bytes->size())
        png_error(png, "truncated");
    std::memcpy(data, memory->bytes->data() + memory->offset, length);
    memory->offset += length;
}

// Only plain data lives across setjmp here; the error is reported by the caller. Reads from
// the file, or from memory when `file` is null; pictures of another size are read only when
// `any_size`.
bool decode(FILE* file, Memory* memory, bool any_size, Decoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when first passed; any later libpng error lands here again with another
    // value, so this one branch frees the structures for every failure below.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (file != nullptr) {
        png_init_io(png, file);
    } else {
        png_set_read_fn(png, memory, read_memory);
    }
    png_read_info(png, info);
    int type = png_get_color_type(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    // Wider samples are cut to 8 bits, because the callers read one byte per channel.
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        out.palette = true;
        png_set_packing(png);  // one byte per index
        png_colorp colours = nullptr;
        int count = 0;
        // The colours are copied, since the array belongs to libpng's structures, which are
        // destroyed before the caller looks at it.
        if (png_get_PLTE(png, info, &colours, &count) != 0)
            out.colours.assign(colours, colours + count);
    } else {
        // Grey becomes three equal channels, so that read_png can take p[0], p[1] and p[2] from
        // any picture without a palette.
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // Spreads small grey samples over the full byte: a 4-bit 15 becomes 255.
        if (png_get_bit_depth(png, info) < 8)
            png_set_expand(png);
    }
    // Has to follow the requests above and precede the two questions below, which otherwise would
    // describe the rows as stored, not as converted.
    png_read_update_info(png, info);
    out.channels = png_get_channels(png, info);
    std::size_t stride = png_get_rowbytes(png, info);
    // A picture of an unwanted size still counts as decoded, with its width and height set but no
    // bytes, so that read_png can name the size in its message.
    if (any_size || (out.width == static_cast<png_uint_32>(Picture::kWidth) &&
                     out.height == static_cast<png_uint_32>(Picture::kHeight))) {
        out.bytes.resize(stride * out.height);
        for (png_uint_32 y = 0; y < out.height; ++y)
            png_read_row(png, &out.bytes[y * stride], nullptr);
        // Reads on to the end of the PNG, so data cut off after the last row fails too.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The colour number of a palette index: our snapshots keep the palette in colour-number
// order; a foreign palette (a terminal picture's, of only the colours it uses) is matched by
// its colours. -1 for an index outside the palette.
int colour_of_index(const Decoded& decoded, int index) {
    // Decided entry by entry: with 16 or more colours, index 7 stays 7 when entry 7 equals
    // kPalette[7]. In a palette of three colours, index 2 is matched by its colour instead.
    bool ours = decoded.colours.size() >= 16 && index < 16 &&
                decoded.colours[index].red == console::kPalette[index].r &&
                decoded.colours[index].green == console::kPalette[index].g &&
                decoded.colours[index].blue == console::kPalette[index].b;
    if (ours)
        return index;
    if (index < static_cast<int>(decoded.colours.size())) {
        const png_color& c = decoded.colours[index];
        return nearest_colour(c.red, c.green, c.blue);
    }
    return -1;
}

}  // namespace

// The range check matters for x above all: without it (640, 0) would quietly read the pixel at (0,
// 1).
int Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return -1;
    return pixels_[static_cast<std::size_t>(y * kWidth + x)];
}

// Points off the picture are dropped silently. The colour itself is not checked against 0..15.
void Picture::set(int x, int y, std::uint8_t colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return;
    pixels_[static_cast<std::size_t>(y * kWidth + x)] = colour;
}

namespace {
// The corners are inclusive, hence the -1. A box wholly outside comes out inverted, and loops over
// it do nothing: columns 700 to 710 become 700 to 639.
PixelBox clipped(const PixelBox& box) {
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, Picture::kWidth - 1),
            std::min(box.bottom, Picture::kHeight - 1)};
}
}  // namespace

int Picture::count(const PixelBox& box, int colour) const {
    PixelBox b = clipped(box);
    int n = 0;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
            n += at(x, y) == colour;
    return n;
}

// Clipping first keeps the -1 that `at` gives off the picture from being counted as a pixel unlike
// the background.
int Picture::count_not(const PixelBox& box, int background) const {
    PixelBox b = clipped(box);
    int n = 0;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x)
            n += at(x, y) != background;
    return n;
}

PixelBox Picture::lit_box(const PixelBox& region, int background) const {
    PixelBox b = clipped(region);
    // Starts inside out, so the first lit pixel sets all four sides and later ones only widen the
    // box.
    PixelBox found{Picture::kWidth, Picture::kHeight, -1, -1};
    for (int y = b.top; y <= b.bottom; ++y) {
        for (int x = b.left; x <= b.right; ++x) {
            if (at(x, y) == background)
                continue;
            found.left = std::min(found.left, x);
            found.top = std::min(found.top, y);
            found.right = std::max(found.right, x);
            found.bottom = std::max(found.bottom, y);
        }
    }
    // Nothing was lit: the default box is returned rather than the starting one, so that empty
    // results compare equal.
    if (found.right < 0)
        return PixelBox{};
    return found;
}

int Picture::difference(const Picture& other) const {
    int n = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        n += pixels_[i] != other.pixels_[i];
    return n;
}

Picture read_png(const std::string& path) {
    // The pointer closes the file on every way out, the exceptions below included.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    Decoded decoded;
    if (!decode(file.get(), nullptr, false, decoded))
        throw std::runtime_error("not a readable PNG: " + path);
    // Must stand before the rows are touched, since decode leaves `bytes` empty for any other
    // size.
    if (decoded.width != static_cast<png_uint_32>(Picture::kWidth) ||
        decoded.height != static_cast<png_uint_32>(Picture::kHeight)) {
        throw std::runtime_error(path + " is " + std::to_string(decoded.width) + " x " +
                                 std::to_string(decoded.height) + ", not 640 x 480");
    }
    Picture picture;
    // Recovers the row length: 640 bytes for a palette picture, 1920 for three channels, 2560 for
    // four.
    std::size_t stride = decoded.bytes.size() / Picture::kHeight;
    for (int y = 0; y < Picture::kHeight; ++y) {
        const png_byte* row = &decoded.bytes[static_cast<std::size_t>(y) * stride];
        for (int x = 0; x < Picture::kWidth; ++x) {
            int colour;
            if (decoded.palette) {
                colour = colour_of_index(decoded, row[x]);
                if (colour < 0)
                    throw std::runtime_error(path + ": pixel outside its palette");
            } else {
                // A fourth channel, alpha, is stepped over and has no effect on the colour.
                const png_byte* p = row + x * decoded.channels;
                colour = nearest_colour(p[0], p[1], p[2]);
            }
            picture.set(x, y, static_cast<std::uint8_t>(colour));
        }
    }
    return picture;
}

// Takes pictures of any size but refuses those without a palette, even when libpng can read them.
IndexedImage decode_png(const std::string& bytes) {
    Memory memory{&bytes, 0};
    Decoded decoded;
    if (!decode(nullptr, &memory, true, decoded) || !decoded.palette) {
        throw std::runtime_error("not a palette PNG");
    }
    IndexedImage image;
    image.width = static_cast<int>(decoded.width);
    image.height = static_cast<int>(decoded.height);
    std::size_t stride = decoded.bytes.size() / decoded.height;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int colour = colour_of_index(
                decoded,
                decoded.bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]);
            if (colour < 0)
                throw std::runtime_error("a pixel outside its palette");
            // Appended row by row, which is the order IndexedImage::at relies on.
            image.pixels.push_back(static_cast<std::uint8_t>(colour));
        }
    }
    return image;
}

void write_png(const std::string& path, const Picture& picture) {
    auto frame = std::make_unique<console::Frame>();
    // The frame is indexed row first. The loops stay within the picture, so `at` never gives -1
    // here and the cast loses nothing.
    for (int y = 0; y < Picture::kHeight; ++y)
        for (int x = 0; x < Picture::kWidth; ++x)
            (*frame)[y][x] = static_cast<std::uint8_t>(picture.at(x, y));
    if (!console::write_frame_png(path, *frame))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace tutor_test
