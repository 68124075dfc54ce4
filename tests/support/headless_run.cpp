/*
 * Runs a program to its end on prepared input and gathers what it left behind. run_headless makes
 * a temporary folder, names it to the child in TUTOR_SNAPSHOT, and starts the child with pipes for
 * its input and its errors. A feeder thread writes the keys while the calling thread drains
 * standard error, so neither pipe can fill up and stall the run. The folder is read only after the
 * child has ended, when its snapshot files are no longer being written by it.
 */
#include "tests/support/headless_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/deadline.h"

namespace tutor_test {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a snapshot without its
// .attr file just has no attribute rows.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The newline that ends the last line adds no empty line after it, but empty lines in between are
// kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

Snapshot load_snapshot(const fs::path& txt) {
    Snapshot snapshot;
    snapshot.name = txt.stem().string();
    // Cuts at the first dash only: "003-hexdec" has it at 3, so the program is what starts at 4,
    // "hexdec". Without a dash, npos + 1 wraps to 0 and the whole name is the program.
    snapshot.program = snapshot.name.substr(snapshot.name.find('-') + 1);
    snapshot.rows = lines_of(read_file(txt));
    fs::path base = txt;
    // Drops ".txt", leaving the common stem to which the other files of the snapshot add their own
    // endings.
    base.replace_extension();
    for (const std::string& line : lines_of(read_file(base.string() + ".attr"))) {
        std::vector<std::uint8_t> row;
        // Two hex digits make one attribute: "1f07" gives 0x1f and 0x07. An odd digit at the end
        // is ignored, while a pair that does not start as a hex number makes stoi throw.
        for (std::size_t i = 0; i + 1 < line.size(); i += 2) {
            row.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
        }
        snapshot.attrs.push_back(std::move(row));
    }
    // The picture decides whether this is a graphics snapshot: without it png_path stays empty,
    // graphics() is false and a .draw file is not looked at.
    if (fs::exists(base.string() + ".png")) {
        snapshot.png_path = base.string() + ".png";
        snapshot.drawing = lines_of(read_file(base.string() + ".draw"));
    }
    return snapshot;
}

std::vector<std::string> environment_for(const RunOptions& options, const std::string& snapshots) {
    std::vector<std::pair<std::string, std::string>> settings = {{"TUTOR_DISPLAY", "headless"},
                                                                 {"TUTOR_SNAPSHOT", snapshots}};
    for (const auto& entry : options.environment) {
        // An entry of the test replaces a default of the same name. The search also covers entries
        // added in earlier passes, so of two with the same name the last one wins.
        auto same = std::find_if(settings.begin(), settings.end(),
                                 [&](const auto& s) { return s.first == entry.first; });
        if (same != settings.end()) {
            same->second = entry.second;  // a test's own snapshot folder, say
        } else {
            settings.push_back(entry);
        }
    }
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        // A run of its own: no screen handed down from whoever runs the tests.
        if (name == "TUTOR_SCREEN_FD" || name == "TUTOR_SCREEN_SHM")
            continue;
        // An inherited variable that is set anew below is left out, for a name that stood twice in
        // the environment could be read with either value.
        bool replaced = std::any_of(settings.begin(), settings.end(),
                                    [&](const auto& s) { return s.first == name; });
        if (!replaced)
            result.push_back(text);
    }
    for (const auto& [name, value] : settings)
        result.push_back(name + "=" + value);
    return result;
}

}  // namespace

std::string Snapshot::row_trimmed(int r) const {
    std::string text = row(r);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string Snapshot::text() const {
    std::string all;
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r)
        all += row_trimmed(r) + "\n";
    return all;
}

// The pointers lead into this result's own snapshots: they hold only while the result lives and
// its vector is left alone.
std::vector<const Snapshot*> RunResult::of(std::string_view program) const {
    std::vector<const Snapshot*> found;
    for (const Snapshot& s : snapshots) {
        if (s.program == program)
            found.push_back(&s);
    }
    return found;
}

// The failure is recorded without stopping the test, and the path is returned all the same;
// starting it is then what fails.
std::string program_path(std::string_view name) {
    std::string path = std::string(TUTOR_BIN_DIR) + "/" + std::string(name);
    if (access(path.c_str(), X_OK) != 0)
        ADD_FAILURE() << name << " is missing from " << TUTOR_BIN_DIR;
    return path;
}

testing::AssertionResult programs_built(std::initializer_list<std::string_view> names) {
    std::string missing;
    for (std::string_view name : names) {
        if (access((std::string(TUTOR_BIN_DIR) + "/" + std::string(name)).c_str(), X_OK) != 0)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    if (missing.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "missing from " << TUTOR_BIN_DIR << ": " << missing;
}

std::string padded(std::string_view text, std::size_t width) {
    std::size_t characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so this counts
    // characters, not bytes. "né" is 3 bytes but 2 characters: padded to 4 it gets 2 blanks. Text
    // already wider is returned uncut.
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    std::string result(text);
    if (characters < width)
        result.append(width - characters, ' ');
    return result;
}

namespace {

// A program started headless: its keys fed into its standard input by a thread of their own,
// its standard error read here.
struct HeadlessChild {
    ChildProcess process;
    // The read end of the pipe; wait_for_end closes it.
    int errors = -1;
    // Must be joined before the struct goes away: destroying a joinable thread terminates the test
    // program.
    std::thread feeder;
};

HeadlessChild start_headless(const std::string& path, std::string_view keys,
                             const RunOptions& options, const std::string& snapshots) {
    int input[2], errors[2];
    if (pipe(input) != 0 || pipe(errors) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // The actions run in the order they were added, so these closes come after the copies to 0 and
    // 2 are made. A child that kept input[1] would itself hold its keyboard open and never meet
    // the end of its input.
    for (int fd : {input[0], input[1], errors[0], errors[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    if (!options.working_directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
    }

    std::string name = path.substr(path.find_last_of('/') + 1);
    std::vector<std::string> environment = environment_for(options, snapshots);
    // Holds pointers into the strings of `environment`, which must therefore stay unchanged until
    // the spawn is done.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies. As long as this process held errors[1], reading the errors
    // would never come to an end.
    close(input[0]);
    close(errors[1]);
    if (failed != 0) {
        close(input[1]);
        close(errors[0]);
        throw std::runtime_error("cannot start " + path);
    }

    HeadlessChild child{ChildProcess(pid), errors[0], {}};
    // The thread owns a copy of the keys and the write end of the pipe. Closing it after the last
    // byte gives the program the end of its input; a failed write, as when the program has gone,
    // ends the feeding early.
    child.feeder = std::thread([fd = input[1], bytes = std::string(keys)] {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        close(fd);
    });
    return child;
}

// Reads the child's standard error until it ends and waits for the child to end: its exit
// code, -1 when it was still running at the deadline (it is killed).
int wait_for_end(HeadlessChild& child, std::string& error_output, int timeout_ms) {
    int exit_code = -1;
    Deadline deadline(timeout_ms);
    char buffer[4096];
    bool errors_open = true;
    while (!deadline.passed()) {
        // Standard error, until it ends; then the clock paces the wait for the end.
        if (errors_open) {
            pollfd waiting{child.errors, POLLIN, 0};
            if (poll(&waiting, 1, deadline.step_ms(100)) > 0) {
                ssize_t n = read(child.errors, buffer, sizeof buffer);
                if (n > 0) {
                    error_output.append(buffer, static_cast<std::size_t>(n));
                    // While output keeps coming, read on without asking about the exit; the
                    // deadline still bounds the loop.
                    continue;
                }
                // A read of 0 bytes is the end of the errors, and an interrupted read is tried
                // again. With the pipe ended, poll would return at once each time, hence the sleep
                // in the other branch.
                errors_open = n < 0 && errno == EINTR;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(deadline.step_ms(5)));
        }
        // Asked even while the errors are open: a program the child started may hold the pipe
        // after the child itself has ended.
        if (std::optional<int> ended = child.process.exit_code_if_ended()) {
            exit_code = *ended;
            break;
        }
    }
    // The child is ended before the join: with it gone, a feeder stuck on a full pipe can get its
    // write refused and finish.
    child.process.end();
    child.feeder.join();
    ssize_t n = 0;
    // Picks up what was written between the last read above and the end.
    while ((n = read(child.errors, buffer, sizeof buffer)) > 0)
        error_output.append(buffer, static_cast<std::size_t>(n));
    close(child.errors);
    return exit_code;
}

}  // namespace

std::vector<Snapshot> snapshots_in(const std::string& folder) {
    std::vector<fs::path> texts;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt")
            texts.push_back(entry.path());
    }
    // A directory is listed in no particular order. The number in front of the names, padded with
    // zeros, makes the order of names the order of writing: "002-" comes before "010-".
    std::sort(texts.begin(), texts.end());
    std::vector<Snapshot> snapshots;
    for (const auto& txt : texts)
        snapshots.push_back(load_snapshot(txt));
    return snapshots;
}

RunResult run_headless(std::string_view program, std::string_view keys, const RunOptions& options) {
    ::signal(SIGPIPE, SIG_IGN);
    RunResult result;
    result.files = std::make_shared<const TempDir>("tutor-snapshots");
    const fs::path& snapshots = result.files->path();
    // A name with a slash is taken as a path as it stands; a bare name is looked up in the build.
    std::string path =
        program.find('/') == std::string_view::npos ? program_path(program) : std::string(program);
    HeadlessChild child = start_headless(path, keys, options, snapshots.string());
    result.exit_code = wait_for_end(child, result.error_output, options.timeout_ms);
    // Reads the folder made here even when the options set another TUTOR_SNAPSHOT; a test that
    // does so calls snapshots_in on its own folder.
    result.snapshots = snapshots_in(snapshots.string());
    return result;
}

}  // namespace tutor_test
