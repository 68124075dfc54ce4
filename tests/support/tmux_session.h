// Runs a program in a real terminal, the way a learner's terminal shows it: a private tmux
// server with one pane of a given size. Tests send keys, wait for texts, and read the pane
// back cell by cell, with each cell's colours as PC colour numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tutor_test {

struct PaneCell {
    std::string text = " ";  // one character, UTF-8
    int foreground = -1;     // PC colour 0..15; -1: the terminal's default colour
    int background = -1;     // (or a colour outside the 16)
    bool blink = false;
    bool bold = false;
};

// The pane as captured: rows of cells.
struct PaneCapture {
    std::vector<std::vector<PaneCell>> cells;

    int rows() const { return static_cast<int>(cells.size()); }
    // Column x, row y, 1-based.
    const PaneCell& cell(int x, int y) const;
    // Row r (1-based) as text, full width or without its trailing blanks.
    std::string row(int r) const;
    std::string row_trimmed(int r) const;
    // The attribute the console would give the cell: background * 16 + foreground, + 128
    // when blinking; -1 when either colour is the terminal's default.
    int attr(int x, int y) const;
    // Every row, trimmed, for failure messages.
    std::string text() const;
};

// The PC colour (0..15) that an entry of the 256-colour palette shows, -1 for none.
int pc_of_palette_256(int index);

// Applies the parameters of an SGR sequence ("ESC [ parameters m") to the colours of `pen`.
void apply_sgr(PaneCell& pen, std::string_view parameters);

// Reads `capture-pane -p -e` output: text with SGR sequences, a row a line.
PaneCapture parse_capture(std::string_view captured, int columns);

struct PaneCursor {
    int x = 0, y = 0;  // 1-based
    bool visible = true;
};

struct TmuxOptions {
    int columns = 80;
    int rows = 25;
    std::vector<std::pair<std::string, std::string>> environment;  // for the command
    std::string working_directory;                                 // empty: the test's own
};

class TmuxSession {
  public:
    // Starts `command` (a /bin/sh command line) in a new tmux server of its own. The pane
    // stays as the command leaves it after it ends, so its last screen, its cursor and its
    // exit status can be read.
    // A command that execs its program in place of the shell has no exit status here.
    explicit TmuxSession(const std::string& command, const TmuxOptions& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Keys: literal text (UTF-8), raw bytes (control codes, escape sequences as a terminal
    // sends them), or a key by its tmux name ("Enter", "C-c", "Up").
    void send_text(std::string_view utf8);
    void send_bytes(std::string_view bytes);
    void send_key(std::string_view tmux_name);

    // The visible pane; with `history`, that many rows scrolled off above it come first.
    PaneCapture capture(int history = 0);
    PaneCursor cursor();
    // Waits until the pane shows `utf8` somewhere; false on timeout.
    bool wait_for_text(std::string_view utf8, int timeout_ms = 15000);
    // Waits until `utf8` is gone from the pane; false on timeout.
    bool wait_for_text_gone(std::string_view utf8, int timeout_ms = 15000);
    // Waits until the command has ended; its exit status (128 + n when signal n ended it),
    // or nothing on timeout.
    std::optional<int> wait_for_exit(int timeout_ms = 15000);

    void resize(int columns, int rows);
    // A tmux format (e.g. "#{alternate_on}") for the pane.
    std::string query(std::string_view format);
    // The process id of the command.
    int pane_pid();
    // Any tmux command on this server; its standard output.
    std::string tmux(const std::vector<std::string>& arguments);

  private:
    std::string socket_;
    std::string status_file_;
    bool started_ = false;
};

// Waits until `condition` holds, checking every 20 ms; false on timeout.
template <typename Condition>
bool eventually(Condition condition, int timeout_ms = 15000);

}  // namespace tutor_test

#include <chrono>
#include <thread>

template <typename Condition>
bool tutor_test::eventually(Condition condition, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
