#include "console/present/terminal/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace console::term {
namespace {

// What the guard is told, a message at a time, each one write of at most PIPE_BUF bytes:
// kLeaveBytes, a length byte and the bytes; or kStandDown.
constexpr char kLeaveBytes = 'B';
constexpr char kStandDown = 'D';
constexpr int kGuardInput = 3;  // the guard's descriptor of the pipe, the others closed

// Reads exactly `length` bytes, or fails at the end of the pipe.
bool read_exactly(char* into, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(kGuardInput, into + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void guard(const termios& mode, std::uint32_t& given_back) {
    prctl(PR_SET_NAME, "tutor-guard");
    // It stays in the run's process group, so that a signal to the whole run ends it too, but
    // it never stops (a stopped guard could not give anything back), nor takes Ctrl-C, and
    // sets the mode even from the background.
    for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTOU, SIGTTIN, SIGPIPE})
        signal(s, SIG_IGN);
    char leave[256];
    std::size_t leave_length = 0;
    for (;;) {
        char tag = 0;
        if (!read_exactly(&tag, 1))
            break;  // the program died
        if (tag == kStandDown)
            _exit(0);
        unsigned char length = 0;
        if (tag != kLeaveBytes || !read_exactly(reinterpret_cast<char*>(&length), 1) ||
            !read_exactly(leave, length)) {
            break;
        }
        leave_length = length;
    }
    if (claim_giving_back_of_run(given_back)) {
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        for (std::size_t done = 0; done < leave_length;) {
            ssize_t n = ::write(STDOUT_FILENO, leave + done, leave_length - done);
            if (n <= 0 && errno != EINTR)
                break;
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }
    _exit(0);
}

}  // namespace

bool claim_giving_back_of_run(std::uint32_t& given_back) {
    std::uint32_t none = 0;
    return std::atomic_ref<std::uint32_t>(given_back).compare_exchange_strong(none, 1);
}

void TerminalGuard::start(const termios& mode, std::uint32_t& given_back) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[1]);
        if (dup2(ends[0], kGuardInput) < 0)
            _exit(0);
        close_range(kGuardInput + 1, ~0U, 0);
        guard(mode, given_back);
    }
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return;
    }
    // The program never waits for its guard: a message that does not fit is dropped.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    fd_ = ends[1];
}

void TerminalGuard::tell(std::string_view leave_bytes) const {
    if (fd_ < 0)
        return;
    char message[2 + 255];
    std::size_t length = leave_bytes.size() < 255 ? leave_bytes.size() : 255;
    message[0] = kLeaveBytes;
    message[1] = static_cast<char>(length);
    std::memcpy(message + 2, leave_bytes.data(), length);
    [[maybe_unused]] ssize_t ignored = ::write(fd_, message, 2 + length);
}

void TerminalGuard::stand_down() {
    if (fd_ < 0)
        return;
    [[maybe_unused]] ssize_t ignored = ::write(fd_, &kStandDown, 1);
    close(fd_);
    fd_ = -1;
}

}  // namespace console::term
