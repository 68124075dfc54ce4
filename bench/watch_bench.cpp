// What the console's read-only face costs an onlooker (tutor-web's view of its sessions): one
// picture of a text screen (tutor's main menu) and of a graphics screen (a dechex pass), and
// the glance at a run that has shown nothing since its last picture. Instructions are counted
// by callgrind (the same on every run; this program runs itself under valgrind for them), and
// times measured here (medians); the pictures' bytes are what an onlooker sends on. Then the
// budget of a class: 50 learners, each glanced at every 250 ms.
//
// Usage: watch_bench [RUNS]   (pictures timed per figure, 50 by default)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/program_run.h"
#include "console/watch/run_watch.h"

namespace {

using Clock = std::chrono::steady_clock;
using console::RunWatch;

constexpr int kLearners = 50;
constexpr double kGlancesPerSecond = 4;  // each learner every 250 ms
constexpr int kCountedPictures = 20;     // under callgrind
constexpr int kCountedGlances = 100000;

enum class Figure { Text, Graphics, Glance };

struct Screen {
    const char* name;
    const char* program;
    const char* keys;
};
// The opening's key and four pages: the main menu. A dechex pass of 255.5.
constexpr Screen kTextScreen{"text screen (tutor's main menu)", "tutor", "     "};
constexpr Screen kGraphicsScreen{"graphics screen (dechex, 255.5)", "dechex", "n255.5\r  "};

// The screen the program is left on when its keys have ended, watched from its start: the
// run's memory stays mapped after the program has gone.
std::optional<RunWatch> last_screen_of(const Screen& screen) {
    std::optional<RunWatch> watch;
    bench::run_headless({bench::program_path(screen.program)}, screen.keys, {}, [&](pid_t pid) {
        auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!watch && Clock::now() < deadline) {
            watch = RunWatch::open(pid).watch;
            if (!watch)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    if (!watch)
        std::fprintf(stderr, "watch_bench: could not watch %s\n", screen.program);
    return watch;
}

}  // namespace

// What callgrind counts (--toggle-collect): pictures, or glances at a run that shows nothing.
extern "C" [[gnu::noinline]] std::size_t watch_bench_measured(RunWatch& watch, Figure figure,
                                                              int times) {
    std::size_t seen = 0;
    for (int i = 0; i < times; ++i) {
        if (figure == Figure::Glance) {
            seen += watch.changed() ? 1 : 0;
        } else if (auto picture = watch.picture()) {
            seen += picture->png.size();
        }
    }
    return seen;
}

namespace {

Figure figure_named(std::string_view name) {
    return name == "text" ? Figure::Text : name == "graphics" ? Figure::Graphics : Figure::Glance;
}

std::optional<RunWatch> watch_for(Figure figure) {
    std::optional<RunWatch> watch =
        last_screen_of(figure == Figure::Graphics ? kGraphicsScreen : kTextScreen);
    if (watch)
        watch->picture();  // a glance then finds nothing shown since
    return watch;
}

// Under callgrind: the figure's calls alone, counted.
int counted_run(std::string_view name) {
    Figure figure = figure_named(name);
    std::optional<RunWatch> watch = watch_for(figure);
    if (!watch)
        return 1;
    int times = figure == Figure::Glance ? kCountedGlances : kCountedPictures;
    std::printf("%zu\n", watch_bench_measured(*watch, figure, times));
    return 0;
}

// Instructions per call of the figure, -1 when valgrind cannot be run.
double instructions_per_call(std::string_view name) {
    namespace fs = std::filesystem;
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        return -1;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    fs::path out = fs::temp_directory_path() / ("watch-bench-" + std::to_string(getpid()));
    std::string command =
        "valgrind --tool=callgrind -q --collect-atstart=no "
        "--toggle-collect=watch_bench_measured --callgrind-out-file=" +
        out.string() + " " + self.string() + " --count " + std::string(name) + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        return -1;
    long long total = -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("summary: ") || line.starts_with("totals: "))
            total = std::stoll(line.substr(line.find(' ') + 1));
    }
    fs::remove(out);
    int times = figure_named(name) == Figure::Glance ? kCountedGlances : kCountedPictures;
    return total < 0 ? -1 : static_cast<double>(total) / times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Microseconds per call, the median of `runs` timed batches.
double microseconds_per_call(RunWatch& watch, Figure figure, int runs) {
    int batch = figure == Figure::Glance ? 100000 : 1;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto started = Clock::now();
        watch_bench_measured(watch, figure, batch);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count() /
                        batch);
    }
    return median(times);
}

struct Cost {
    double instructions = -1, microseconds = 0;
    std::size_t bytes = 0;
};

Cost measure(std::string_view name, int runs) {
    Figure figure = figure_named(name);
    Cost cost;
    std::optional<RunWatch> watch = watch_for(figure);
    if (!watch)
        return cost;
    if (figure != Figure::Glance)
        cost.bytes = watch->picture()->png.size();
    cost.microseconds = microseconds_per_call(*watch, figure, runs);
    cost.instructions = instructions_per_call(name);
    return cost;
}

// The share of a core, and the bytes a second, of `pictures` a second of a screen.
void print_pictures(const char* what, double pictures, const Cost& text, const Cost& graphics) {
    auto share = [&](const Cost& cost) { return pictures * cost.microseconds / 1e4; };
    auto kilobytes = [&](const Cost& cost) {
        return pictures * static_cast<double>(cost.bytes) / 1e3;
    };
    std::printf("  %-58s text %6.2f %% of a core, %5.0f KB/s; graphics %6.2f %%, %5.0f KB/s\n",
                what, share(text), kilobytes(text), share(graphics), kilobytes(graphics));
}

void print_budget(const Cost& text, const Cost& graphics, const Cost& glance) {
    const double looks = kLearners * kGlancesPerSecond;
    std::printf("\n%d learners, each glanced at every 250 ms (%.0f glances a second):\n", kLearners,
                looks);
    std::printf("  %-58s %8.4f %% of a core\n", "nobody's screen changing",
                looks * glance.microseconds / 1e4);
    // A tile shows a change within a second; one learner large within 200 ms.
    print_pictures("every screen changing: tiles each second, one large 5/s", kLearners + 5.0, text,
                   graphics);
    print_pictures("every screen changing, a picture at every glance (worst)", looks, text,
                   graphics);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--count")
        return counted_run(argv[2]);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    std::printf("%-44s %12s %10s %10s\n", "figure", "instr", "us", "PNG bytes");
    struct Row {
        const char* label;
        const char* name;
        Cost cost;
    };
    Row rows[] = {{kTextScreen.name, "text", {}},
                  {kGraphicsScreen.name, "graphics", {}},
                  {"glance at an unchanged screen", "glance", {}}};
    for (Row& row : rows) {
        row.cost = measure(row.name, runs);
        std::printf("%-44s %12.0f %10.3f %10zu\n", row.label, row.cost.instructions,
                    row.cost.microseconds, row.cost.bytes);
    }
    print_budget(rows[0].cost, rows[1].cost, rows[2].cost);
    return 0;
}
