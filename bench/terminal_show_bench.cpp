// Moving a menu highlight: the bar goes from one 25-character item of a 7-row block to the
// next. The terminal should get no more than the two rows that change, quickly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "console/present/terminal/terminal_presenter.h"
#include "console/present/terminal/text_frame.h"

using namespace console;

namespace {

constexpr int kFirstRow = 9, kItems = 7, kLeft = 27, kWidth = 25;
constexpr std::uint8_t kItem = 0x1F, kBar = 0x4E;

void set_item(Screen& screen, int item, std::uint8_t attribute) {
    for (int x = kLeft; x < kLeft + kWidth; ++x) {
        screen.cells[kFirstRow + item][x] =
            Cell{static_cast<std::uint8_t>(0x80 + x % 32), attribute};
    }
}

std::unique_ptr<Screen> menu_screen() {
    auto screen = std::make_unique<Screen>();
    for (int item = 0; item < kItems; ++item)
        set_item(*screen, item, kItem);
    set_item(*screen, 0, kBar);
    screen->cursor_visible = false;
    return screen;
}

// Moves the bar one item down, round the block.
void move_bar(Screen& screen, int& bar) {
    set_item(screen, bar, kItem);
    bar = (bar + 1) % kItems;
    set_item(screen, bar, kBar);
}

void menu_highlight_frame(benchmark::State& state) {
    auto screen = menu_screen();
    ColourDepth depth = state.range(0) != 0 ? ColourDepth::Direct : ColourDepth::Ansi16;
    Glass glass{};
    term::Pen pen;
    std::string out;
    term::append_text_frame(out, *screen, glass, pen, depth);
    int bar = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        move_bar(*screen, bar);
        out.clear();
        term::append_text_frame(out, *screen, glass, pen, depth);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_move"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(menu_highlight_frame)->Arg(0)->Arg(1)->ArgName("direct_colour");

// The same through the real presenter into a pseudo-terminal: the diff, the write, and
// reading it back on the terminal's side.
void menu_highlight_show(benchmark::State& state) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    fcntl(master, F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char buffer[65536];
        std::size_t total = 0;
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            total += static_cast<std::size_t>(n);
        return total;
    };
    {
        auto screen = menu_screen();
        auto memory = std::make_unique<PresenterMemory>();
        memory->terminal.probed = true;  // as in a program started by the shell: no queries
        memory->glass.valid = true;
        memory->glass.alternate_screen = true;
        auto presenter = make_terminal_presenter(*screen, *memory);
        presenter->show(*screen);
        drain();
        int bar = 0;
        std::size_t bytes = 0;
        for (auto _ : state) {
            move_bar(*screen, bar);
            presenter->show(*screen);
            bytes += drain();
        }
        state.counters["bytes_per_move"] = benchmark::Counter(
            static_cast<double>(bytes) / static_cast<double>(state.iterations()));
        presenter->finish(*screen, ProgramRecord{});
    }
    dup2(saved_in, STDIN_FILENO);
    dup2(saved_out, STDOUT_FILENO);
    close(saved_in);
    close(saved_out);
    close(terminal);
    close(master);
}
BENCHMARK(menu_highlight_show);

}  // namespace
