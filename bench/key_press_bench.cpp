// One key press on the graphics screen against a full repaint of the picture at the same
// state: dechex on a pseudo-terminal that shows pictures (kitty, sixel), a demonstration over
// 255.5, every key from the mode answer to "Convert another ?". The run's memory is made here,
// as the shell makes it, so that the benchmark sees the screen after each key and can encode
// the whole picture for the comparison.
//
// Usage: key_press_bench
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "bench/program_run.h"
#include "console/present/pictures/pictures.h"
#include "console/run_memory.h"

namespace {

using namespace console;

struct Protocol {
    const char* name;
    PixelProtocol pixels;
    int cell_width, cell_height;
    int columns, rows;  // the terminal in cells
};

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

std::size_t full_repaint_bytes(const Screen& screen, const TerminalAbilities& abilities,
                               const Protocol& protocol) {
    auto copy = std::make_unique<Screen>(screen);
    auto glass = std::make_unique<Glass>();
    std::string out;
    pictures::append_graphics(
        out, *copy, *glass, abilities,
        *pictures::graphics_layout(abilities, protocol.columns, protocol.rows), true);
    return out.size();
}

void measure(const Protocol& protocol) {
    SharedRun run;
    if (run.memory() == nullptr) {
        std::printf("no shared memory\n");
        return;
    }
    TerminalAbilities& abilities = run.memory()->presentation.terminal;
    abilities.probed = true;
    abilities.pixels = protocol.pixels;
    abilities.cell_width_px = static_cast<std::uint16_t>(protocol.cell_width);
    abilities.cell_height_px = static_cast<std::uint16_t>(protocol.cell_height);
    bench::PtyProgram program({bench::program_path("dechex")}, protocol.columns, protocol.rows,
                              protocol.cell_width, protocol.cell_height,
                              {{"TUTOR_SCREEN_FD", std::to_string(run.fd())}});
    program.read_until_quiet(300, 10000);
    program.take_new_bytes();
    const std::string keys = "n255.5\rxxxxx";
    std::printf("%s (%d x %d cells of %d x %d pixels)\n", protocol.name, protocol.columns,
                protocol.rows, protocol.cell_width, protocol.cell_height);
    std::printf("  %-6s %8s %8s %8s\n", "key", "bytes", "full", "share");
    double worst = 0;
    for (char key : keys) {
        program.send(std::string(1, key));
        program.read_until_quiet(150, 10000);
        std::size_t bytes = program.take_new_bytes();
        std::size_t full = full_repaint_bytes(run.memory()->screen, abilities, protocol);
        double share = 100.0 * static_cast<double>(bytes) / static_cast<double>(full);
        worst = std::max(worst, share);
        std::string name = key == '\r' ? "Enter" : std::string(1, key);
        std::printf("  %-6s %8zu %8zu %7.0f %%\n", name.c_str(), bytes, full, share);
    }
    std::printf("  the most a key cost: %.0f %% of a full repaint\n\n", worst);
    program.send("n");
    program.wait_for_exit(10000);
}

}  // namespace

int main() {
    measure({"kitty", PixelProtocol::Kitty, 8, 16, 80, 30});
    measure({"sixel", PixelProtocol::Sixel, 10, 20, 64, 25});
    // The picture made smaller: kitty's own first window, and mlterm's default one.
    measure({"kitty, its first window", PixelProtocol::Kitty, 9, 20, 71, 20});
    measure({"sixel, mlterm's window", PixelProtocol::Sixel, 10, 22, 80, 24});
    return 0;
}
