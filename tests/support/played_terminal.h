// A terminal played by the test over a pseudo-terminal: the program runs on the pty's far
// side, the test answers its start-up queries as a terminal with a given pixel protocol and
// cell size would (at once, late, or never), honours or refuses the program's requests to
// resize the window, changes its size and its font when it chooses, keeps every byte the
// program writes, and presses keys.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace tutor_test {

struct PlayedTerminalOptions {
    int columns = 80, rows = 25;
    int cell_width = 8, cell_height = 16;  // pixels, as the pty's size says them
    bool pixels_in_size = true;            // false: the pty's size says no pixels
    std::string term = "xterm-256color";   // empty: TERM not set
    // Sent once the last start-up query (the device attributes) has come, after the delay.
    std::string answers;
    int answer_delay_ms = 0;
    // More of the answers, each sent that long after the last start-up query: an answer cut in
    // pieces by a slow link.
    std::vector<std::pair<int, std::string>> later_answers;
    std::vector<std::pair<std::string, std::string>> environment;  // added for the program
    // Limits the program runs under (setrlimit): resource, and bytes.
    std::vector<std::pair<int, rlim_t>> limits;
    // The program's output held up from its start (hold_output), so its first write waits.
    bool output_held = false;
    // Whether "CSI 8 ; rows ; columns t" makes the window that size.
    bool honours_resize = false;
    // Whether the cell size query ("CSI 16 t") asked after the start-up ones is answered, with
    // the cells' size at the time.
    bool answers_cell_size_again = false;
};

class PlayedTerminal {
  public:
    PlayedTerminal(const std::string& program, PlayedTerminalOptions options);
    ~PlayedTerminal();
    PlayedTerminal(const PlayedTerminal&) = delete;
    PlayedTerminal& operator=(const PlayedTerminal&) = delete;

    bool started() const { return child_.running(); }
    pid_t pid() const { return child_.pid(); }
    bool answered() const { return answered_; }
    // How many of the later answers have been sent.
    std::size_t later_answers_sent() const { return later_answers_sent_; }

    // Reads what the program writes until `done` holds for what it showed after its queries;
    // false when `timeout_ms` passes first.
    bool read_until(const std::function<bool(std::string_view shown)>& done,
                    int timeout_ms = 15000);
    // Reads until the program writes `text` after what has been read so far.
    bool read_until_text(std::string_view text, int timeout_ms = 15000);
    void send(std::string_view bytes) const;
    // Waits for the program to end, reading what it writes meanwhile: its exit code, 128 + n
    // when signal n ended it, or -1 when it did not end in time (it is killed then).
    int wait_for_exit(int timeout_ms = 20000);
    // Reads what the program writes for `ms`: whether it is still running then.
    bool still_running_after(int ms);

    // What the program wrote after its queries; everything it wrote.
    std::string_view shown() const;
    const std::string& output() const { return output_; }

    // Holds the program's output up (as a terminal's flow control does) or lets it go on:
    // a write of the program then waits until it goes on.
    void hold_output(bool held) const;
    // The terminal's mode as the program has set it.
    termios mode() const;

    // Changes the window's size, as a learner dragging its corner would.
    void resize(int columns, int rows);
    // Changes its size and the size of its cells in pixels, as a font made larger would.
    void resize(int columns, int rows, int cell_width, int cell_height);
    // Whether the pty's size says the pixels, from the next resize on.
    void set_pixels_in_size(bool given) { options_.pixels_in_size = given; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The sizes the program asked the window to take, in order, as (columns, rows).
    const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }
    // Every change of the window's size, with how much of the output had come before it, so
    // that a model of the terminal can be fed the output and the changes in their order.
    struct WindowChange {
        std::size_t at;
        int columns, rows;
    };
    const std::vector<WindowChange>& window_changes() const { return window_changes_; }
    int first_columns() const { return options_.columns; }
    int first_rows() const { return options_.rows; }

  private:
    // Reads what has come within `wait_ms`; false when the pty has hung up.
    bool read_some(int wait_ms);
    // Sends the answers that are due; how long to wait at most for the next.
    int send_due_answers(int wait_ms);
    // Answers and resizes as what the program wrote from `from` on asks.
    void react(std::size_t from);

    PlayedTerminalOptions options_;
    int master_ = -1;
    int program_side_ = -1;
    ChildProcess child_;
    int columns_ = 0, rows_ = 0;
    int cell_width_ = 0, cell_height_ = 0;
    std::string output_;
    bool queried_ = false, answered_ = false;
    std::chrono::steady_clock::time_point answer_at_{};
    std::size_t later_answers_sent_ = 0;
    std::vector<WindowChange> window_changes_;
    std::size_t probe_end_ = 0;
    std::size_t scanned_ = 0;  // how far the output was looked through for requests
    std::size_t cell_queries_scanned_ = 0;
    std::vector<std::pair<int, int>> size_requests_;
};

// The learner's own mode: lines edited and echoed, Ctrl-C a signal, Enter a new line.
testing::AssertionResult is_learners_mode(const termios& mode);

}  // namespace tutor_test
