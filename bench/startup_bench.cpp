// What a program costs from its start to its end against a bare C++ program built with the
// same flags (bench/bare.cpp), as instructions counted by callgrind (the same on every run)
// and as paired runs timed side by side (medians of the ratios):
//
//   hexdec, dechex   headless, started and ended at once by the end of their input
//   dechex on a pty  at 80 x 30 in a terminal that shows no pictures (cell rendering): its
//                    first screen, then Ctrl-C; the bare program in the same pty
//   bindec, octdec, hexdec conversions: a demonstration of a long number, headless
//   tutor            headless, from its start (the opening, the theory pages) to the end of
//                    its input
//
// and how a conversion grows with its number: hexdec with 30 + 30 digits against 1 + 1, in
// instructions (linear growth keeps the ratio near 1).
//
// Usage: startup_bench [RUNS]   (paired runs per figure, 20 by default)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/program_run.h"

namespace {

using bench::program_path;
using bench::PtyProgram;
using bench::RunTimes;

constexpr std::string_view kPlainTerminalAnswers = "\x1b[?62;22c";  // device attributes only
constexpr std::string_view kModeQuestion = "Будете переводить сами ? (y/n):";

RunTimes on_pty(const std::vector<std::string>& argv, bool tool) {
    auto started = std::chrono::steady_clock::now();
    PtyProgram program(argv, 80, 30, 8, 16);
    program.answer_queries_with(std::string(kPlainTerminalAnswers));
    if (tool) {
        program.read_until(kModeQuestion, 20000, 60000);
        program.send("\x03");  // Ctrl-C
    }
    RunTimes times;
    times.exit_code = program.wait_for_exit(60000);
    times.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    times.cpu_ms = program.cpu_ms();
    return times;
}

struct Figure {
    const char* name;
    std::string program;
    std::string keys;  // headless
    bool pty = false;
};

void report(const Figure& figure, int runs) {
    std::vector<std::string> tool{program_path(figure.program)};
    std::vector<std::string> bare{program_path("bench_bare")};
    auto run = [&](bool is_tool) {
        return [&figure, is_tool](const std::vector<std::string>& argv) {
            if (figure.pty)
                on_pty(argv, is_tool);
            else
                bench::run_headless(argv, is_tool ? figure.keys : "");
        };
    };
    long long tool_count = bench::count_instructions(tool, run(true));
    long long bare_count = bench::count_instructions(bare, run(false));
    auto timed = [&](const std::vector<std::string>& argv, bool is_tool) {
        return [&figure, argv, is_tool] {
            return figure.pty ? on_pty(argv, is_tool)
                              : bench::run_headless(argv, is_tool ? figure.keys : "");
        };
    };
    bench::Paired paired = bench::paired_runs(runs, timed(tool, true), timed(bare, false));
    std::printf("%-34s", figure.name);
    if (tool_count > 0 && bare_count > 0) {
        std::printf(" %11lld %9lld %6.2f x", tool_count, bare_count,
                    static_cast<double>(tool_count) / static_cast<double>(bare_count));
    } else {
        std::printf(" %11s %9s %8s", "-", "-", "-");
    }
    std::printf(" %8.2f %7.2f %6.2f x %7.2f x\n", paired.a_wall_ms, paired.b_wall_ms,
                paired.wall_ratio, paired.cpu_ratio);
}

// hexdec over 30 + 30 digits against 1 + 1.
void report_growth() {
    auto count = [](const std::string& keys) {
        return bench::count_instructions(
            {program_path("hexdec")},
            [&](const std::vector<std::string>& argv) { bench::run_headless(argv, keys); });
    };
    std::string digits(30, 'f');
    long long long_number = count("n" + digits + "\r" + digits + "\rxn");
    long long short_number = count("nf\rf\rxn");
    std::printf("\n%-34s %11lld %9lld %6.2f x\n", "hexdec 30 + 30 against 1 + 1 digits",
                long_number, short_number,
                short_number > 0
                    ? static_cast<double>(long_number) / static_cast<double>(short_number)
                    : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const Figure figures[] = {
        {"hexdec headless, no keys", "hexdec", ""},
        {"dechex headless, no keys", "dechex", ""},
        {"dechex on a pty 80x30, cells", "dechex", "", true},
        {"bindec 30 + 30 digits", "bindec",
         "n" + std::string(30, '1') + "\r" + std::string(30, '1') + "\rxn"},
        {"octdec 20 + 20 digits", "octdec",
         "n" + std::string(20, '7') + "\r" + std::string(20, '7') + "\rxn"},
        {"hexdec 1a.8 (the road)", "hexdec", "n1a\r8\rxn"},
        {"hexdec 15 + 15 digits", "hexdec",
         "n" + std::string(15, 'f') + "\r" + std::string(15, 'f') + "\rxn"},
        {"tutor headless, to the end of input", "tutor", ""},
    };
    std::printf("%-34s %11s %9s %8s %8s %7s %8s %9s\n", "figure", "instr", "bare", "ratio",
                "wall ms", "bare", "wall", "cpu");
    for (const Figure& figure : figures)
        report(figure, runs);
    report_growth();
    return 0;
}
