#include "tests/support/played_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tutor_test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

winsize size_of(int columns, int rows, int cell_width, int cell_height) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
    size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
    return size;
}

int milliseconds_until(Clock::time_point when) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

}  // namespace

PlayedTerminal::PlayedTerminal(const std::string& program, PlayedTerminalOptions options)
    : options_(std::move(options)), columns_(options_.columns), rows_(options_.rows) {
    winsize size = size_of(columns_, rows_, options_.cell_width, options_.cell_height);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
        if (options_.term != nullptr) {
            setenv("TERM", options_.term, 1);
        } else {
            unsetenv("TERM");
        }
        for (const char* name : {"TUTOR_DISPLAY", "TUTOR_SCREEN_FD", "TUTOR_SNAPSHOT",
                                 "TUTOR_GRAPHICS", "TUTOR_TERMINAL_MODE", "TMUX", "COLORTERM"}) {
            unsetenv(name);
        }
        for (const auto& [name, value] : options_.environment)
            setenv(name.c_str(), value.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

PlayedTerminal::PlayedTerminal(const std::string& program, std::string_view answers, int columns,
                               int rows, int cell_width, int cell_height, const char* term)
    : PlayedTerminal(program, [&] {
          PlayedTerminalOptions options;
          options.columns = columns;
          options.rows = rows;
          options.cell_width = cell_width;
          options.cell_height = cell_height;
          options.term = term;
          options.answers = std::string(answers);
          return options;
      }()) {}

PlayedTerminal::~PlayedTerminal() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0)
        close(master_);
}

int PlayedTerminal::next_wait(int wait_ms) const {
    if (queried_ && !answered_)
        return std::min(wait_ms, milliseconds_until(answer_at_));
    return wait_ms;
}

bool PlayedTerminal::read_some(int wait_ms) {
    if (queried_ && !answered_ && Clock::now() >= answer_at_) {
        answered_ = true;
        send(options_.answers);
    }
    pollfd waiting{master_, POLLIN, 0};
    int ready = poll(&waiting, 1, next_wait(wait_ms));
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char bytes[65536];
    ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0)
        return got < 0 && errno == EINTR;  // EIO: the program's side is closed
    std::size_t from = output_.size();
    output_.append(bytes, static_cast<std::size_t>(got));
    react(from);
    return true;
}

void PlayedTerminal::react(std::size_t from) {
    // Sequences may arrive split: look again from a little before the new bytes.
    std::size_t start = std::min(scanned_, from);
    std::string_view text(output_);
    if (!queried_) {
        std::size_t at = text.find(kDeviceAttributesQuery, start);
        if (at != std::string_view::npos) {
            queried_ = true;
            probe_end_ = at + kDeviceAttributesQuery.size();
            answer_at_ = Clock::now() + std::chrono::milliseconds(options_.answer_delay_ms);
            if (options_.answer_delay_ms == 0) {
                answered_ = true;
                send(options_.answers);
            }
        }
    }
    // "CSI 8 ; rows ; columns t"
    for (std::size_t at = text.find("\x1b[8;", start); at != std::string_view::npos;
         at = text.find("\x1b[8;", at + 1)) {
        std::size_t end = text.find('t', at);
        if (end == std::string_view::npos) {
            scanned_ = at;
            return;
        }
        int rows = 0, columns = 0;
        std::string body(text.substr(at + 4, end - at - 4));
        if (std::sscanf(body.c_str(), "%d;%d", &rows, &columns) == 2) {
            size_requests_.emplace_back(columns, rows);
            if (options_.honours_resize)
                resize(columns, rows);
        }
    }
    scanned_ = output_.size() >= 3 ? output_.size() - 3 : 0;  // a request's start may be split
}

void PlayedTerminal::read_until_quiet(int quiet_ms, int limit_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    auto quiet_since = Clock::now();
    std::size_t seen = output_.size();
    while (Clock::now() < deadline) {
        if (!read_some(std::min(quiet_ms, std::max(1, milliseconds_until(deadline)))))
            return;
        if (output_.size() != seen) {
            seen = output_.size();
            quiet_since = Clock::now();
        } else if (Clock::now() - quiet_since >= std::chrono::milliseconds(quiet_ms) &&
                   (!queried_ || answered_)) {
            return;
        }
    }
}

bool PlayedTerminal::read_until_text(std::string_view text, int timeout_ms) {
    std::size_t from = output_.size();
    return read_until(
        [&](std::string_view output) {
            return output.find(text, std::min(from, output.size())) != std::string_view::npos;
        },
        timeout_ms);
}

void PlayedTerminal::send(std::string_view bytes) const {
    if (!bytes.empty() && ::write(master_, bytes.data(), bytes.size()) < 0)
        ADD_FAILURE() << "write failed";
}

void PlayedTerminal::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    winsize size = size_of(columns, rows, options_.cell_width, options_.cell_height);
    ioctl(master_, TIOCSWINSZ, &size);  // the program's side gets SIGWINCH
}

int PlayedTerminal::wait_for_exit(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == child_) {
            child_ = 0;
            read_until_quiet(20, 200);  // what it wrote last
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline)
            return -1;
        if (!read_some(20))
            usleep(1000);  // the program's side is closed: only its end is left to come
    }
}

std::string_view PlayedTerminal::shown() const {
    return std::string_view(output_).substr(std::min(probe_end_, output_.size()));
}

}  // namespace tutor_test
