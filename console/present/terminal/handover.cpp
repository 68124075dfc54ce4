#include "console/present/terminal/handover.h"

#include <unistd.h>

#include "console/present/glass/escapes.h"
#include "console/system/starter.h"

namespace console::term {

Handover::Handover(bool first_of_run, const Glass& glass)
    : first_of_run_(first_of_run), parent_(handed_starter() != 0 ? handed_starter() : getppid()) {
    if (!first_of_run_) {
        session_ = glass.alternate_screen;
        leave_ = make_leave_bytes(true);
    }
}

void Handover::ask_for_session() {
    if (first_of_run_ && !set_up_)
        session_ = true;
}

std::string Handover::make_leave_bytes(bool with_size) const {
    // Plain colours before anything else, so that nothing left on the screen, and nothing
    // the learner's shell writes next, takes ours.
    std::string bytes(escapes::kPlainColours);
    if (session_) {
        // A terminal without an alternate screen shows the session on the learner's own:
        // it is cleared, so that no painted rows stay behind.
        bytes += escapes::kCursorHome;
        bytes += escapes::kClearScreen;
        bytes += escapes::kShowCursor;
        bytes += escapes::kLeaveAlternateScreen;
    } else {
        // The last screen stands; the learner's prompt goes on the row after it, scrolling
        // only when that is past the terminal's last row.
        bytes += escapes::kShowCursor;
        if (rows_ > 0 && last_row_in_use_ >= rows_) {
            escapes::append_move(bytes, rows_, 1);
            bytes += "\r\n";
        } else {
            escapes::append_move(bytes, last_row_in_use_ + 1, 1);
        }
    }
    if (with_size && columns_before_ > 0 && rows_before_ > 0)
        escapes::append_window_size(bytes, rows_before_, columns_before_);
    return bytes;
}

void Handover::prepare(TerminalModes& modes) {
    leave_ = make_leave_bytes(true);
    if (first_of_run_ && !set_up_)
        return;  // nothing has been done to the terminal yet: nothing to undo
    // What a signal that ends the program writes: the first program's, which set the
    // terminal up and gives it back.
    if (first_of_run_) {
        modes.prepare_end_bytes(std::string(escapes::kCancelSequence) + leave_);
        prepare_for_stop(modes);
    } else {
        prepare_started_program(modes);
    }
}

void Handover::set_up(std::string& out, int rows, Glass& glass, TerminalModes& modes) {
    set_up_ = true;
    if (session_) {
        out += escapes::kEnterAlternateScreen;
        glass.alternate_screen = true;
    } else {
        // The learner's lines go up into the scrollback, not under the screen.
        escapes::append_move(out, rows, 1);
        out.append(static_cast<std::size_t>(rows), '\n');
    }
    glass.valid = false;
    rows_ = rows;
    prepare(modes);
}

void Handover::prepare_for_stop(TerminalModes& modes) const {
    // The run is only stopped: the window keeps the size it has.
    modes.prepare_suspend_bytes(std::string(escapes::kCancelSequence) + make_leave_bytes(false));
}

void Handover::prepare_started_program(TerminalModes& modes) const {
    prepare_for_stop(modes);
    // Its starter gone, it gives the terminal back as the starter would have.
    modes.prepare_starter_gone(std::string(escapes::kCancelSequence) + leave_, parent_);
}

void Handover::set_leaving_state(int last_row_in_use, int rows, int columns_before, int rows_before,
                                 TerminalModes& modes) {
    if (last_row_in_use == last_row_in_use_ && rows == rows_ && columns_before == columns_before_ &&
        rows_before == rows_before_) {
        return;
    }
    last_row_in_use_ = last_row_in_use;
    rows_ = rows;
    columns_before_ = columns_before;
    rows_before_ = rows_before;
    prepare(modes);
}

bool Handover::gives_back_at_end() const {
    return (first_of_run_ && set_up_) || (!first_of_run_ && getppid() != parent_);
}

void Handover::restore_mode_at_end(TerminalModes& modes, bool giving_back) const {
    if (first_of_run_ || !giving_back) {
        modes.set_found();
    } else {
        modes.set_learner_mode();
    }
}

}  // namespace console::term
