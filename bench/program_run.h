// Running a program of the build the way the benchmarks measure it: headless with its keys on
// a pipe, or on a pseudo-terminal whose other side is the benchmark, answering the start-up
// queries as a terminal would. Each run gives its exit code, its wall-clock and processor time
// and what it wrote.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace bench {

using Environment = std::vector<std::pair<std::string, std::string>>;

std::string program_path(std::string_view name);

struct RunTimes {
    int exit_code = -1;
    double wall_ms = 0;
    double cpu_ms = 0;  // user and system, children included
};

// Runs argv headless: `keys` on standard input, then its end; standard output thrown away.
// `started` is told the program's process id before the keys are sent.
RunTimes run_headless(const std::vector<std::string>& argv, std::string_view keys,
                      const Environment& environment = {},
                      const std::function<void(pid_t)>& started = {});

// A program on a pseudo-terminal of the given size.
class PtyProgram {
  public:
    PtyProgram(const std::vector<std::string>& argv, int columns, int rows, int cell_width,
               int cell_height, const Environment& environment = {});
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool started() const { return child_.running(); }
    // Reads what the program writes until `text` has come (true), or nothing more came for
    // `quiet_ms`, or `limit_ms` passed. The start-up queries are answered with `answers` when
    // their last one arrives.
    bool read_until(std::string_view text, int quiet_ms, int limit_ms);
    void read_until_quiet(int quiet_ms, int limit_ms) { read_until({}, quiet_ms, limit_ms); }
    void send(std::string_view bytes) const;
    // Waits for the end of the program: its exit code, -1 when killed after `limit_ms`.
    int wait_for_exit(int limit_ms);

    void answer_queries_with(std::string answers) { answers_ = std::move(answers); }
    // Everything written so far; and the bytes since the last call.
    const std::string& output() const { return output_; }
    std::size_t take_new_bytes();
    double cpu_ms() const { return cpu_ms_; }

  private:
    std::string answers_;
    int master_ = -1;
    tutor_test::ChildProcess child_;
    std::string output_;
    std::size_t counted_ = 0;
    bool answered_ = false;
    double cpu_ms_ = 0;
};

// Instructions executed by argv and every process it starts, counted by callgrind, each once: a
// forked child (the terminal's guard) from its fork on, its parent's counts up to the fork
// dumped apart; -1 when valgrind cannot be run. `run` runs the command line it is given (headless
// or on a pty). With BENCH_CALLGRIND_DIR set, the counts are kept there, in a folder for each call
// (1, 2 ...).
long long count_instructions(const std::vector<std::string>& argv,
                             const std::function<void(const std::vector<std::string>&)>& run);

// Medians of paired runs: A and B in turn, so that a drift of the machine's speed touches both.
struct Paired {
    double a_wall_ms = 0, b_wall_ms = 0, wall_ratio = 0;
    double a_cpu_ms = 0, b_cpu_ms = 0, cpu_ratio = 0;
};
Paired paired_runs(int runs, const std::function<RunTimes()>& a,
                   const std::function<RunTimes()>& b);

}  // namespace bench
