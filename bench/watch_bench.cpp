// What the console's read-only face costs an onlooker (tutor-web's view of its sessions): one
// picture of a text screen (tutor's main menu) and of a graphics screen (a dechex pass); the
// glance at a run that has shown nothing since its last picture, and at one that has shown its
// unchanged screen again (as a program waiting in steps of Delay does). Instructions are
// counted by callgrind (the same on every run; this program runs itself under valgrind for
// them), and times measured here (medians); the pictures' bytes are what an onlooker sends on.
// Then the budget of a class: 50 learners, each glanced at every 250 ms.
//
// Usage: watch_bench [RUNS]   (timed batches per figure, 50 by default)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/program_run.h"
#include "console/screen/run_front.h"
#include "console/system/shared_memory.h"
#include "console/watch/run_watch.h"

namespace {

using Clock = std::chrono::steady_clock;
using console::RunWatch;

constexpr int kLearners = 50;
constexpr double kGlancesPerSecond = 4;  // each learner every 250 ms

struct Screen {
    const char* program;
    const char* keys;
};
// The opening's key and four pages: the main menu. A dechex pass of 255.5.
constexpr Screen kTextScreen{"tutor", "     "};
constexpr Screen kGraphicsScreen{"dechex", "n255.5\r  "};

enum class Look { Picture, Glance, GlanceShownAgain };

struct Figure {
    const char* label;
    const char* name;  // for --count
    const Screen* screen;
    Look look;
    int counted;  // calls counted under callgrind
    int batch;    // calls in a timed batch
};
constexpr Figure kFigures[] = {
    {"a picture of the text screen (tutor's menu)", "text", &kTextScreen, Look::Picture, 20, 1},
    {"a picture of the graphics screen (dechex)", "graphics", &kGraphicsScreen, Look::Picture, 20,
     1},
    {"a glance, nothing shown since", "glance", &kTextScreen, Look::Glance, 100000, 100000},
    {"a glance, the text screen shown again", "text-again", &kTextScreen, Look::GlanceShownAgain,
     2000, 1000},
    {"a glance, the graphics screen shown again", "graphics-again", &kGraphicsScreen,
     Look::GlanceShownAgain, 200, 20},
};

// The run's memory as the program left it when its keys had ended (mapped from its start, it
// stays after the program has gone), copied here, so that the benchmark can count showings
// in it; and a watch over the copy, its picture taken.
struct Watched {
    std::vector<std::uint64_t> words;
    std::optional<RunWatch> watch;
    console::RunFront& front() { return *reinterpret_cast<console::RunFront*>(words.data()); }
};

std::unique_ptr<Watched> memory_left_by(const Screen& screen) {
    std::optional<console::ReadOnlyBlock> block;
    bench::run_headless({bench::program_path(screen.program)}, screen.keys, {}, [&](pid_t pid) {
        auto deadline = Clock::now() + std::chrono::seconds(30);
        for (std::string fault; !block && Clock::now() < deadline;) {
            block = console::ReadOnlyBlock::of_process(pid, fault);
            if (!block)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    if (!block) {
        std::fprintf(stderr, "watch_bench: no memory of %s\n", screen.program);
        return nullptr;
    }
    auto watched = std::make_unique<Watched>();
    std::span<const std::byte> bytes = block->bytes();
    watched->words.resize(bytes.size() / sizeof(std::uint64_t));
    std::memcpy(watched->words.data(), bytes.data(), bytes.size());
    console::OpenedWatch opened =
        RunWatch::over({reinterpret_cast<const std::byte*>(watched->words.data()), bytes.size()});
    if (!opened.watch) {
        std::fprintf(stderr, "watch_bench: %s\n", opened.fault.c_str());
        return nullptr;
    }
    watched->watch = std::move(opened.watch);
    watched->watch->picture();
    return watched;
}

}  // namespace

// What callgrind counts (--toggle-collect).
extern "C" [[gnu::noinline]] std::size_t watch_bench_measured(Watched& watched, Look look,
                                                              int times) {
    std::size_t seen = 0;
    RunWatch& watch = *watched.watch;
    for (int i = 0; i < times; ++i) {
        if (look == Look::Picture) {
            if (auto picture = watch.picture())
                seen += picture->png.size();
            continue;
        }
        if (look == Look::GlanceShownAgain)
            console::count_shown(watched.front());
        seen += watch.changed() ? 1 : 0;
    }
    return seen;
}

namespace {

const Figure* figure_named(std::string_view name) {
    for (const Figure& figure : kFigures) {
        if (figure.name == name)
            return &figure;
    }
    return nullptr;
}

// Under callgrind: the figure's calls alone, counted.
int counted_run(std::string_view name) {
    const Figure* figure = figure_named(name);
    std::unique_ptr<Watched> watched = figure ? memory_left_by(*figure->screen) : nullptr;
    if (!watched)
        return 1;
    std::printf("%zu\n", watch_bench_measured(*watched, figure->look, figure->counted));
    return 0;
}

// Instructions per call of the figure, -1 when valgrind cannot be run.
double instructions_per_call(const Figure& figure) {
    namespace fs = std::filesystem;
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        return -1;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    fs::path out = fs::temp_directory_path() / ("watch-bench-" + std::to_string(getpid()));
    std::string command =
        "valgrind --tool=callgrind -q --collect-atstart=no "
        "--toggle-collect=watch_bench_measured --callgrind-out-file=" +
        out.string() + " " + self.string() + " --count " + figure.name + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        return -1;
    long long total = -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("summary: ") || line.starts_with("totals: "))
            total = std::stoll(line.substr(line.find(' ') + 1));
    }
    fs::remove(out);
    return total < 0 ? -1 : static_cast<double>(total) / figure.counted;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Cost {
    double instructions = -1, microseconds = 0;
    std::size_t bytes = 0;
};

Cost measure(const Figure& figure, int runs) {
    Cost cost;
    std::unique_ptr<Watched> watched = memory_left_by(*figure.screen);
    if (!watched)
        return cost;
    if (figure.look == Look::Picture)
        cost.bytes = watched->watch->picture()->png.size();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto started = Clock::now();
        watch_bench_measured(*watched, figure.look, figure.batch);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count() /
                        figure.batch);
    }
    cost.microseconds = median(times);
    cost.instructions = instructions_per_call(figure);
    return cost;
}

// The share of a core, and the bytes a second, of `pictures` a second of each screen.
void print_pictures(const char* what, double pictures, const Cost& text, const Cost& graphics) {
    auto share = [&](const Cost& cost) { return pictures * cost.microseconds / 1e4; };
    auto kilobytes = [&](const Cost& cost) {
        return pictures * static_cast<double>(cost.bytes) / 1e3;
    };
    std::printf("  %-58s text %6.2f %% of a core, %5.0f KB/s; graphics %6.2f %%, %5.0f KB/s\n",
                what, share(text), kilobytes(text), share(graphics), kilobytes(graphics));
}

void print_budget(const Cost (&costs)[std::size(kFigures)]) {
    const double looks = kLearners * kGlancesPerSecond;
    std::printf("\n%d learners, each glanced at every 250 ms (%.0f glances a second):\n", kLearners,
                looks);
    std::printf("  %-58s %8.4f %% of a core\n", "nobody's screen changing",
                looks * costs[2].microseconds / 1e4);
    std::printf("  %-58s %8.4f %% of a core\n", "everyone's shown again unchanged, text screens",
                looks * costs[3].microseconds / 1e4);
    std::printf("  %-58s %8.4f %% of a core\n",
                "everyone's shown again unchanged, graphics (the opening)",
                looks * costs[4].microseconds / 1e4);
    // A tile shows a change within a second; one learner large within 200 ms.
    print_pictures("every screen changing: tiles each second, one large 5/s", kLearners + 5.0,
                   costs[0], costs[1]);
    print_pictures("every screen changing, a picture at every glance (worst)", looks, costs[0],
                   costs[1]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--count")
        return counted_run(argv[2]);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    std::printf("%-46s %12s %10s %10s\n", "figure", "instr", "us", "PNG bytes");
    Cost costs[std::size(kFigures)];
    for (std::size_t i = 0; i < std::size(kFigures); ++i) {
        costs[i] = measure(kFigures[i], runs);
        std::printf("%-46s %12.0f %10.3f %10zu\n", kFigures[i].label, costs[i].instructions,
                    costs[i].microseconds, costs[i].bytes);
    }
    print_budget(costs);
    return 0;
}
