#include "console/graphics/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "console/screen/palette.h"

namespace console {
namespace {

// Writes a palette picture (each pixel its colour number, as on the screen) through `png`,
// which is set up for its output already. Only plain data lives across setjmp here.
bool write_picture(png_structp png, png_infop info, const Frame& frame, int left, int top,
                   int width, int height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    png_byte row[kFrameWidth / 2 + 1];
    for (int y = top; y < top + height; ++y) {
        const auto& pixels = frame[y];
        for (int i = 0; i < (width + 1) / 2; ++i) {
            int x = left + 2 * i;
            int second = 2 * i + 1 < width ? pixels[x + 1] & 0x0F : 0;
            row[i] = static_cast<png_byte>((pixels[x] & 0x0F) << 4 | second);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

bool write_frame_png(const std::string& path, const Frame& frame) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    bool ok = write_picture(png, info, frame, 0, 0, kFrameWidth, kFrameHeight);
    png_destroy_write_struct(&png, &info);
    return ok && std::fflush(file.get()) == 0;
}

std::string encode_frame_png(const Frame& frame, int left, int top, int width, int height) {
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > kFrameWidth ||
        top + height > kFrameHeight) {
        return {};
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append_to_string, nullptr);
    bool ok = write_picture(png, info, frame, left, top, width, height);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return out;
}

}  // namespace console
