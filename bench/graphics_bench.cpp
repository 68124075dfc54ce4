// The graphics screen in the terminal: what drawing one digit costs in bytes sent and in time,
// for each way the terminal presenter shows the picture, against sending the whole picture
// afresh. The screen is dechex's at the end of a pass over 255.5; each round draws its second
// integer digit and sends the change, the next round rubs it out in black and sends that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "console/graphics/lettering.h"
#include "console/present/pictures/pictures.h"
#include "console/screen/cp866.h"
#include "console/text/text_in_frame.h"
#include "tests/support/terminal_abilities.h"

namespace {

using namespace console;
using namespace console::literals;

using tutor_test::abilities_of;

// A screen and what the terminal shows of it.
struct ShownScreen : Screen {
    Glass glass{};
};

// The terminals: kitty and cells at 80 x 30, sixel in just the cells its picture needs.
struct Terminal {
    TerminalAbilities abilities;
    GraphicsLayout layout;
};
Terminal terminal_of(PixelProtocol pixels, int cell_width, int cell_height, int columns, int rows) {
    TerminalAbilities abilities = abilities_of(pixels, cell_width, cell_height);
    return {abilities, *pictures::graphics_layout(abilities, columns, rows)};
}
void show(std::string& out, const Screen& screen, Glass& glass, const Terminal& terminal,
          bool full) {
    pictures::append_graphics(out, screen, glass, terminal.abilities, terminal.layout, full);
}

constexpr Lettering kTriplex{FontKind::Triplex, 4};
constexpr Lettering kSans{FontKind::SansSerif, 4};

void write_console_row(Screen& screen, int row, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        screen.cells[row][i].ch = static_cast<std::uint8_t>(text[i]);
        paint_cell(screen, static_cast<int>(i), row);
    }
}

// dechex at the end of a demonstration over 255.5.
std::unique_ptr<ShownScreen> dechex_screen() {
    auto screen = std::make_unique<ShownScreen>();
    screen->mode = VideoMode::Graphics;
    for (auto& row : screen->frame)
        row.fill(0);
    write_console_row(*screen, 0,
                      "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000"_cp866);
    write_console_row(*screen, 1,
                      "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.000000"_cp866);
    draw_text(screen->frame, 5, 160, 14, kTriplex, "The whole part of Hex. number is");
    draw_text(screen->frame, 620, 190, 14, kTriplex, "F");
    draw_text(screen->frame, 600, 190, 14, kTriplex, "F");
    draw_text(screen->frame, 5, 230, 10, kTriplex, "The fractional part of Hex. number is");
    draw_text(screen->frame, 25, 270, 10, kTriplex, "8");
    draw_text(screen->frame, 5, 350, 12, kTriplex, "Convertion is over");
    return screen;
}

void draw_one_digit(benchmark::State& state, const Terminal& terminal) {
    auto screen = dechex_screen();
    std::string out;
    show(out, *screen, screen->glass, terminal, true);
    std::size_t full = out.size();
    std::size_t bytes = 0;
    std::uint8_t colour = 0;
    for (auto _ : state) {
        out.clear();
        draw_text(screen->frame, 600, 190, colour, kTriplex, "F");
        show(out, *screen, screen->glass, terminal, false);
        benchmark::DoNotOptimize(out.data());
        bytes += out.size();
        colour = colour == 0 ? 14 : 0;
    }
    double per_digit = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["bytes_per_digit"] = per_digit;
    state.counters["full_frame_bytes"] = static_cast<double>(full);
    state.counters["percent_of_full"] = 100.0 * per_digit / static_cast<double>(full);
}

void digit_in_braille_cells(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::None, 0, 0, 80, 30));
}
void digit_as_kitty_picture(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::Kitty, 8, 16, 80, 30));
}
// Scaled: kitty's own first cells at 80 x 30 (the terminal scales), xterm's for sixel (here).
void digit_as_scaled_kitty_picture(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::Kitty, 9, 20, 80, 30));
}
void digit_as_scaled_sixel_picture(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::Sixel, 6, 13, 80, 30));
}
// Made smaller: kitty's own first window, 71 x 20 cells of 9 x 20 pixels; and mlterm's 80 x 24
// cells of 10 x 22 pixels, whose picture ends inside its last cells.
void digit_as_shrunk_kitty_picture(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::Kitty, 9, 20, 71, 20));
}
void digit_as_sixel_picture_in_mlterm(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::Sixel, 10, 22, 80, 24));
}
void digit_as_sixel_picture(benchmark::State& state) {
    draw_one_digit(state, terminal_of(PixelProtocol::Sixel, 10, 20, 64, 25));
}

// The first showing of a screen, in braille cells: a black one with a line of console text
// (what a tool shows first), and the whole screen of a pass.
void first_showing_in_cells(benchmark::State& state, const Screen& screen) {
    const Terminal cells = terminal_of(PixelProtocol::None, 0, 0, 80, 30);
    std::string out;
    for (auto _ : state) {
        out.clear();
        Glass fresh;  // its picture is not looked at: the showing is whole
        show(out, screen, fresh, cells, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
void first_screen_in_braille_cells(benchmark::State& state) {
    auto screen = std::make_unique<ShownScreen>();
    screen->mode = VideoMode::Graphics;
    for (auto& row : screen->frame)
        row.fill(0);
    write_console_row(*screen, 0, "Будете переводить сами ? (y/n):"_cp866);
    first_showing_in_cells(state, *screen);
}
void whole_screen_in_braille_cells(benchmark::State& state) {
    first_showing_in_cells(state, *dechex_screen());
}

}  // namespace

BENCHMARK(first_screen_in_braille_cells);
BENCHMARK(whole_screen_in_braille_cells);
BENCHMARK(digit_in_braille_cells);
BENCHMARK(digit_as_kitty_picture);
BENCHMARK(digit_as_sixel_picture);
BENCHMARK(digit_as_scaled_kitty_picture);
BENCHMARK(digit_as_scaled_sixel_picture);
BENCHMARK(digit_as_shrunk_kitty_picture);
BENCHMARK(digit_as_sixel_picture_in_mlterm);
