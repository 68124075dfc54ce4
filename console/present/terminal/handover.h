// How the terminal passes between the programs of a run. The run's first program sets the
// terminal up (raw mode, the probe, and either the alternate screen for a session or the
// normal screen with the learner's lines scrolled up out of the way) and gives it back at the
// end. A program started later finds it set up, and gives back only what it found (its
// starter's raw mode) unless its starter is gone, when it gives the terminal back as the
// starter would have.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "console/present/glass/glass.h"
#include "console/present/terminal/terminal_modes.h"

namespace console::term {

class Handover {
  public:
    // `glass` tells a started program how its starter set the terminal up.
    Handover(bool first_of_run, const Glass& glass);

    bool first_of_run() const { return first_of_run_; }
    // The session presentation (alternate screen) is asked for; only the first program of
    // a run can ask, before anything is shown.
    void ask_for_session();
    // Whether the first paint must set the terminal up first.
    bool needs_set_up() const { return first_of_run_ && !set_up_; }
    // Appends what sets the terminal up for a terminal of `rows` rows, records it in `glass`,
    // and prepares what signals write on the way out.
    void set_up(std::string& out, int rows, Glass& glass, TerminalModes& modes);
    // For a started program: prepares what is written before the run stops, and what a
    // signal that ends it writes once its starter is gone.
    void prepare_started_program(TerminalModes& modes) const;

    // What the terminal shows now, for leaving it: the last terminal row (1-based, 0 for
    // none) that holds anything of ours, of `rows`; and the size the window had before the
    // run made it larger, to be given back (0 x 0: it is as it was).
    void set_leaving_state(int last_row_in_use, int rows, int columns_before, int rows_before,
                           TerminalModes& modes);

    // What gives the learner's terminal back from this run's screen.
    std::string_view leave_bytes() const { return leave_; }
    // Whether this program's end gives the terminal back to the learner.
    bool gives_back_at_end() const;
    // Sets the terminal mode this program's end leaves, `giving_back` or not.
    void restore_mode_at_end(TerminalModes& modes, bool giving_back) const;

  private:
    std::string make_leave_bytes(bool with_size) const;
    void prepare(TerminalModes& modes);
    // What is written before the run stops.
    void prepare_for_stop(TerminalModes& modes) const;

    bool first_of_run_;
    bool session_ = false;
    bool set_up_ = false;
    pid_t parent_;
    int last_row_in_use_ = 0, rows_ = 0;
    int columns_before_ = 0, rows_before_ = 0;
    std::string leave_;
};

}  // namespace console::term
