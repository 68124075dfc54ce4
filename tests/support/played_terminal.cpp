/*
 * Plays the terminal at the far end of a pty: starts a program on it, collects its output and
 * answers its queries as the options say. No thread runs in the background: output is read and
 * queries are answered only while the test is in a call that goes through read_some, such as
 * read_until or wait_for_exit. read_some sends the answers that are due, waits for output, appends
 * it to output_ and has react look through it. The marks kept between calls are offsets into
 * output_, which is only appended to here, so they stay valid.
 */
#include "tests/support/played_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/deadline.h"

namespace tutor_test {
namespace {

constexpr std::string_view kLastQuery = "\x1b[c";     // the device attributes
constexpr std::string_view kSizeRequest = "\x1b[8;";  // "CSI 8 ; rows ; columns t"
constexpr std::string_view kCellSizeQuery = "\x1b[16t";

// The pixel size is that of the whole window: 80 columns of 8 pixels give 640. Without `pixels`
// both fields stay 0, as with a terminal that does not tell its size in pixels.
winsize size_of(int columns, int rows, int cell_width, int cell_height, bool pixels) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (pixels) {
        size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
        size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
    }
    return size;
}

}  // namespace

PlayedTerminal::PlayedTerminal(const std::string& program, PlayedTerminalOptions options)
    : options_(std::move(options)),
      columns_(options_.columns),
      rows_(options_.rows),
      cell_width_(options_.cell_width),
      cell_height_(options_.cell_height) {
    winsize size = size_of(columns_, rows_, cell_width_, cell_height_, options_.pixels_in_size);
    // The test keeps the program's side open too: it holds the output up there, reads the
    // mode, and keeps the mode the program leaves after it has ended.
    if (openpty(&master_, &program_side_, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pty";
        return;
    }
    // The program gets its terminal through the copies that login_tty makes, which stay open over
    // exec. These two descriptors must not: a program holding the master would keep its own
    // terminal from hanging up.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(program_side_, F_SETFD, FD_CLOEXEC);
    // Before the fork, so that not even the program's first byte gets out.
    if (options_.output_held)
        hold_output(true);
    const pid_t child = fork();
    if (child == 0) {
        // Starts a new session with the pty as its controlling terminal and as the three standard
        // streams; this is what lets a window change signal the program.
        if (login_tty(program_side_) != 0)
            _exit(127);
        if (options_.term.empty()) {
            unsetenv("TERM");
        } else {
            setenv("TERM", options_.term.c_str(), 1);
        }
        // Clears what the runner's own terminal would tell the program. The test's variables are
        // set afterwards, so a test can put any of these back.
        for (const char* name : {"TUTOR_DISPLAY", "TUTOR_SCREEN_FD", "TUTOR_SCREEN_SHM",
                                 "TUTOR_SNAPSHOT", "TUTOR_GRAPHICS", "TUTOR_TERMINAL_MODE", "TMUX",
                                 "STY", "COLORTERM", "XTERM_VERSION", "TERM_PROGRAM"}) {
            unsetenv(name);
        }
        for (const auto& [resource, bytes] : options_.limits) {
            // Soft and hard limit alike, so that an ordinary process cannot raise it again.
            rlimit limit{bytes, bytes};
            setrlimit(resource, &limit);
        }
        for (const auto& [name, value] : options_.environment)
            setenv(name.c_str(), value.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and buffered output copied
        // from the test program, which belong to the parent.
        _exit(127);
    }
    child_ = ChildProcess(child);
}

PlayedTerminal::~PlayedTerminal() {
    child_.end();
    if (program_side_ >= 0)
        close(program_side_);
    if (master_ >= 0)
        close(master_);
}

void PlayedTerminal::hold_output(bool held) const {
    // The hold belongs to the terminal, not to one descriptor, so it is set through the test's own
    // and stops the program's output as well.
    if (tcflow(program_side_, held ? TCOOFF : TCOON) != 0)
        ADD_FAILURE() << "cannot " << (held ? "hold" : "release") << " the program's output";
}

termios PlayedTerminal::mode() const {
    termios mode{};
    if (tcgetattr(program_side_, &mode) != 0)
        ADD_FAILURE() << "cannot read the terminal's mode";
    return mode;
}

// Sends what is due and returns how long the caller may wait: `wait_ms`, or less when another
// answer falls due sooner.
int PlayedTerminal::send_due_answers(int wait_ms) {
    if (!queried_)
        return wait_ms;
    // Late answers: the wait ends when they are due.
    auto due_in = [&](int after_ms) {
        // answer_at_ less the delay is the moment the query was seen, and all times count from
        // there. With a delay of 100 ms and a later answer at 250, the second goes out 150 ms
        // after the first, not 250.
        auto due = answer_at_ - std::chrono::milliseconds(options_.answer_delay_ms) +
                   std::chrono::milliseconds(after_ms);
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    due - std::chrono::steady_clock::now())
                                    .count());
    };
    if (!answered_) {
        if (int due = due_in(options_.answer_delay_ms); due <= 0) {
            answered_ = true;
            send(options_.answers);
        } else {
            return std::min(wait_ms, due);
        }
    }
    // Strictly in the order of the list, and only after the first answers: an entry with an
    // earlier time than the one before it still waits its turn.
    while (later_answers_sent_ < options_.later_answers.size()) {
        const auto& [after_ms, bytes] = options_.later_answers[later_answers_sent_];
        if (int due = due_in(after_ms); due > 0)
            return std::min(wait_ms, due);
        send(bytes);
        ++later_answers_sent_;
    }
    return wait_ms;
}

// True means that reading can go on, even if nothing came within the wait; false means that the
// terminal has hung up or failed.
bool PlayedTerminal::read_some(int wait_ms) {
    wait_ms = send_due_answers(wait_ms);
    pollfd waiting{master_, POLLIN, 0};
    int ready = poll(&waiting, 1, wait_ms);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char bytes[65536];
    ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (got <= 0)
        return false;  // EIO: the program's side is closed
    // Where the new bytes begin, for react to tell them from those it has seen.
    std::size_t from = output_.size();
    output_.append(bytes, static_cast<std::size_t>(got));
    react(from);
    return true;
}

void PlayedTerminal::react(std::size_t from) {
    std::string_view text(output_);
    if (!queried_) {
        // Searches the whole output, so a query split over two reads is found once its rest is
        // there. Only its first appearance counts: it ends the start-up queries and starts the
        // clock for the answers.
        if (std::size_t query = text.find(kLastQuery); query != std::string_view::npos) {
            queried_ = true;
            probe_end_ = query + kLastQuery.size();
            answer_at_ = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(options_.answer_delay_ms);
            // Without a delay the answers go out right here; otherwise send_due_answers sends them
            // in a later read_some.
            if (options_.answer_delay_ms == 0) {
                answered_ = true;
                send(options_.answers);
            }
        }
    }
    if (queried_ && options_.answers_cell_size_again) {
        // After the start-up queries; one split in two is found once the rest has come.
        cell_queries_scanned_ = std::max(cell_queries_scanned_, probe_end_);
        for (std::size_t at = text.find(kCellSizeQuery, cell_queries_scanned_);
             at != std::string_view::npos; at = text.find(kCellSizeQuery, at + 1)) {
            // Height comes before width: a cell 8 wide and 16 high is reported as "CSI 6 ; 16 ; 8
            // t".
            send("\x1b[6;" + std::to_string(cell_height_) + ";" + std::to_string(cell_width_) +
                 "t");
            cell_queries_scanned_ = at + kCellSizeQuery.size();
        }
        // Leaves the last 4 bytes to be searched again, one less than the query's 5: enough to
        // complete a split query, too few to answer a whole one twice. With 100 bytes the search
        // resumes at 96. The condition keeps the mark from moving back before a query already
        // answered.
        if (output_.size() >= cell_queries_scanned_ + kCellSizeQuery.size())
            cell_queries_scanned_ = output_.size() - kCellSizeQuery.size() + 1;
    }
    // A request may arrive split: looked for again from a little before the new bytes.
    for (std::size_t at = text.find(kSizeRequest, std::min(scanned_, from));
         at != std::string_view::npos; at = text.find(kSizeRequest, at + 1)) {
        std::size_t end = text.find('t', at);
        // The request has no end yet. The mark stays at its start, and the next call takes it up
        // again from there.
        if (end == std::string_view::npos) {
            scanned_ = at;
            return;
        }
        int rows = 0, columns = 0;
        std::string body(text.substr(at + kSizeRequest.size(), end - at - kSizeRequest.size()));
        // Rows come first in the request but second in the record: a body of "30;100" is kept as
        // (100, 30). A body without two numbers is passed over.
        if (std::sscanf(body.c_str(), "%d;%d", &rows, &columns) == 2) {
            size_requests_.emplace_back(columns, rows);
            if (options_.honours_resize) {
                // resize notes the end of the output as the place of the change, but the same read
                // may have brought bytes from beyond the request; the place is therefore moved
                // back.
                resize(columns, rows);
                window_changes_.back().at = end + 1;  // right after the request
            }
        }
    }
    // The last 3 bytes are looked at again, one less than the request's opening, so a split
    // opening is found and a handled one is not.
    scanned_ = output_.size() >= kSizeRequest.size() ? output_.size() - kSizeRequest.size() + 1 : 0;
}

// `done` sees only what follows the start-up queries. It is asked before the first read and once
// more after the last, and a hung-up terminal ends the wait before the deadline.
bool PlayedTerminal::read_until(const std::function<bool(std::string_view)>& done, int timeout_ms) {
    Deadline deadline(timeout_ms);
    for (;;) {
        if (done(shown()))
            return true;
        if (deadline.passed() || !read_some(deadline.step_ms(50)))
            return done(shown());
    }
}

bool PlayedTerminal::read_until_text(std::string_view text, int timeout_ms) {
    // Only text that begins after this call counts, not the same words shown earlier. The offset
    // is one into output_, so the search runs there and not in shown().
    std::size_t from = output_.size();
    return read_until(
        [&](std::string_view) {
            return std::string_view(output_).find(text, from) != std::string_view::npos;
        },
        timeout_ms);
}

void PlayedTerminal::send(std::string_view bytes) const {
    while (!bytes.empty()) {
        ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ADD_FAILURE() << "the played terminal cannot send " << bytes.size() << " bytes";
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

int PlayedTerminal::wait_for_exit(int timeout_ms) {
    // With no program running there is nothing to wait for, and the answer is -1 at once.
    if (!child_.running())
        return -1;
    Deadline deadline(timeout_ms);
    for (;;) {
        if (std::optional<int> exit_code = child_.exit_code_if_ended()) {
            // What it wrote before it ended is all there now.
            std::size_t before = 0;
            // read_some(0) is true even when nothing came, so it is the unchanged length that ends
            // the loop.
            do {
                before = output_.size();
            } while (read_some(0) && output_.size() != before);
            return *exit_code;
        }
        if (deadline.passed())
            break;
        // Once the pty has hung up a read returns at once: the clock paces the loop then.
        if (!read_some(deadline.step_ms(20)))
            std::this_thread::sleep_for(std::chrono::milliseconds(deadline.step_ms(5)));
    }
    child_.end();
    return -1;
}

// Keeps reading while it waits: a pty holds only so much unread output, and a program that filled
// it would be stuck in a write instead of running on.
bool PlayedTerminal::still_running_after(int ms) {
    Deadline deadline(ms);
    while (!deadline.passed()) {
        if (!child_.running() || child_.exit_code_if_ended())
            return false;
        if (!read_some(deadline.step_ms(20)))
            std::this_thread::sleep_for(std::chrono::milliseconds(deadline.step_ms(5)));
    }
    return child_.running() && !child_.exit_code_if_ended();
}

void PlayedTerminal::resize(int columns, int rows) {
    resize(columns, rows, cell_width_, cell_height_);
}

void PlayedTerminal::resize(int columns, int rows, int cell_width, int cell_height) {
    // Noted before the size is set, so that what the program draws in reply lies after this place.
    window_changes_.push_back({output_.size(), columns, rows});
    columns_ = columns;
    rows_ = rows;
    cell_width_ = cell_width;
    cell_height_ = cell_height;
    winsize size = size_of(columns, rows, cell_width, cell_height, options_.pixels_in_size);
    ioctl(master_, TIOCSWINSZ, &size);  // the program's side gets SIGWINCH
}

std::string_view PlayedTerminal::shown() const {
    return std::string_view(output_).substr(std::min(probe_end_, output_.size()));
}

// Looks for what a shell's user relies on: line editing, echo, keys such as Ctrl-C that send
// signals, and Enter read as a newline. All that is missing is named in one failure.
testing::AssertionResult is_learners_mode(const termios& mode) {
    std::string missing;
    if (!(mode.c_lflag & ICANON))
        missing += " icanon";
    if (!(mode.c_lflag & ECHO))
        missing += " echo";
    if (!(mode.c_lflag & ISIG))
        missing += " isig";
    if (!(mode.c_iflag & ICRNL))
        missing += " icrnl";
    if (missing.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the terminal is left without" << missing;
}

}  // namespace tutor_test
