/*
 * Starts a program and leaves it running while the test reads its screen from shared memory and
 * writes keys into a pipe. One constructor creates the memory, lets the test prepare it and names
 * it in the environment, all before the start; the other leaves memory_ empty. The program draws
 * in its own time, so a test first waits with wait_until for the state it wants and then looks at
 * rows, attributes or pixels.
 */
#include "tests/support/live_screen.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "console/screen/cp866.h"
#include "tests/support/deadline.h"
#include "tests/support/headless_run.h"

namespace tutor_test {

LiveScreen::LiveScreen(std::string_view program,
                       std::vector<std::pair<std::string, std::string>> environment,
                       const std::function<void(console::Screen&)>& prepare) {
    memory_.emplace();
    // Inherited by the program, as a started program inherits the shell's screen.
    if (prepare)
        prepare(memory_->memory().screen);
    environment.push_back(memory_->variable());
    start(program, std::move(environment));
}

LiveScreen::LiveScreen(OwnMemory, std::string_view program,
                       std::vector<std::pair<std::string, std::string>> environment) {
    start(program, std::move(environment));
}

void LiveScreen::start(std::string_view program,
                       std::vector<std::pair<std::string, std::string>> environment) {
    ::signal(SIGPIPE, SIG_IGN);  // keys pressed after the program ended are lost, not fatal
    int keys[2];
    // Close-on-exec keeps both ends out of the program except for the copy made as its standard
    // input. If it inherited the write end, end_keys could not bring it the end of its input.
    if (pipe2(keys, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    keys_fd_ = keys[1];

    environment.emplace_back("TUTOR_DISPLAY", "headless");
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        // Drops all settings of this family that the test runner has; only those in `environment`
        // reach the program.
        if (name.starts_with("TUTOR_"))
            continue;
        entries.push_back(text);
    }
    for (const auto& [name, value] : environment)
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, keys[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program_path(program);
    std::string name(program);
    char* argv[] = {name.data(), nullptr};
    started_at_ = std::chrono::steady_clock::now();
    pid_t child = -1;
    // A failed start does not throw: child_ stays as it was, and the test asks started().
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data()) == 0)
        child_ = ChildProcess(child);
    posix_spawn_file_actions_destroy(&actions);
    close(keys[0]);
}

LiveScreen::~LiveScreen() {
    // Ended before the pipe is closed, so that the program does not meet an end of input and act
    // on it.
    child_.end();
    if (keys_fd_ >= 0)
        close(keys_fd_);
}

// Each cell holds one CP866 byte, which may take several bytes in UTF-8: compare characters, not
// the string's length.
std::string LiveScreen::row(int r) const {
    std::string text;
    for (const console::Cell& cell :
         memory_->memory().screen.cells.at(static_cast<std::size_t>(r - 1))) {
        console::append_utf8(text, console::kCp866ToUnicode[cell.ch]);
    }
    return text;
}

std::uint8_t LiveScreen::attr(int x, int y) const {
    return memory_->memory()
        .screen.cells.at(static_cast<std::size_t>(y - 1))
        .at(static_cast<std::size_t>(x - 1))
        .attr.bits;
}

// Copies pixel by pixel while the program may still be drawing, so the picture need not show a
// single instant.
Picture LiveScreen::picture() const {
    Picture picture;
    for (int y = 0; y < Picture::kHeight; ++y) {
        for (int x = 0; x < Picture::kWidth; ++x) {
            picture.set(x, y,
                        memory_->memory().screen.frame[static_cast<std::size_t>(y)]
                                                      [static_cast<std::size_t>(x)]);
        }
    }
    return picture;
}

bool LiveScreen::wait_until(const std::function<bool(const LiveScreen&)>& condition,
                            int timeout_ms) const {
    return eventually([&] { return condition(*this); }, timeout_ms, 10);
}

// A pipe may take only part of the bytes, so the rest is offered again. After end_keys the
// descriptor is -1, the write fails and the keys are dropped.
void LiveScreen::press(std::string_view keys) const {
    while (!keys.empty()) {
        ssize_t written = write(keys_fd_, keys.data(), keys.size());
        if (written <= 0)
            return;
        keys.remove_prefix(static_cast<std::size_t>(written));
    }
}

void LiveScreen::end_keys() {
    if (keys_fd_ >= 0)
        close(keys_fd_);
    // Keeps the destructor from closing the descriptor a second time, when its number may belong
    // to another file.
    keys_fd_ = -1;
}

int LiveScreen::wait_for_exit(int timeout_ms) {
    if (!child_.running())
        return -1;
    std::optional<int> exit_code;
    // The condition also stores the exit code it finds; if none is found in time, the optional
    // stays empty and becomes -1 below.
    eventually([&] { return (exit_code = child_.exit_code_if_ended()).has_value(); }, timeout_ms,
               10);
    child_.end();  // one that did not end in time
    return exit_code.value_or(-1);
}

std::chrono::milliseconds LiveScreen::running_for() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started_at_);
}

}  // namespace tutor_test
