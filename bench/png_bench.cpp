// The PNG encoder of the console against libpng's (zlib at its default level) on the pictures
// the presenter sends: a whole screen of a pass, a band cleared to green, a digit's tile. Bytes
// and time of each; the console's own encoder is what the programs use, libpng only here.
#include <benchmark/benchmark.h>
#include <png.h>

#include <memory>
#include <string>

#include "console/graphics/lettering.h"
#include "console/graphics/png.h"

namespace {

using namespace console;

constexpr Lettering kTriplex{FontKind::Triplex, 4};

struct Region {
    int left, top, width, height;
};

std::unique_ptr<Frame> pass_frame() {
    auto frame = std::make_unique<Frame>();
    for (auto& row : *frame)
        row.fill(0);
    draw_text(*frame, 5, 160, 14, kTriplex, "The whole part of Hex. number is");
    draw_text(*frame, 620, 190, 14, kTriplex, "F");
    draw_text(*frame, 600, 190, 14, kTriplex, "F");
    draw_text(*frame, 5, 230, 10, kTriplex, "The fractional part of Hex. number is");
    draw_text(*frame, 25, 270, 10, kTriplex, "8");
    draw_text(*frame, 5, 350, 12, kTriplex, "Convertion is over");
    return frame;
}

std::unique_ptr<Frame> green_frame() {
    auto frame = std::make_unique<Frame>();
    // Rows 0 to 399 get colour 2 and the rest colour 0, leaving two flat areas with one line of
    // text.
    for (int y = 0; y < kFrameHeight; ++y)
        (*frame)[y].fill(y < 400 ? 2 : 0);
    draw_text(*frame, 5, 400, 12, kTriplex, "Convert another ?");
    return frame;
}

// libpng hands over the file in pieces, in order. The io pointer is the string that libpng_encode
// passed to png_set_write_fn.
void append_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

std::string libpng_encode(const Frame& frame, Region r) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_to_string, nullptr);
    // libpng reports an error by jumping back here with a nonzero value, which skips the writing
    // and goes on to free both structures.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(r.width),
                     static_cast<png_uint_32>(r.height), 4, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The palette can stay all zero: its chunk is not compressed, so 16 entries take the same
        // bytes whatever their colours.
        png_color colours[16] = {};
        png_set_PLTE(png, info, colours, 16);
        png_write_info(png, info);
        // Sized for a region as wide as the frame, two pixels to a byte.
        png_byte row[kFrameWidth / 2 + 1];
        for (int y = r.top; y < r.top + r.height; ++y) {
            for (int i = 0; i < (r.width + 1) / 2; ++i) {
                int x = r.left + 2 * i;
                // The left pixel goes in the high half of the byte, so colours 2 and 10 make 0x2A.
                // A row of odd width ends with a zero low half: 5 pixels take 3 bytes.
                int second = 2 * i + 1 < r.width ? frame[y][x + 1] & 0x0F : 0;
                row[i] = static_cast<png_byte>((frame[y][x] & 0x0F) << 4 | second);
            }
            png_write_row(png, row);
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// Numbered and Used are the console's encoder with its two palettes.
enum class Encoder { Numbered, Used, Libpng };

template <Encoder Kind>
void encode(benchmark::State& state, std::unique_ptr<Frame> (*make)(), Region r) {
    // The frame is drawn once, before the timed loop, so only the encoding is measured.
    auto frame = make();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string png =
            Kind == Encoder::Libpng
                ? libpng_encode(*frame, r)
                : encode_frame_png(*frame, r.left, r.top, r.width, r.height,
                                   Kind == Encoder::Used ? PngPalette::Used : PngPalette::Numbered);
        bytes = png.size();
        // Keeps the compiler from dropping an encoding whose pixels are never read.
        benchmark::DoNotOptimize(png.data());
    }
    // Each round encodes the same region, so the size from the last round stands for them all.
    state.counters["bytes"] = static_cast<double>(bytes);
}

constexpr Region kWhole{0, 0, 640, 480};
// Columns 592 to 623 and rows 176 to 223, around the place where pass_frame draws its two letters
// F.
constexpr Region kDigitTile{592, 176, 32, 48};

// Each picture three ways: ours with the numbered palette and with only the colours used,
// and libpng's with the numbered palette.
template <Encoder Kind>
void pass_screen(benchmark::State& s) {
    encode<Kind>(s, pass_frame, kWhole);
}
template <Encoder Kind>
void green_band(benchmark::State& s) {
    encode<Kind>(s, green_frame, kWhole);
}
template <Encoder Kind>
void digit_tile(benchmark::State& s) {
    encode<Kind>(s, pass_frame, kDigitTile);
}

}  // namespace

// Each picture is registered with each encoder by hand: a new picture or encoder runs only once it
// has its lines here.
BENCHMARK(pass_screen<Encoder::Numbered>);
BENCHMARK(pass_screen<Encoder::Used>);
BENCHMARK(pass_screen<Encoder::Libpng>);
BENCHMARK(green_band<Encoder::Numbered>);
BENCHMARK(green_band<Encoder::Used>);
BENCHMARK(green_band<Encoder::Libpng>);
BENCHMARK(digit_tile<Encoder::Numbered>);
BENCHMARK(digit_tile<Encoder::Used>);
BENCHMARK(digit_tile<Encoder::Libpng>);
