#include "console/runtime.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "console/present/headless.h"
#include "console/present/terminal/probe.h"
#include "console/present/terminal/terminal_presenter.h"
#include "console/system/default_signals.h"
#include "console/system/process.h"
#include "console/system/starter.h"

namespace console {
namespace {

constexpr int kBreakExitCode = 130;    // Ctrl-C, as a shell reports an interrupted program
constexpr int kNoMemoryExitCode = 71;  // sysexits' EX_OSERR

Runtime* g_runtime = nullptr;  // for the handler that finishes at the exit

void restore_and_die(int signal_number) {
    restore_device_from_signal();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void on_ending_signal(int signal_number) {
    // The program this one waits for ends first, so that it never draws on a terminal that
    // has been given back.
    if (pid_t child = started_program(); child > 0) {
        kill(child, signal_number);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    restore_device_from_signal();
    _exit(128 + signal_number);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What a handler that ends the program holds off while it runs: the other ending signals,
// which would otherwise cut its restoring short (it ends the program, so they never come),
// and SIGTTOU, so that a program left in the background still gives the terminal mode back.
sigset_t held_while_ending() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kEndingSignals)
        sigaddset(&held, s);
    sigaddset(&held, SIGTTOU);
    return held;
}

void install_signal_handlers() {
    // A closed output, or a file past the file-size limit, is a failed write, reported as
    // such.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction ending {};
    ending.sa_handler = on_ending_signal;
    ending.sa_mask = held_while_ending();
    for (int s : kEndingSignals) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            sigaction(s, &ending, nullptr);
    }
    struct sigaction crash {};
    crash.sa_handler = restore_and_die;
    crash.sa_flags = static_cast<int>(SA_RESETHAND);
    crash.sa_mask = held_while_ending();
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler == SIG_DFL)
            sigaction(s, &crash, nullptr);
    }
}

// The exit code of a program refused for a terminal that cannot show a full screen.
constexpr int kNoTerminalExitCode = 1;

// The presenter for this program: the terminal when standard output is one and no other
// display is asked for (TUTOR_DISPLAY), otherwise the headless one. A terminal that says it
// cannot take escape sequences (TERM dumb or unset) is refused: one line on standard error,
// and the program ends with kNoTerminalExitCode, the terminal untouched.
std::unique_ptr<Presenter> make_presenter(Screen& screen, PresenterMemory& memory) {
    const char* display = std::getenv("TUTOR_DISPLAY");
    bool headless = display != nullptr && std::string(display) == "headless";
    if (!headless && isatty(STDOUT_FILENO)) {
        if (term::terminal_is_dumb()) {
            // Nothing is written to the terminal: an editor's shell buffer, say, would show
            // every escape sequence as text.
            const char* term = std::getenv("TERM");
            bool unset = term == nullptr || *term == '\0';
            std::fprintf(stderr,
                         "%s: нужен полноэкранный терминал%s / needs a full-screen terminal, "
                         "but %s\n",
                         program_invocation_short_name,
                         unset ? ": не задана переменная TERM" : " (TERM=dumb не подходит)",
                         unset ? "TERM is not set" : "TERM is dumb");
            std::exit(kNoTerminalExitCode);
        }
        if (auto terminal = make_terminal_presenter(screen, memory))
            return terminal;
    }
    return make_headless_presenter(memory);
}

std::string this_program_name() {
    const char* name = program_invocation_short_name;
    return name != nullptr && *name != '\0' ? name : "program";
}

// A program that cannot have the memory to start says so in a line, the terminal as it was.
[[noreturn]] void out_of_memory_at_start() {
    restore_device_from_signal();
    std::fprintf(stderr, "%s: not enough memory to start\n", program_invocation_short_name);
    std::_Exit(kNoMemoryExitCode);
}

}  // namespace

Runtime::Runtime()
    : memory_(run_memory()),
      presenter_(make_presenter(memory_.screen, memory_.presentation)),
      keys_(presenter_->input()),
      text_(memory_.screen, *this, this),
      speaker_(presenter_->plays_sound()),
      canvas_(*this),
      program_name_(this_program_name()) {
    c_attribute = text_.normal_attribute();
    name_program(memory_.front, program_name_);  // for whoever watches the run
}

Runtime& Runtime::get() {
    static Runtime* instance = [] {
        // First, so that a signal while the presenter takes the terminal (the start-up
        // queries) gives it back too.
        install_signal_handlers();
        Runtime* runtime = nullptr;
        // Without the memory for the runtime itself there may be none for an exception either
        // (the library's nothrow new throws one inside): its block asked for plainly.
        static_assert(alignof(Runtime) <= alignof(std::max_align_t));
        void* block = std::malloc(sizeof(Runtime));
        if (block == nullptr)
            out_of_memory_at_start();
        try {
            runtime = new (block) Runtime();  // lives until the process ends
        } catch (const std::bad_alloc&) {
            out_of_memory_at_start();
        }
        g_runtime = runtime;
        std::atexit([] { g_runtime->finish(); });
        runtime->end_with_starter();
        return runtime;
    }();
    return *instance;
}

ProgramRecord Runtime::record() const {
    return {program_name_, drawing_log_};
}

void Runtime::end_with_starter() {
    // Only a program started by another of the run has a starter to end with.
    pid_t starter = handed_starter();
    if (!run_memory_inherited() || starter == 0)
        return;
    if (!follow_starter(starter, SIGHUP))
        raise(SIGHUP);  // gone already: end as if it had just gone
}

bool Runtime::graphics_available() {
    const char* setting = std::getenv("TUTOR_GRAPHICS");
    bool switched_off = setting != nullptr && std::string_view(setting) == "off";
    return !switched_off && presenter_->shows_graphics();
}

void Runtime::flush() {
    count_shown(memory_.front);
    presenter_->show(screen());
    if (presenter_->write_failed())
        runtime_error(101);
}

void Runtime::finish() {
    if (finished_)
        return;
    finished_ = true;
    speaker_.no_sound();
    count_shown(memory_.front);
    presenter_->finish(screen(), record());
}

void Runtime::sound(int hz) {
    tone_hz_ = hz;
    speaker_.sound(hz);
}

void Runtime::no_sound() {
    tone_hz_ = 0;
    speaker_.no_sound();
}

void Runtime::delay(int ms) {
    flush();
    // A tone is part of what is timed: it stops with the clock, and sounds on with it.
    presenter_->pause(screen(), ms, [this](bool seen) {
        if (!seen) {
            speaker_.no_sound();
        } else if (tone_hz_ != 0) {
            speaker_.sound(tone_hz_);
        }
    });
    if (presenter_->write_failed())
        runtime_error(101);
    if (presenter_->take_break())
        end_by_break();
}

void Runtime::end_by_break() {
    // A graphics tool ended by Ctrl-C gives back the text screen, as closegraph does at its
    // own end: the program that started it goes on on a text screen, not over the picture.
    if (screen().mode == VideoMode::Graphics) {
        canvas_.close();
        if (screen().mode == VideoMode::Graphics)
            text_.text_mode();  // the graphics screen was another program's
    }
    end(kBreakExitCode);
}

void Runtime::end(int exit_code) {
    finish();
    std::exit(exit_code);
}

void Runtime::runtime_error(int code) {
    finish();
    std::fprintf(stderr, "Runtime error %d\n", code);
    std::exit(code);
}

Key Runtime::next_key() {
    waited_for_key_ = true;
    for (;;) {
        flush();
        Key key = keys_.next();
        switch (key.kind) {
            case Key::Kind::Character:
            case Key::Kind::Extended:
                return key;
            case Key::Kind::Break:
                end_by_break();
            case Key::Kind::Suspend:
                presenter_->suspend(screen());
                continue;
            case Key::Kind::End:
            case Key::Kind::Error:
                presenter_->input_ended(screen(), record());
                runtime_error(100);
        }
    }
}

bool Runtime::run_program(const std::string& path) {
    if (access(path.c_str(), X_OK) != 0)
        return false;
    count_shown(memory_.front);
    presenter_->before_program(screen());
    if (presenter_->write_failed())
        runtime_error(101);

    hand_down_starter();
    std::string name = path.substr(path.find_last_of('/') + 1);
    char* arguments[] = {name.data(), nullptr};
    pid_t child = 0;
    struct sigaction ignore {
    }, saved_interrupt{}, saved_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_interrupt);
    sigaction(SIGQUIT, &ignore, &saved_quit);
    // The program gets default signal handling, whatever this one ignores while it waits.
    // An ending signal is held off until the handler can see the program it must end first:
    // a loaded machine may run the new program for a long while before posix_spawn returns.
    sigset_t ending = held_while_ending(), before_spawn;
    sigprocmask(SIG_BLOCK, &ending, &before_spawn);
    int failed =
        posix_spawn(&child, path.c_str(), nullptr, DefaultSignals().get(), arguments, environ);
    if (failed == 0)
        set_started_program(child);
    sigprocmask(SIG_SETMASK, &before_spawn, nullptr);
    bool ended_normally = false;
    int status = 0;
    if (failed == 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        set_started_program(0);
        ended_normally = WIFEXITED(status);
    }
    sigaction(SIGINT, &saved_interrupt, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
    name_program(memory_.front, program_name_);  // drawing again, however the program ended
    presenter_->after_program(screen(), ended_normally);
    // Ctrl-C in the first program started before this one asked for any key of its own (the
    // shell's title screen): the learner pressed it to leave, before reaching anything of this
    // program's. It ends this program too.
    if (failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == kBreakExitCode &&
        !waited_for_key_) {
        end_by_break();
    }
    return failed == 0;
}

}  // namespace console
