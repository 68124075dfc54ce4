// The graphics screen in the terminal: what drawing one digit costs in bytes sent and in time,
// for each way the terminal presenter shows the picture. Each round draws a digit in the
// tools' place and size and sends the change; the next round draws it over in black.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "console/graphics/lettering.h"
#include "console/present/pictures/pictures.h"

namespace {

using namespace console;

TerminalAbilities abilities_of(PixelProtocol pixels, int cell_width, int cell_height) {
    TerminalAbilities abilities;
    abilities.probed = true;
    abilities.pixels = pixels;
    abilities.cell_width_px = static_cast<std::uint16_t>(cell_width);
    abilities.cell_height_px = static_cast<std::uint16_t>(cell_height);
    return abilities;
}

// A screen and what the terminal shows of it.
struct ShownScreen : Screen {
    Glass glass{};
};

void draw_one_digit(benchmark::State& state, TerminalAbilities abilities) {
    auto screen = std::make_unique<ShownScreen>();
    screen->mode = VideoMode::Graphics;
    constexpr Lettering kTriplex{FontKind::Triplex, 4};
    draw_text(screen->frame, 5, 160, 14, kTriplex, "The whole part of Hex. number is");
    std::string out;
    pictures::append_graphics(out, *screen, screen->glass, abilities, true);
    std::size_t bytes = 0;
    std::uint8_t colour = 14;
    for (auto _ : state) {
        out.clear();
        draw_text(screen->frame, 600, 190, colour, kTriplex, "8");
        pictures::append_graphics(out, *screen, screen->glass, abilities, false);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        colour = colour == 0 ? 14 : 0;
    }
    state.counters["bytes_per_digit"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void digit_in_braille_cells(benchmark::State& state) {
    draw_one_digit(state, abilities_of(PixelProtocol::None, 0, 0));
}
void digit_as_kitty_tiles(benchmark::State& state) {
    draw_one_digit(state, abilities_of(PixelProtocol::Kitty, 8, 16));
}
void digit_as_sixel_tiles(benchmark::State& state) {
    draw_one_digit(state, abilities_of(PixelProtocol::Sixel, 10, 20));
}
// Without the cell size a terminal gets the whole picture again.
void digit_as_whole_kitty_picture(benchmark::State& state) {
    draw_one_digit(state, abilities_of(PixelProtocol::Kitty, 0, 0));
}

// The first showing of a screen of headings and digits, in braille cells.
void whole_screen_in_braille_cells(benchmark::State& state) {
    auto screen = std::make_unique<ShownScreen>();
    screen->mode = VideoMode::Graphics;
    constexpr Lettering kTriplex{FontKind::Triplex, 4};
    draw_text(screen->frame, 5, 160, 14, kTriplex, "The whole part of Hex. number is");
    draw_text(screen->frame, 5, 230, 10, kTriplex, "The fractional part of Hex. number is");
    draw_text(screen->frame, 25, 270, 10, kTriplex, "1999999999999A");
    draw_text(screen->frame, 5, 350, 12, kTriplex, "Convertion is over");
    std::string out;
    for (auto _ : state) {
        out.clear();
        pictures::append_graphics(out, *screen, screen->glass,
                                  abilities_of(PixelProtocol::None, 0, 0), true);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

}  // namespace

BENCHMARK(whole_screen_in_braille_cells);
BENCHMARK(digit_in_braille_cells);
BENCHMARK(digit_as_kitty_tiles);
BENCHMARK(digit_as_sixel_tiles);
BENCHMARK(digit_as_whole_kitty_picture);
