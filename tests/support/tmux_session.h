// Runs a program in a real terminal, the way a learner's terminal shows it: a private tmux
// server with one pane of a given size. Tests send keys, wait for texts, and read the pane
// back cell by cell, with each cell's colours as PC colour numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_colours.h"

namespace tutor_test {

// A cell of the pane: its character, and its colours as PC colour numbers (Pen).
struct PaneCell : Pen {
    std::string text = " ";  // one character, UTF-8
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
    // The server's socket and the command's exit status live here, and go with the session.
    TempDir folder_{"tutor-tmux"};
    std::string socket_;
    std::string status_file_;
    bool started_ = false;
};

}  // namespace tutor_test
