// A program a test or a benchmark has started, ended with it: whatever way the test leaves,
// the child is killed and reaped, so that no test leaves a program running or a zombie.
// Header only, for the benchmarks too.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <optional>

namespace tutor_test {

// A shell's exit code for a wait status: the program's own, or 128 and the signal that ended
// it.
inline int exit_code_of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ChildProcess {
  public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            end();
            pid_ = other.pid_;
            other.pid_ = -1;
        }
        return *this;
    }
    ~ChildProcess() { end(); }

    // Whether it was started and has not been reaped yet.
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Its exit code once it has ended, reaped here (with its resource use in `usage`); none
    // while it runs.
    std::optional<int> exit_code_if_ended(rusage* usage = nullptr) {
        int status = 0;
        if (pid_ <= 0 || wait4(pid_, &status, WNOHANG, usage) != pid_)
            return std::nullopt;
        pid_ = -1;
        return exit_code_of(status);
    }

    // Kills it and reaps it; nothing when it has been reaped already.
    void end() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace tutor_test
