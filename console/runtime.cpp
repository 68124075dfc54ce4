#include "console/runtime.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/spawn_defaults.h"

extern char** environ;

namespace console {
namespace {

constexpr int kBreakExitCode = 130;  // Ctrl-C, as a shell reports an interrupted program

Runtime* g_runtime = nullptr;  // for the signal handlers only

void restore_and_die(int signal_number) {
    if (g_runtime != nullptr)
        g_runtime->presenter().restore_from_signal();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

// The program this one waits for, if any: it ends first, so that it never draws on a
// terminal that has been given back.
volatile sig_atomic_t g_started_program = 0;

void on_ending_signal(int signal_number) {
    if (pid_t child = g_started_program; child > 0) {
        kill(child, signal_number);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (g_runtime != nullptr)
        g_runtime->presenter().restore_from_signal();
    _exit(128 + signal_number);
}

void install_signal_handlers() {
    ::signal(SIGPIPE, SIG_IGN);  // a closed output is a failed write, reported as such
    struct sigaction ending {};
    ending.sa_handler = on_ending_signal;
    sigemptyset(&ending.sa_mask);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            sigaction(s, &ending, nullptr);
    }
    struct sigaction crash {};
    crash.sa_handler = restore_and_die;
    crash.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&crash.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction previous {};
        sigaction(s, nullptr, &previous);
        if (previous.sa_handler == SIG_DFL)
            sigaction(s, &crash, nullptr);
    }
}

std::string this_program_name() {
    const char* name = program_invocation_short_name;
    return name != nullptr && *name != '\0' ? name : "program";
}

}  // namespace

Runtime::Runtime()
    : screen_(shared_screen()),
      presenter_(make_presenter(screen_)),
      keys_(presenter_->input()),
      text_(screen_, *this, this),
      speaker_(presenter_->plays_sound()),
      program_name_(this_program_name()) {
    c_attribute = text_.normal_attribute();
}

Runtime& Runtime::get() {
    static Runtime* instance = [] {
        auto* runtime = new Runtime();  // lives until the process ends
        g_runtime = runtime;
        install_signal_handlers();
        std::atexit([] { g_runtime->finish(); });
        return runtime;
    }();
    return *instance;
}

ProgramRecord Runtime::record() const {
    return {program_name_, drawing_log_};
}

void Runtime::flush() {
    presenter_->show(screen_);
    if (presenter_->write_failed())
        runtime_error(101);
}

void Runtime::finish() {
    if (finished_)
        return;
    finished_ = true;
    speaker_.no_sound();
    presenter_->finish(screen_, record());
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
    for (;;) {
        flush();
        Key key = keys_.next();
        switch (key.kind) {
            case Key::Kind::Character:
            case Key::Kind::Extended:
                return key;
            case Key::Kind::Break:
                end(kBreakExitCode);
            case Key::Kind::Suspend:
                presenter_->suspend(screen_);
                continue;
            case Key::Kind::End:
            case Key::Kind::Error:
                presenter_->input_ended(screen_, record());
                runtime_error(100);
        }
    }
}

bool Runtime::run_program(const std::string& path) {
    if (access(path.c_str(), X_OK) != 0)
        return false;
    presenter_->before_program(screen_);
    if (presenter_->write_failed())
        runtime_error(101);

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
    int failed =
        posix_spawn(&child, path.c_str(), nullptr, DefaultSignals().get(), arguments, environ);
    bool ended_normally = false;
    if (failed == 0) {
        g_started_program = child;
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        g_started_program = 0;
        ended_normally = WIFEXITED(status);
    }
    sigaction(SIGINT, &saved_interrupt, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
    presenter_->after_program(screen_, ended_normally);
    return failed == 0;
}

// The calls of console.h.

void TextMode(int) {
    Runtime::get().text().text_mode();
}
void Window(int x1, int y1, int x2, int y2) {
    Runtime::get().text().set_window(x1, y1, x2, y2);
}
void GotoXY(int x, int y) {
    Runtime::get().text().go_to(x, y);
}
void ClrScr() {
    Runtime::get().text().clear_window();
}
void TextColor(int color) {
    Runtime::get().text().text_color(color);
}
void TextBackground(int color) {
    Runtime::get().text().text_background(color);
}
void Write(std::string_view cp866_text) {
    Runtime::get().text().write(cp866_text);
}
void Write(char c) {
    Runtime::get().text().write(c);
}
void WriteNumber(long long n) {
    Runtime::get().text().write_number(n);
}
void WriteLn() {
    Runtime::get().text().write_line_break();
}
void WriteLn(std::string_view cp866_text) {
    auto& text = Runtime::get().text();
    text.write(cp866_text);
    text.write_line_break();
}
std::string ReadLn(std::size_t capacity) {
    return Runtime::get().text().read_line(capacity);
}
unsigned char ReadKey() {
    return Runtime::get().text().read_key();
}
bool KeyPressed() {
    Runtime& runtime = Runtime::get();
    return runtime.text().scan_code_pending() || runtime.key_waiting();
}

void Sound(int hz) {
    Runtime::get().speaker().sound(hz);
}
void NoSound() {
    Runtime::get().speaker().no_sound();
}
void Delay(int ms) {
    Runtime& runtime = Runtime::get();
    runtime.flush();
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HIDECURSOR() {
    Runtime::get().text().hide_cursor();
}

bool RunProgram(const std::string& path) {
    return Runtime::get().run_program(path);
}

std::string ExecutableDirectory() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

void PresentAsSession() {
    Runtime::get().presenter().present_as_session();
}

}  // namespace console
