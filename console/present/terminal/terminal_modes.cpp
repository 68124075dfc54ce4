#include "console/present/terminal/terminal_modes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/present/terminal/terminal_guard.h"
#include "console/system/process.h"

namespace console::term {
namespace {

// The learner's terminal mode, handed down by the run's first program to those it starts.
constexpr const char* kLearnerModeVariable = "TUTOR_TERMINAL_MODE";

// What the signal handlers need, prepared beforehand so that they make only
// async-signal-safe calls. One program has one terminal presenter.
struct SignalState {
    volatile sig_atomic_t active = 0;        // the presenter has set the terminal up
    volatile sig_atomic_t handing_over = 0;  // a started program has the terminal now
    volatile sig_atomic_t writes_allowed = 1;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
    volatile sig_atomic_t given_back = 0;  // the terminal is the learner's already, for a stop
    int wake_read = -1, wake_write = -1;   // self-pipe: wakes the key wait
    bool has_modes = false;
    termios found_mode{};  // given back at the end
    termios user_mode{};   // the learner's own, given back while suspended
    termios raw_mode{};
    char end_bytes[64]{};  // written when a signal ends the program
    std::size_t end_length = 0;
    char suspend_bytes[64]{};  // written before the run stops for Ctrl-Z
    std::size_t suspend_length = 0;
    pid_t starter = 0;              // a started program's starter, while it lives
    char starter_gone_bytes[64]{};  // written when a signal ends it after its starter died
    std::size_t starter_gone_length = 0;
    // The run's first program: its guard, which gives the terminal back if it dies unable to.
    TerminalGuard guard;
    // In the run's memory: whether a program of the run, or the guard, has given the terminal
    // back after the first program died, so that it is given back once.
    std::uint32_t* run_given_back = nullptr;
};
SignalState g_state;

void write_from_signal(const char* bytes, std::size_t length) {
    if (!g_state.writes_allowed)
        return;
    std::size_t done = 0;
    for (int attempts = 0; done < length && attempts < 16; ++attempts) {
        ssize_t n = ::write(STDOUT_FILENO, bytes + done, length - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return;
    }
}

void wake_key_wait() {
    if (g_state.wake_write < 0)
        return;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(g_state.wake_write, &byte, 1);
}

void on_resize(int) {
    int saved = errno;
    g_state.resized = 1;
    wake_key_wait();
    errno = saved;
}

// Back in the foreground: raw mode again, and a repaint once the program can do it.
void take_terminal_back() {
    if (!g_state.active || g_state.handing_over)
        return;
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.raw_mode);
    g_state.resumed = 1;
    wake_key_wait();
}

void on_continue(int) {
    int saved = errno;
    take_terminal_back();
    errno = saved;
}

// The terminal as the learner had it, for the time the run is stopped.
void give_terminal_back_for_stop() {
    if (!g_state.active || g_state.handing_over || g_state.given_back)
        return;
    write_from_signal(g_state.suspend_bytes, g_state.suspend_length);
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.user_mode);
    g_state.given_back = 1;
}

// Whether a stop came from outside the run (kill -TSTP to one of its programs) rather than
// from a program of the run stopping it all (Ctrl-Z).
bool stop_from_outside(const siginfo_t* info) {
    if (info == nullptr || info->si_code != SI_USER)
        return false;
    return info->si_pid != getpid() && getpgid(info->si_pid) != getpgrp();
}

void on_stop(int signal_number, siginfo_t* info, void*) {
    int saved = errno;
    give_terminal_back_for_stop();
    // A stop sent to one program of the run stops the whole run, as Ctrl-Z does: stopped
    // alone, it would leave the terminal raw, or its starter waiting for it with nobody to
    // wake it. The stop sent to the run comes to this program too, and stops it below; but
    // first the program it waits for, which has the terminal, gives it back, for the
    // learner's shell takes the terminal as soon as this one has stopped.
    bool run_stopped = stop_from_outside(info) && kill(0, signal_number) == 0;
    if (pid_t child = started_program(); run_stopped && child > 0) {
        siginfo_t child_state{};
        while (waitid(P_PID, static_cast<id_t>(child), &child_state, WSTOPPED | WEXITED | WNOWAIT) <
                   0 &&
               errno == EINTR) {
        }
    }
    // Stop as the signal's default would, then carry on from here once continued.
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(signal_number, &stop, &ours);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    if (!run_stopped)
        raise(signal_number);
    sigaction(signal_number, &ours, nullptr);
    // Continued (or never stopped, in a process group without a job-control shell).
    g_state.given_back = 0;
    take_terminal_back();
    errno = saved;
}

// Sets prepared bytes with every signal held off, so a handler never sees them half made.
void set_prepared(char (&buffer)[64], std::size_t& length, std::string_view bytes) {
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    length = std::min(bytes.size(), sizeof buffer);
    std::memcpy(buffer, bytes.data(), length);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

termios raw_from(const termios& found) {
    termios raw = found;
    // No echo, no line editing, and Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q as bytes: the key decoder
    // turns them into keys. Output processing stays as it was.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

std::string mode_to_text(const termios& mode) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&mode);
    for (std::size_t i = 0; i < sizeof mode; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool mode_from_text(std::string_view text, termios& mode) {
    if (text.size() != 2 * sizeof mode)
        return false;
    auto* bytes = reinterpret_cast<unsigned char*>(&mode);
    auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < sizeof mode; ++i) {
        int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

}  // namespace

TerminalModes::TerminalModes(bool keys_on_terminal, bool first_of_run,
                             std::uint32_t& run_given_back) {
    g_state.run_given_back = &run_given_back;
    if (keys_on_terminal && tcgetattr(STDIN_FILENO, &g_state.found_mode) == 0) {
        g_state.has_modes = true;
        g_state.raw_mode = raw_from(g_state.found_mode);
        g_state.user_mode = g_state.found_mode;
        if (first_of_run) {
            // Programs started later find raw mode; they need the learner's mode to give
            // it back while the run is suspended.
            setenv(kLearnerModeVariable, mode_to_text(g_state.found_mode).c_str(), 1);
        } else if (const char* text = std::getenv(kLearnerModeVariable);
                   text == nullptr || !mode_from_text(text, g_state.user_mode)) {
            g_state.user_mode.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
            g_state.user_mode.c_iflag |= ICRNL | IXON;
        }
        // The way back is registered before the terminal is changed.
        g_state.active = 1;
        if (first_of_run)
            g_state.guard.start(g_state.found_mode, run_given_back);
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.raw_mode);
    }
    g_state.active = 1;

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_state.wake_read = above_standard_streams(wake[0], true);
        g_state.wake_write = above_standard_streams(wake[1], true);
    }
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = on_resize;
    sigaction(SIGWINCH, &action, nullptr);
    action.sa_handler = on_continue;
    sigaction(SIGCONT, &action, nullptr);
    struct sigaction previous {};
    sigaction(SIGTSTP, nullptr, &previous);
    if (keys_on_terminal && previous.sa_handler == SIG_DFL) {
        struct sigaction stop {};
        sigemptyset(&stop.sa_mask);
        stop.sa_flags = SA_RESTART | SA_SIGINFO;
        stop.sa_sigaction = on_stop;
        sigaction(SIGTSTP, &stop, nullptr);
        can_suspend_ = true;
    }
}

void TerminalModes::prepare_end_bytes(std::string_view bytes) {
    set_prepared(g_state.end_bytes, g_state.end_length, bytes);
    g_state.guard.tell(bytes);
}

void TerminalModes::prepare_suspend_bytes(std::string_view bytes) {
    set_prepared(g_state.suspend_bytes, g_state.suspend_length, bytes);
}

void TerminalModes::prepare_starter_gone(std::string_view bytes, pid_t starter) {
    set_prepared(g_state.starter_gone_bytes, g_state.starter_gone_length, bytes);
    g_state.starter = starter;
}

bool TerminalModes::take_resized() {
    bool resized = g_state.resized != 0;
    g_state.resized = 0;
    return resized;
}

bool TerminalModes::take_resumed() {
    bool resumed = g_state.resumed != 0;
    g_state.resumed = 0;
    return resumed;
}

bool TerminalModes::resized() const {
    return g_state.resized != 0;
}

bool TerminalModes::resumed() const {
    return g_state.resumed != 0;
}

int TerminalModes::wake_descriptor() const {
    return g_state.wake_read;
}

void TerminalModes::give_back_for_stop() {
    give_terminal_back_for_stop();
}

void TerminalModes::handed_over() {
    g_state.handing_over = 1;
}

void TerminalModes::taken_back() {
    g_state.handing_over = 0;
    g_state.resumed = 0;
}

void TerminalModes::set_raw() {
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.raw_mode);
}

void TerminalModes::set_found() {
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.found_mode);
}

void TerminalModes::set_learner_mode() {
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.user_mode);
}

void TerminalModes::forbid_writes() {
    g_state.writes_allowed = 0;
}

void TerminalModes::release() {
    g_state.active = 0;
    g_state.guard.stand_down();
}

bool TerminalModes::claim_giving_back() {
    return claim_giving_back_of_run(*g_state.run_given_back);
}

void TerminalModes::restore_from_signal() {
    if (!g_state.active)
        return;
    const bool starter_gone = g_state.starter > 0 && getppid() != g_state.starter;
    // The mode first: it is back even when the terminal is slow to take the bytes.
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, starter_gone ? &g_state.user_mode : &g_state.found_mode);
    if (!starter_gone) {
        write_from_signal(g_state.end_bytes, g_state.end_length);
        g_state.guard.stand_down();
    } else if (claim_giving_back_of_run(*g_state.run_given_back)) {
        // The first program died: it, or its guard, may have given the terminal back already.
        write_from_signal(g_state.starter_gone_bytes, g_state.starter_gone_length);
    }
    // Done only now: a signal that comes in the middle restores it all again.
    g_state.active = 0;
}

}  // namespace console::term
