// Every key of a pass on the graphics screen, against its floor and against a full repaint:
// dechex on a pseudo-terminal that shows pictures (kitty, sixel, inline images as tutor-web's
// page takes them), a demonstration over 255.5, every key from the mode answer to "Convert
// another ?". The run's memory is made here, as the shell makes it, so that the benchmark sees
// the screen after each key: each key's bytes are set against its floor (the pixels it changed
// cut into tight boxes, each sent as the smallest picture: bench/picture_floor.h) and against
// the whole picture sent afresh.
//
// Then the instructions of the whole pass (start, the twelve keys, the end), counted by
// callgrind, on a sixel, a kitty, tutor-web's page and a plain terminal, which gets the cell
// rendering.
//
// Usage: key_press_bench [bytes]   (bytes: the bytes of the keys alone, no instructions)
// With BENCH_STREAMS_DIR set, what each terminal was sent is kept there, a file for each, so
// that two builds' streams can be compared byte for byte.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "bench/picture_floor.h"
#include "bench/program_run.h"
#include "console/present/pictures/pictures.h"
#include "console/run_memory.h"

namespace {

using namespace console;

struct Terminal {
    const char* name;
    PixelProtocol pixels;
    int cell_width, cell_height;
    int columns, rows;    // the terminal in cells
    const char* answers;  // to the start-up queries, for a program that asks them
};

constexpr Terminal kKitty{
    "kitty", PixelProtocol::Kitty, 8, 16, 80, 30, "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c"};
// Sixel at 80 x 30 cells of 10 x 20 pixels: the picture enlarged, scaled here.
constexpr Terminal kSixel{"sixel", PixelProtocol::Sixel,         10, 20, 80,
                          30,      "\x1b[6;20;10t\x1b[?62;4;22c"};
// tutor-web's page: 80 x 30 cells of 8 x 17 pixels, inline images (and sixel) by its answers.
constexpr Terminal kPage{"tutor-web",
                         PixelProtocol::InlineImage,
                         8,
                         17,
                         80,
                         30,
                         "\x1bP>|tutor-web(1.0.0)\x1b\\\x1b[?62;4;9;22c"};
constexpr Terminal kCells{"cells", PixelProtocol::None, 8, 16, 80, 30, "\x1b[?62;22c"};

const std::string kPassKeys = "n255.5\rxxxxx";
constexpr const char* kEndKey = "n";

// The run's memory, shared with the program through TUTOR_SCREEN_FD.
class SharedRun {
  public:
    SharedRun() {
        fd_ = memfd_create("key-press-bench", 0);
        if (fd_ < 0 || ftruncate(fd_, sizeof(RunMemory)) != 0)
            return;
        void* block = mmap(nullptr, sizeof(RunMemory), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (block != MAP_FAILED)
            memory_ = new (block) RunMemory{};
    }
    ~SharedRun() {
        if (memory_ != nullptr)
            munmap(memory_, sizeof(RunMemory));
        if (fd_ >= 0)
            close(fd_);
    }
    SharedRun(const SharedRun&) = delete;
    SharedRun& operator=(const SharedRun&) = delete;
    RunMemory* memory() const { return memory_; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    RunMemory* memory_ = nullptr;
};

TerminalAbilities abilities_of(const Terminal& terminal) {
    TerminalAbilities abilities;
    abilities.probed = true;
    abilities.pixels = terminal.pixels;
    abilities.cell_width_px = static_cast<std::uint16_t>(terminal.cell_width);
    abilities.cell_height_px = static_cast<std::uint16_t>(terminal.cell_height);
    return abilities;
}

std::size_t full_repaint_bytes(const Screen& screen, const TerminalAbilities& abilities,
                               const GraphicsLayout& layout) {
    auto copy = std::make_unique<Screen>(screen);
    auto glass = std::make_unique<Glass>();
    std::string out;
    pictures::append_graphics(out, *copy, *glass, abilities, layout, true);
    return out.size();
}

double ratio(std::size_t a, std::size_t b) {
    return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
}

// What `terminal` was sent, kept in BENCH_STREAMS_DIR when it is set.
void keep_stream(const Terminal& terminal, const std::string& stream) {
    const char* directory = std::getenv("BENCH_STREAMS_DIR");
    if (directory == nullptr || *directory == '\0')
        return;
    std::string name = terminal.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == ' ' || c == ','; }, '_');
    std::ofstream(std::string(directory) + "/" + name, std::ios::binary) << stream;
}

// The figures of one key, and of the pass so far.
struct Tally {
    std::size_t bytes = 0, floor = 0;
    double worst_to_floor = 0, worst_to_full = 0;
};

void print_key(const std::string& key, std::size_t bytes, std::size_t floor, std::size_t full,
               std::size_t boxes) {
    std::string name = key == "\r" ? "Enter" : key;
    std::printf("  %-6s %8zu %8zu %3zu %7.2f x %8zu %6.0f %%\n", name.c_str(), bytes, floor, boxes,
                ratio(bytes, floor), full, 100.0 * ratio(bytes, full));
}

void measure_bytes(const Terminal& terminal) {
    SharedRun run;
    if (run.memory() == nullptr) {
        std::printf("no shared memory\n");
        return;
    }
    const TerminalAbilities abilities = abilities_of(terminal);
    run.memory()->presentation.terminal = abilities;
    const GraphicsLayout layout =
        *pictures::graphics_layout(abilities, terminal.columns, terminal.rows);
    const bench::PictureEncoding encoding =
        terminal.pixels == PixelProtocol::Kitty         ? bench::PictureEncoding::KittyPng
        : terminal.pixels == PixelProtocol::InlineImage ? bench::PictureEncoding::InlinePng
                                                        : bench::PictureEncoding::Sixel;
    bench::PtyProgram program({bench::program_path("dechex")}, terminal.columns, terminal.rows,
                              terminal.cell_width, terminal.cell_height,
                              {{"TUTOR_SCREEN_FD", std::to_string(run.fd())}});
    program.read_until_quiet(300, 10000);
    program.take_new_bytes();
    const Screen& screen = run.memory()->screen;
    bench::PicturePixels before = bench::picture_of(screen, layout);
    std::printf("%s (%d x %d cells of %d x %d pixels; the picture %d x %d)\n", terminal.name,
                terminal.columns, terminal.rows, terminal.cell_width, terminal.cell_height,
                layout.width_px, layout.height_px);
    std::printf("  %-6s %8s %8s %3s %9s %8s %8s\n", "key", "bytes", "floor", "box", "to floor",
                "full", "share");
    Tally tally;
    for (char key : kPassKeys) {
        program.send(std::string(1, key));
        program.read_until_quiet(150, 10000);
        std::size_t bytes = program.take_new_bytes();
        bench::PicturePixels after = bench::picture_of(screen, layout);
        std::vector<bench::PixelBox> boxes;
        std::size_t floor = bench::floor_bytes(before, after, encoding, &boxes);
        std::size_t full = full_repaint_bytes(screen, abilities, layout);
        print_key(std::string(1, key), bytes, floor, full, boxes.size());
        tally.bytes += bytes;
        tally.floor += floor;
        if (floor > 0)
            tally.worst_to_floor = std::max(tally.worst_to_floor, ratio(bytes, floor));
        tally.worst_to_full = std::max(tally.worst_to_full, ratio(bytes, full));
        before = std::move(after);
    }
    std::printf(
        "  the pass: %zu bytes against a floor of %zu, %.2f x; the most a key cost: %.2f x "
        "its floor, %.0f %% of a full repaint\n\n",
        tally.bytes, tally.floor, ratio(tally.bytes, tally.floor), tally.worst_to_floor,
        100.0 * tally.worst_to_full);
    program.send(kEndKey);
    program.wait_for_exit(10000);
    keep_stream(terminal, program.output());
}

// The whole pass under callgrind: dechex alone on a pty, the terminal answering as `terminal`.
long long pass_instructions(const Terminal& terminal) {
    return bench::count_instructions(
        {bench::program_path("dechex")}, [&](const std::vector<std::string>& argv) {
            bench::PtyProgram program(argv, terminal.columns, terminal.rows, terminal.cell_width,
                                      terminal.cell_height);
            program.answer_queries_with(terminal.answers);
            program.read_until("\x1b[c", 60000, 60000);  // the last start-up query
            program.read_until_quiet(1000, 60000);
            for (char key : kPassKeys + kEndKey) {
                program.send(std::string(1, key));
                program.read_until_quiet(500, 60000);
            }
            program.wait_for_exit(60000);
        });
}

}  // namespace

int main(int argc, char** argv) {
    const bool bytes_only = argc > 1 && std::string_view(argv[1]) == "bytes";
    measure_bytes(kKitty);
    measure_bytes(kSixel);
    measure_bytes(kPage);
    // Sixel in just the cells its picture needs, at its own size; the picture made smaller:
    // kitty's own first window, mlterm's default one and xterm's as a VT340.
    measure_bytes({"sixel, its own size", PixelProtocol::Sixel, 10, 20, 64, 25, ""});
    measure_bytes({"kitty, its first window", PixelProtocol::Kitty, 9, 20, 71, 20, ""});
    measure_bytes({"sixel, mlterm's window", PixelProtocol::Sixel, 10, 22, 80, 24, ""});
    measure_bytes({"sixel, xterm as a VT340", PixelProtocol::Sixel, 6, 13, 80, 24, ""});
    if (bytes_only)
        return 0;

    std::printf("instructions of the pass (callgrind), start to end:\n");
    long long cells = pass_instructions(kCells);
    for (const Terminal* terminal : {&kSixel, &kKitty, &kPage, &kCells}) {
        long long count = terminal == &kCells ? cells : pass_instructions(*terminal);
        std::printf("  %-9s %12lld  %5.2f x the cells\n", terminal->name, count,
                    cells > 0 ? static_cast<double>(count) / static_cast<double>(cells) : 0.0);
    }
    return 0;
}
