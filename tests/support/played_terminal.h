// A terminal played over a pseudo-terminal: the program under test runs on its other side,
// and this side plays the terminal. It answers the start-up queries as a given terminal would
// (at once, late, or never), honours or refuses the program's requests to resize the window,
// and keeps every byte the program writes, for a terminal model to show.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tutor_test {

struct PlayedTerminalOptions {
    int columns = 80, rows = 25;
    int cell_width = 8, cell_height = 16;
    const char* term = "xterm-256color";                           // nullptr: TERM not set
    std::vector<std::pair<std::string, std::string>> environment;  // more for the program
    // Sent when the last start-up query (the device attributes) has come, after the delay.
    std::string answers = "\x1b[?62;22c";
    int answer_delay_ms = 0;
    // Whether "CSI 8 ; rows ; columns t" makes the window that size.
    bool honours_resize = false;
};

class PlayedTerminal {
  public:
    PlayedTerminal(const std::string& program, PlayedTerminalOptions options);
    // The same with the answers, size and cell size of a terminal given directly.
    PlayedTerminal(const std::string& program, std::string_view answers, int columns, int rows,
                   int cell_width, int cell_height, const char* term = "xterm-256color");
    ~PlayedTerminal();
    PlayedTerminal(const PlayedTerminal&) = delete;
    PlayedTerminal& operator=(const PlayedTerminal&) = delete;

    bool started() const { return child_ > 0; }

    // Reads until the program has written nothing for `quiet_ms`, answering and resizing as
    // it goes, at most `limit_ms`.
    void read_until_quiet(int quiet_ms = 300, int limit_ms = 5000);
    // Reads until `done(output)` holds; false after `timeout_ms`.
    template <typename Done>
    bool read_until(Done done, int timeout_ms = 15000);
    // Reads until the program writes `text` after what has been read so far.
    bool read_until_text(std::string_view text, int timeout_ms = 15000);

    void send(std::string_view bytes) const;
    // Changes the window's size, as a learner dragging its corner would.
    void resize(int columns, int rows);
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The sizes the program asked the window to take, in order.
    const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }

    // Waits for the program to end: its exit status, 128 + n for signal n, -1 on timeout.
    int wait_for_exit(int timeout_ms = 20000);
    bool answered() const { return answered_; }
    // Everything the program wrote; what it wrote after the start-up queries.
    const std::string& output() const { return output_; }
    std::string_view shown() const;

  private:
    // Reads what has come within `wait_ms`; false when nothing can come any more.
    bool read_some(int wait_ms);
    void react(std::size_t from);
    int next_wait(int wait_ms) const;

    PlayedTerminalOptions options_;
    int master_ = -1;
    pid_t child_ = -1;
    int columns_ = 0, rows_ = 0;
    std::string output_;
    std::size_t scanned_ = 0;  // how much of the output was looked at for queries
    bool queried_ = false, answered_ = false;
    std::chrono::steady_clock::time_point answer_at_{};
    std::size_t probe_end_ = 0;
    std::vector<std::pair<int, int>> size_requests_;
};

template <typename Done>
bool PlayedTerminal::read_until(Done done, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done(std::string_view(output_))) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return false;
        if (!read_some(static_cast<int>(std::min<long long>(left, 50))) && !done(output_))
            return false;
    }
    return true;
}

}  // namespace tutor_test
