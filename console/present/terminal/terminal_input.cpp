#include "console/present/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace console::term {
namespace {

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

bool TerminalInput::waiting() {
    // A byte, or the end of the input (a closed or hung-up one, /dev/null): a read would not
    // wait, and ends the program if it is the end.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return !typed_ahead_.empty() || poll(&input, 1, 0) > 0;
}

TerminalInput::Result TerminalInput::next(int timeout_ms) {
    if (!typed_ahead_.empty()) {
        auto byte = static_cast<std::uint8_t>(typed_ahead_.front());
        typed_ahead_.pop_front();
        return {Status::Byte, byte};
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!events_.before_wait())
            return {Status::Error};
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        int ready =
            poll(fds, wake_fd_ >= 0 ? 2 : 1, timeout_ms < 0 ? -1 : milliseconds_left(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return {Status::Error};
        }
        if (ready == 0)
            return {Status::Timeout};
        if (fds[1].revents & POLLIN) {
            char drained[64];
            while (::read(wake_fd_, drained, sizeof drained) > 0) {
            }
        }
        if (fds[0].revents & POLLNVAL)
            return {Status::Error};
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t byte = 0;
            ssize_t got = ::read(STDIN_FILENO, &byte, 1);
            if (got == 1)
                return {Status::Byte, byte};
            if (got == 0)
                return {Status::End};
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return errno == EIO ? Result{Status::End} : Result{Status::Error};  // EIO: hung up
        }
    }
}

}  // namespace console::term
