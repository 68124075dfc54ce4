/*
 * Starts programs as child processes and measures them. run_headless feeds a child its keys
 * through a pipe and times it to its end, while PtyProgram keeps one on a pseudo-terminal and
 * gathers its output as the caller reads. Both start the child through exec_child, which gives it
 * a controlled environment. In PtyProgram reading fills output_, and take_new_bytes counts what
 * was added since it was last asked. paired_runs compares two kinds of run, and count_instructions
 * puts a command under callgrind and adds up the counts.
 */
#include "bench/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/deadline.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// User and system time together: 1 s and 250000 us give 1250 ms.
double cpu_ms_of(const rusage& usage) {
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const Environment& environment) {
    // Settings inherited from the calling shell would change what the program does, so they are
    // removed before the caller's own are set.
    for (const char* name : {"TUTOR_DISPLAY", "TUTOR_SCREEN_FD", "TUTOR_SNAPSHOT", "TUTOR_GRAPHICS",
                             "TUTOR_TERMINAL_MODE", "TMUX", "COLORTERM"}) {
        unsetenv(name);
    }
    // A later entry replaces an earlier one of the same name, so what run_headless and PtyProgram
    // append wins over the caller's.
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH, so the first argument must be a path to the program.
    execv(args[0], args.data());
    // Reached only if execv failed. _exit leaves alone the stdio buffers copied from the parent,
    // which exit would write out a second time.
    _exit(127);
}

// Takes a copy because it sorts. For an even count the middle two are averaged: 1, 2, 4, 9 give 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::string program_path(std::string_view name) {
    return std::string(TUTOR_BIN_DIR) + "/" + std::string(name);
}

RunTimes run_headless(const std::vector<std::string>& argv, std::string_view keys,
                      const Environment& environment, const std::function<void(pid_t)>& started) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {};
    // Taken before the fork, so the wall time includes starting the process.
    auto began = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_ends[0], STDIN_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);  // "Runtime error 100" at the end of the input
        close(pipe_ends[0]);
        // If the child kept this copy of the write end, its own input would never come to an end.
        close(pipe_ends[1]);
        Environment headless = environment;
        headless.emplace_back("TUTOR_DISPLAY", "headless");
        exec_child(argv, headless);
    }
    close(pipe_ends[0]);
    // Without this, writing to a child that has already ended would kill the benchmark. It applies
    // to the whole process and is not undone.
    signal(SIGPIPE, SIG_IGN);
    if (started)
        started(child);
    if (!keys.empty() && write(pipe_ends[1], keys.data(), keys.size()) < 0) {
        // The program ended before it read its keys: its time is still measured.
    }
    // Closing the last write end is what the child sees as the end of its keys.
    close(pipe_ends[1]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage would add up all the children
    // waited for so far.
    wait4(child, &status, 0, &usage);
    RunTimes times;
    times.wall_ms = milliseconds(Clock::now() - began);
    times.cpu_ms = cpu_ms_of(usage);
    times.exit_code = tutor_test::exit_code_of(status);
    return times;
}

PtyProgram::PtyProgram(const std::vector<std::string>& argv, int columns, int rows, int cell_width,
                       int cell_height, const Environment& environment) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The size in pixels follows from the cells: 80 x 25 cells of 8 x 16 make 640 x 400.
    size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
    size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
    // The child gets the new terminal as its input, output and error; the parent talks to it
    // through master_.
    const pid_t child = forkpty(&master_, nullptr, nullptr, &size);
    if (child == 0) {
        Environment terminal = environment;
        terminal.emplace_back("TERM", "xterm-256color");
        exec_child(argv, terminal);
    }
    child_ = tutor_test::ChildProcess(child);
}

PtyProgram::~PtyProgram() {
    child_.end();
    if (master_ >= 0)
        close(master_);
}

// True once the text has come; false on quiet_ms of silence, at the end of the output or past
// limit_ms. Empty text is never looked for, so such a call just gathers output. The limit is
// checked between waits and can be overrun by one quiet_ms.
bool PtyProgram::read_until(std::string_view text, int quiet_ms, int limit_ms) {
    tutor_test::Deadline deadline(limit_ms);
    std::size_t searched = output_.size();
    while (!deadline.passed()) {
        pollfd waiting{master_, POLLIN, 0};
        if (poll(&waiting, 1, quiet_ms) <= 0)
            return false;
        char bytes[65536];
        ssize_t got = ::read(master_, bytes, sizeof bytes);
        if (got <= 0)
            return false;
        output_.append(bytes, static_cast<std::size_t>(got));
        // The reply to the terminal's device query goes out once per program. The whole output is
        // searched, so a query split between two reads is still found.
        if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
            answered_ = true;
            send(answers_);
        }
        if (!text.empty()) {
            // Steps back by the text's length so that a match lying across two reads is not
            // missed: with 100 bytes searched and a text of 18, the search starts at 82.
            std::size_t from = searched > text.size() ? searched - text.size() : 0;
            if (output_.find(text, from) != std::string::npos)
                return true;
            searched = output_.size();
        }
    }
    return false;
}

void PtyProgram::send(std::string_view bytes) const {
    if (!bytes.empty() && ::write(master_, bytes.data(), bytes.size()) < 0) {
        // A program that has gone reads nothing more; its end is seen in wait_for_exit.
    }
}

int PtyProgram::wait_for_exit(int limit_ms) {
    tutor_test::Deadline deadline(limit_ms);
    while (!deadline.passed()) {
        // Output is read while waiting, since a child blocked on a full terminal buffer would
        // never exit.
        read_until_quiet(10, 10);
        rusage usage{};
        if (std::optional<int> exit_code = child_.exit_code_if_ended(&usage)) {
            cpu_ms_ = cpu_ms_of(usage);
            return *exit_code;
        }
    }
    // The limit passed with the child still running; cpu_ms_ is not touched.
    return -1;
}

std::size_t PtyProgram::take_new_bytes() {
    // Only the mark moves, and the bytes stay in output_: with 100 counted and 130 held, this
    // returns 30.
    std::size_t fresh = output_.size() - counted_;
    counted_ = output_.size();
    return fresh;
}

long long count_instructions(const std::vector<std::string>& argv,
                             const std::function<void(const std::vector<std::string>&)>& run) {
    namespace fs = std::filesystem;
    if (system("valgrind --version >/dev/null 2>&1") != 0)
        return -1;
    // BENCH_CALLGRIND_DIR keeps the counts, a file per process, for callgrind_annotate.
    const char* kept = std::getenv("BENCH_CALLGRIND_DIR");
    // Numbers the kept directories within this process, so that one call's counts do not mix with
    // the next.
    static int runs = 0;
    fs::path directory =
        kept != nullptr && *kept != '\0'
            ? fs::path(kept) / std::to_string(++runs)
            : fs::temp_directory_path() / ("tutor-bench-" + std::to_string(getpid()));
    fs::create_directories(directory);
    // The counts dumped at every fork, so that a forked child (the terminal's guard) counts
    // only what it runs itself, not what its parent ran before it.
    std::vector<std::string> counted = {"/usr/bin/env",
                                        "valgrind",
                                        "--tool=callgrind",
                                        "--trace-children=yes",
                                        "-q",
                                        "--dump-before=fork",
                                        "--callgrind-out-file=" + (directory / "out.%p").string()};
    counted.insert(counted.end(), argv.begin(), argv.end());
    run(counted);
    long long total = 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            // Only the first such line of a file is added, as a file with both would be counted
            // twice. "summary: 12345" adds 12345.
            if (line.starts_with("summary: ") || line.starts_with("totals: ")) {
                total += std::stoll(line.substr(line.find(' ') + 1));
                break;
            }
        }
    }
    if (kept == nullptr || *kept == '\0')
        fs::remove_all(directory);
    return total;
}

Paired paired_runs(int runs, const std::function<RunTimes()>& a,
                   const std::function<RunTimes()>& b) {
    a();  // a warm-up each: the files in the page cache, the libraries mapped once
    b();
    std::vector<double> a_wall, b_wall, a_cpu, b_cpu, wall_ratio, cpu_ratio;
    // The two alternate, so a slow spell of the machine falls on both sides alike.
    for (int i = 0; i < runs; ++i) {
        RunTimes x = a();
        RunTimes y = b();
        a_wall.push_back(x.wall_ms);
        b_wall.push_back(y.wall_ms);
        a_cpu.push_back(x.cpu_ms);
        b_cpu.push_back(y.cpu_ms);
        // Ratios are taken pair by pair: times 10, 20, 30 against 10, 10, 30 give 1, 2, 1 and a
        // median of 1, while the medians alone would give 2. A zero time below the line gives 0.
        wall_ratio.push_back(y.wall_ms > 0 ? x.wall_ms / y.wall_ms : 0);
        cpu_ratio.push_back(y.cpu_ms > 0 ? x.cpu_ms / y.cpu_ms : 0);
    }
    return {median(a_wall), median(b_wall), median(wall_ratio),
            median(a_cpu),  median(b_cpu),  median(cpu_ratio)};
}

}  // namespace bench
