// The terminal presenter: shows the shared screen on the terminal the program runs in, and
// reads the keys from it.
//
// The terminal is set up once per run, by the run's first program: raw mode, the queries
// that find out what it can show, and either the alternate screen (a session, see
// present_as_session) or the normal one with the learner's lines scrolled up out of the way.
// Programs started later find it set up: they neither probe nor switch screens, and at
// their end they give back only what they found (their starter's raw mode). While a started
// program runs, its starter leaves the terminal alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "console/present_graphics.h"
#include "console/presenter.h"
#include "console/terminal_frame.h"
#include "console/terminal_output.h"

namespace console {
namespace {

// Escape sequences, each named once.
constexpr std::string_view kResetColors = "\x1b[0m";         // SGR 0
constexpr std::string_view kShowCursor = "\x1b[?25h";        // DECTCEM on
constexpr std::string_view kHideCursor = "\x1b[?25l";        // DECTCEM off
constexpr std::string_view kEnterAlternate = "\x1b[?1049h";  // alternate screen, saved cursor
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";
constexpr std::string_view kCancelSequence = "\x18";         // CAN: ends a sequence cut off midway
constexpr std::string_view kBelowScreen = "\x1b[25;1H\r\n";  // row 26, or a new last row
constexpr std::string_view kDeleteKittyImages = "\x1b_Ga=d\x1b\\";

constexpr const char* kUserModeVariable = "TUTOR_TERMINAL_MODE";
constexpr int kProbeTimeoutMs = 100;     // for a terminal that does not answer
constexpr int kProbeAnsweringMs = 400;   // more, at most, for one that has begun to
constexpr int kWriteStallMs = 2000;  // a terminal that takes no output this long is gone

// What the signal handlers need, prepared beforehand so that they make only
// async-signal-safe calls. One program has one terminal presenter.
struct SignalState {
    volatile sig_atomic_t active = 0;        // the presenter has set the terminal up
    volatile sig_atomic_t handing_over = 0;  // a started program has the terminal now
    volatile sig_atomic_t writes_allowed = 1;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t resumed = 0;
    volatile sig_atomic_t given_back = 0;  // the terminal is the learner's already, for a stop
    int wake_read = -1, wake_write = -1;  // self-pipe: wakes the key wait
    bool has_modes = false;
    termios found_mode{};  // given back at the end
    termios user_mode{};   // the learner's own, given back while suspended
    termios raw_mode{};
    char end_bytes[64]{};  // written when a signal ends the program
    std::size_t end_length = 0;
    char suspend_bytes[64]{};  // written before the run stops for Ctrl-Z
    std::size_t suspend_length = 0;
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

void on_stop(int signal_number) {
    int saved = errno;
    give_terminal_back_for_stop();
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

// A descriptor numbered above the standard streams: when one of them was closed, its number
// must stay free, so that nothing of ours is read as keys.
int above_standard_streams(int fd) {
    if (fd > STDERR_FILENO)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved >= 0)
        close(fd);
    return moved >= 0 ? moved : fd;
}

bool same_terminal(int a, int b) {
    struct stat sa {
    }, sb{};
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

bool term_is_dumb() {
    const char* term = std::getenv("TERM");
    return term != nullptr && std::string_view(term) == "dumb";
}

bool colorterm_says_truecolor() {
    const char* value = std::getenv("COLORTERM");
    if (value == nullptr)
        return false;
    std::string_view v(value);
    return v == "truecolor" || v == "24bit";
}

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

class TerminalPresenter;

// The keys: bytes of standard input, one `read` each, so that what is typed ahead stays in
// the terminal for whoever reads next.
class TerminalInput final : public ByteSource {
  public:
    explicit TerminalInput(TerminalPresenter& presenter) : presenter_(presenter) {}
    Result next(int timeout_ms) override;
    bool waiting() override {
        int available = 0;
        return !typed_ahead_.empty() ||
               (ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0);
    }
    // Keys read while the terminal's answers were awaited.
    void keep(std::string_view bytes) {
        typed_ahead_.insert(typed_ahead_.end(), bytes.begin(), bytes.end());
    }

  private:
    TerminalPresenter& presenter_;
    std::deque<char> typed_ahead_;
};

class TerminalPresenter final : public Presenter {
  public:
    explicit TerminalPresenter(Screen& screen);

    void show(Screen& screen) override;
    ByteSource& input() override { return input_; }
    bool shows_graphics() const override { return !term_is_dumb(); }
    void suspend(Screen& screen) override;
    void before_program(Screen& screen) override;
    void after_program(Screen& screen, bool ended_normally) override;
    void finish(Screen& screen, const ProgramRecord& record) override;
    void restore_from_signal() override;
    bool write_failed() const override { return write_failed_; }
    void present_as_session() override {
        if (owner_ && !set_up_)
            session_ = true;
    }

    // Resizes and resumes that arrived while a key was awaited.
    void handle_events() {
        if (g_state.resized || g_state.resumed)
            show(screen_);
    }

  private:
    void probe(TerminalAbilities& abilities);
    bool read_size();  // whether the size changed
    void set_up_screen(std::string& out);
    std::string leave_bytes() const;
    void send(std::string_view bytes);

    Screen& screen_;
    TerminalInput input_{*this};
    bool keys_on_terminal_ = false;  // standard input is this terminal
    bool owner_ = false;             // the run's first program: it set the terminal up
    bool session_ = false;
    bool set_up_ = false;  // the owner has made the first paint's preparations
    bool notice_shown_ = false;
    bool write_failed_ = false;
    bool finished_ = false;
    bool can_suspend_ = false;
    pid_t parent_ = 0;
    int columns_ = kColumns, rows_ = kRows;
    int notice_columns_ = 0, notice_rows_ = 0;
    std::string leave_;  // what gives the learner's terminal back from this run's screen
    term::Pen pen_;
};

TerminalInput::Result TerminalInput::next(int timeout_ms) {
    if (!typed_ahead_.empty()) {
        auto byte = static_cast<std::uint8_t>(typed_ahead_.front());
        typed_ahead_.pop_front();
        return {Status::Byte, byte};
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        presenter_.handle_events();
        if (presenter_.write_failed())
            return {Status::Error};
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_state.wake_read, POLLIN, 0}};
        int ready = poll(fds, g_state.wake_read >= 0 ? 2 : 1,
                         timeout_ms < 0 ? -1 : milliseconds_left(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return {Status::Error};
        }
        if (ready == 0)
            return {Status::Timeout};
        if (fds[1].revents & POLLIN) {
            char drained[64];
            while (::read(g_state.wake_read, drained, sizeof drained) > 0) {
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

TerminalPresenter::TerminalPresenter(Screen& screen) : screen_(screen) {
    parent_ = getppid();
    owner_ = !screen.terminal.probed;
    keys_on_terminal_ = same_terminal(STDIN_FILENO, STDOUT_FILENO);

    if (keys_on_terminal_ && tcgetattr(STDIN_FILENO, &g_state.found_mode) == 0) {
        g_state.has_modes = true;
        g_state.raw_mode = raw_from(g_state.found_mode);
        g_state.user_mode = g_state.found_mode;
        if (owner_) {
            // Programs started later find raw mode; they need the learner's mode to give
            // it back while the run is suspended.
            setenv(kUserModeVariable, mode_to_text(g_state.found_mode).c_str(), 1);
        } else if (const char* text = std::getenv(kUserModeVariable);
                   text == nullptr || !mode_from_text(text, g_state.user_mode)) {
            g_state.user_mode.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
            g_state.user_mode.c_iflag |= ICRNL | IXON;
        }
        // The way back is registered before the terminal is changed.
        g_state.active = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.raw_mode);
    }
    g_state.active = 1;

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_state.wake_read = above_standard_streams(wake[0]);
        g_state.wake_write = above_standard_streams(wake[1]);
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
    if (keys_on_terminal_ && previous.sa_handler == SIG_DFL) {
        action.sa_handler = on_stop;
        sigaction(SIGTSTP, &action, nullptr);
        can_suspend_ = true;
    }

    if (owner_)
        probe(screen.terminal);
    read_size();
    if (!owner_) {
        session_ = screen.glass.alternate_screen;
        leave_ = leave_bytes();
        set_prepared(g_state.suspend_bytes, g_state.suspend_length,
                     std::string(kCancelSequence) + leave_);
    }
}

void TerminalPresenter::probe(TerminalAbilities& abilities) {
    abilities = TerminalAbilities{};
    abilities.probed = true;
    abilities.truecolor = colorterm_says_truecolor();
    if (keys_on_terminal_ && !term_is_dumb()) {
        send(term::kProbeQueries);
        term::ProbeReader reader;
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
        const auto last_chance = deadline + std::chrono::milliseconds(kProbeAnsweringMs);
        while (!reader.complete() && !write_failed_) {
            pollfd waiting{STDIN_FILENO, POLLIN, 0};
            int ready = poll(&waiting, 1, milliseconds_left(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || !(waiting.revents & POLLIN))
                break;
            char bytes[256];
            // Answers come whole, so reading more than one byte here is safe: anything
            // after the last answer is kept for the keyboard.
            ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got <= 0)
                break;
            for (ssize_t i = 0; i < got; ++i)
                reader.feed(static_cast<std::uint8_t>(bytes[i]));
            // A terminal that has begun to answer gets a little longer for the rest.
            deadline = std::min(last_chance, std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(kProbeTimeoutMs));
        }
        input_.keep(reader.take_keys());
        if (reader.kitty_graphics) {
            abilities.pixels = PixelProtocol::Kitty;
        } else if (reader.sixel) {
            abilities.pixels = PixelProtocol::Sixel;
        }
        abilities.cell_width_px = reader.cell_width_px;
        abilities.cell_height_px = reader.cell_height_px;
    }
    winsize size{};
    if (abilities.cell_width_px == 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0 && size.ws_row > 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        abilities.cell_width_px = static_cast<std::uint16_t>(size.ws_xpixel / size.ws_col);
        abilities.cell_height_px = static_cast<std::uint16_t>(size.ws_ypixel / size.ws_row);
    }
}

bool TerminalPresenter::read_size() {
    g_state.resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    bool changed = size.ws_col != columns_ || size.ws_row != rows_;
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    return changed;
}

std::string TerminalPresenter::leave_bytes() const {
    std::string bytes(kResetColors);
    bytes += kShowCursor;
    bytes += session_ ? kLeaveAlternate : kBelowScreen;
    return bytes;
}

void TerminalPresenter::set_up_screen(std::string& out) {
    set_up_ = true;
    if (session_) {
        out += kEnterAlternate;
        screen_.glass.alternate_screen = true;
    } else {
        // The learner's lines go up into the scrollback, not under the screen.
        term::append_move(out, rows_, 1);
        out.append(static_cast<std::size_t>(rows_), '\n');
    }
    screen_.glass.valid = false;
    leave_ = leave_bytes();
    std::string prepared = std::string(kCancelSequence) + leave_;
    set_prepared(g_state.end_bytes, g_state.end_length, prepared);
    set_prepared(g_state.suspend_bytes, g_state.suspend_length, prepared);
}

void TerminalPresenter::show(Screen& screen) {
    if (write_failed_)
        return;
    Glass& glass = screen.glass;
    std::string out;
    // A terminal that changed size may have moved or rewrapped what it shows.
    if (g_state.resized && read_size())
        glass.valid = false;
    if (g_state.resumed) {
        g_state.resumed = 0;
        if (glass.alternate_screen)
            out += kEnterAlternate;
        glass.valid = false;
        notice_shown_ = false;
        pen_.reset();
    }
    if (owner_ && !set_up_)
        set_up_screen(out);

    GraphicsArea needed{kColumns, kRows};
    if (screen.mode == VideoMode::Graphics)
        needed = graphics_area(screen.terminal);
    if (columns_ < needed.columns || rows_ < needed.rows) {
        if (!notice_shown_ || notice_columns_ != columns_ || notice_rows_ != rows_) {
            term::append_size_notice(out, columns_, rows_, needed.columns, needed.rows);
            notice_shown_ = true;
            notice_columns_ = columns_;
            notice_rows_ = rows_;
            glass.valid = false;
            glass.graphics_shown = false;
            glass.cursor_visible = false;
            pen_.reset();
        }
        send(out);
        return;
    }
    notice_shown_ = false;

    if (screen.mode == VideoMode::Graphics) {
        bool full = !glass.valid || !glass.graphics_shown;
        if (full) {
            out += kResetColors;
            out += kHideCursor;
            out += "\x1b[H\x1b[2J";
            pen_.reset();
        }
        append_graphics(out, screen, glass, screen.terminal, full);
        pen_.reset();  // the picture is drawn in colours of its own
        glass.graphics_shown = true;
        glass.cursor_visible = false;
        glass.valid = true;  // the picture; back in text mode the cells are painted afresh
    } else {
        if (glass.graphics_shown) {
            if (screen.terminal.pixels == PixelProtocol::Kitty)
                out += kDeleteKittyImages;
            glass.graphics_shown = false;
            glass.valid = false;
        }
        term::append_text_frame(out, screen, glass, pen_, screen.terminal.truecolor);
    }
    send(out);
}

void TerminalPresenter::send(std::string_view bytes) {
    std::size_t done = 0;
    int stalls = 0;
    while (done < bytes.size() && !write_failed_) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalls = 0;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && stalls == 0) {
            // Output set non-blocking by someone sharing the terminal: wait for room, once.
            pollfd room{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&room, 1, kWriteStallMs) <= 0)
                write_failed_ = true;
            ++stalls;
        } else {
            write_failed_ = true;
        }
    }
    if (write_failed_)
        g_state.writes_allowed = 0;
}

void TerminalPresenter::suspend(Screen& screen) {
    if (!can_suspend_)
        return;  // a run that cannot be stopped and resumed goes on
    show(screen);
    // The terminal is given back before anyone stops: the learner's shell writes its
    // "Stopped" as soon as the starter has stopped, and that must land on the learner's
    // screen, not on ours.
    give_terminal_back_for_stop();
    kill(0, SIGTSTP);  // the whole run: this program and the ones waiting for it
}

void TerminalPresenter::before_program(Screen& screen) {
    show(screen);
    g_state.handing_over = 1;
}

void TerminalPresenter::after_program(Screen& screen, bool ended_normally) {
    g_state.handing_over = 0;
    g_state.resumed = 0;
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.raw_mode);
    read_size();
    pen_.reset();
    notice_shown_ = false;
    // A program that did not end normally may have stopped anywhere in a frame.
    if (!ended_normally)
        screen.glass.valid = false;
}

void TerminalPresenter::finish(Screen& screen, const ProgramRecord&) {
    if (finished_)
        return;
    finished_ = true;
    show(screen);
    // A started program whose starter is gone gives the terminal back as the starter would.
    bool gives_back = (owner_ && set_up_) || (!owner_ && getppid() != parent_);
    if (gives_back)
        send(leave_);
    if (g_state.has_modes) {
        const termios& mode = owner_ || !gives_back ? g_state.found_mode : g_state.user_mode;
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    g_state.active = 0;
}

void TerminalPresenter::restore_from_signal() {
    if (!g_state.active)
        return;
    g_state.active = 0;
    write_from_signal(g_state.end_bytes, g_state.end_length);
    if (g_state.has_modes)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_state.found_mode);
}

}  // namespace

std::unique_ptr<Presenter> make_terminal_presenter(Screen& screen) {
    return std::make_unique<TerminalPresenter>(screen);
}

}  // namespace console
