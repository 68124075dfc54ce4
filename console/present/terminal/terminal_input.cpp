#include "console/present/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include "console/input/sequences.h"

namespace console::term {
namespace {

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Whether a read of standard input would not wait: bytes, or its end.
bool input_ready() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

}  // namespace

void TerminalInput::keep_keys() {
    std::string keys = reader_.take_keys();
    if (keys.empty())
        return;
    bool counting = events_.keys_count();
    // From the terminal, as many keys wait as the PC's keyboard held: a paste or a held key
    // keeps a program busy only as long as it takes those. A file of keys is not bounded.
    std::size_t waiting = from_terminal_ ? keys_in(typed_ahead_.bytes()) : 0;
    for (std::string_view rest = keys; !rest.empty();) {
        std::string_view key = rest.substr(0, key_length(rest));
        rest.remove_prefix(key.size());
        auto first = static_cast<std::uint8_t>(key[0]);
        bool acts_on_run = first == kBreakByte || first == kSuspendByte;
        if (!acts_on_run && (!counting || (from_terminal_ && waiting >= keys_ahead_)))
            continue;
        for (char c : key)
            typed_ahead_.push(static_cast<std::uint8_t>(c));
        waiting = first == kBreakByte ? 1 : waiting + 1;
    }
}

bool TerminalInput::reads_on() const {
    // A full queue takes no more from a file of keys, which would be lost; from the
    // terminal it goes on reading, so that a Ctrl-C behind them is seen.
    return from_terminal_ || typed_ahead_.size() < TypedAhead::kCapacity;
}

TerminalInput::Wait TerminalInput::take_in() {
    // Everything there is at once: a Ctrl-C behind a thousand pasted keys is seen now, and
    // what a program does not take stays queued for the next one.
    std::uint8_t bytes[1024];
    std::size_t room = from_terminal_
                           ? sizeof bytes
                           : std::min(sizeof bytes, TypedAhead::kCapacity - typed_ahead_.size());
    ssize_t got = ::read(STDIN_FILENO, bytes, room);
    if (got == 0 || (got < 0 && errno == EIO)) {  // EIO: the terminal hung up
        ended_ = true;
        reader_.give_up_sequence();
        keep_keys();
        return Wait::Ended;
    }
    if (got < 0)
        return errno == EINTR || errno == EAGAIN ? Wait::Event : Wait::Failed;
    std::int64_t now = monotonic_ms();
    for (ssize_t i = 0; i < got; ++i)
        reader_.feed(bytes[i], now);
    held_until_.reset();
    keep_keys();
    if (Answers answers = reader_.take_answers(); answers.any)
        events_.answered(answers);
    return Wait::Event;
}

int TerminalInput::sequence_wait_ms() const {
    if (!reader_.in_sequence())
        return -1;
    if (!held_until_)
        return kSequenceTimeoutMs;
    return static_cast<int>(std::clamp<std::int64_t>(*held_until_ - monotonic_ms(), 0, 60000));
}

TerminalInput::Wait TerminalInput::wait(int timeout_ms) {
    if (ended_)
        return Wait::Ended;
    if (!events_.before_wait())
        return Wait::Failed;
    // A sequence begun that stops arriving was typed (a lone Escape, say): it is looked at
    // again after a sequence's time, or, held as the beginning of an answer, when that answer
    // is no longer awaited.
    int sequence_ms = sequence_wait_ms();
    bool stalling = sequence_ms >= 0 && (timeout_ms < 0 || timeout_ms >= sequence_ms);
    int wait_ms = stalling ? sequence_ms : timeout_ms;
    pollfd fds[2] = {{reads_on() ? STDIN_FILENO : -1, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    int ready = poll(fds, 2, wait_ms);
    if (ready < 0)
        return errno == EINTR ? Wait::Event : Wait::Failed;
    if (ready == 0) {
        if (!stalling)
            return Wait::Timeout;
        held_until_ = reader_.stalled(monotonic_ms());
        keep_keys();
        return Wait::Event;
    }
    if (fds[1].revents & POLLIN) {
        char drained[64];
        while (::read(wake_fd_, drained, sizeof drained) > 0) {
        }
    }
    if (fds[0].revents & POLLNVAL) {
        // No standard input at all (closed): no key can come, as at its end.
        ended_ = true;
        return Wait::Ended;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
        return take_in();
    return Wait::Event;
}

bool TerminalInput::break_arrived() {
    if (!ended_ && reads_on() && input_ready())
        take_in();
    return break_waiting();
}

TerminalInput::Result TerminalInput::next(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!typed_ahead_.empty())
            return {Status::Byte, typed_ahead_.pop()};
        if (ended_)
            return {Status::End};
        switch (wait(timeout_ms < 0 ? -1 : milliseconds_left(deadline))) {
            case Wait::Failed:
                return {Status::Error};
            case Wait::Timeout:
                return {Status::Timeout};
            case Wait::Event:
            case Wait::Ended:
                break;
        }
    }
}

bool TerminalInput::waiting() {
    // A key, or the end of the input (a closed or hung-up one, /dev/null): a read would not
    // wait, and ends the program if it is the end. Bounded: each round takes in what has
    // arrived, or gives a sequence up.
    for (int round = 0; round < 64 && typed_ahead_.empty() && !ended_; ++round) {
        bool more = reads_on() && input_ready();
        if (!more && (!reader_.in_sequence() || held_until_))
            break;  // nothing to read, or only the beginning of an answer held
        if (wait(more ? 0 : kSequenceTimeoutMs) == Wait::Failed)
            break;
    }
    return !typed_ahead_.empty() || ended_;
}

}  // namespace console::term
