#include "web/pty_child.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace web {

namespace {

winsize to_winsize(const TerminalSize& size) {
    winsize w{};
    w.ws_col = static_cast<unsigned short>(size.columns);
    w.ws_row = static_cast<unsigned short>(size.rows);
    w.ws_xpixel = static_cast<unsigned short>(size.width_px);
    w.ws_ypixel = static_cast<unsigned short>(size.height_px);
    return w;
}

// The whole environment of a session: nothing of the server's own reaches the learner's run.
constexpr std::array<const char*, 5> kEnvironment = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                                     "LANG=C.UTF-8", "PATH=/usr/bin:/bin", nullptr};

}  // namespace

std::optional<PtyChild> start_in_pty(const std::string& program, const TerminalSize& size,
                                     std::string& error) {
    winsize w = to_winsize(size);
    // Everything the child needs is ready before the fork: after it, only calls that are safe
    // there are made.
    std::array<char*, 2> arguments = {const_cast<char*>("tutor"), nullptr};
    sigset_t none;
    sigemptyset(&none);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &w);
    if (pid < 0) {
        error = std::string("forkpty: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (pid == 0) {
        // forkpty made this process the leader of a new session on the pty.
        for (int s = 1; s < NSIG; ++s)
            signal(s, SIG_DFL);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        close_range(3, ~0U, 0);
        if (chdir("/") != 0)
            _exit(127);
        execve(program.c_str(), arguments.data(), const_cast<char* const*>(kEnvironment.data()));
        _exit(127);
    }
    int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return PtyChild{pid, master};
}

void set_pty_size(int master_fd, const TerminalSize& size) {
    winsize w = to_winsize(size);
    ioctl(master_fd, TIOCSWINSZ, &w);
}

bool signal_group(pid_t leader, int signal) {
    return leader > 0 && kill(-leader, signal) == 0;
}

}  // namespace web
