/*
 * Writes a frame to disk through libpng as a 16-colour palette picture, packing two pixels into
 * each byte and sending one row at a time. The file closes itself on every return, while the
 * libpng structures are destroyed by hand.
 */
#include "console/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "console/palette.h"

namespace console {

bool write_frame_png(const std::string& path, const Frame& frame) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must precede the calls that write.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    // A palette picture: each pixel is its colour number, as on the screen.
    png_set_IHDR(png, info, kFrameWidth, kFrameHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    png_byte row[kFrameWidth / 2];
    for (const auto& pixels : frame) {
        for (int x = 0; x < kFrameWidth; x += 2) {
            // The left pixel takes the high four bits: colours 1 and 14 make 0x1E. Stepping by two
            // needs an even kFrameWidth.
            row[x / 2] = static_cast<png_byte>((pixels[x] & 0x0F) << 4 | (pixels[x + 1] & 0x0F));
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Flushing here brings out a late write error, which the closing deleter could not return.
    return std::fflush(file.get()) == 0;
}

}  // namespace console
