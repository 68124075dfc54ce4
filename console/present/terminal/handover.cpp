#include "console/present/terminal/handover.h"

#include <unistd.h>

#include "console/present/terminal/escapes.h"
#include "console/system/starter.h"

namespace console::term {

Handover::Handover(bool first_of_run, const Glass& glass)
    : first_of_run_(first_of_run), parent_(handed_starter() != 0 ? handed_starter() : getppid()) {
    if (!first_of_run_) {
        session_ = glass.alternate_screen;
        leave_ = make_leave_bytes();
    }
}

void Handover::ask_for_session() {
    if (first_of_run_ && !set_up_)
        session_ = true;
}

std::string Handover::make_leave_bytes() const {
    std::string bytes(escapes::kPlainColours);
    bytes += escapes::kShowCursor;
    bytes += session_ ? escapes::kLeaveAlternateScreen : escapes::kBelowScreen;
    return bytes;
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
    leave_ = make_leave_bytes();
    std::string prepared = std::string(escapes::kCancelSequence) + leave_;
    modes.prepare_end_bytes(prepared);
    modes.prepare_suspend_bytes(prepared);
}

void Handover::prepare_started_program(TerminalModes& modes) const {
    std::string prepared = std::string(escapes::kCancelSequence) + leave_;
    modes.prepare_suspend_bytes(prepared);
    modes.prepare_starter_gone(prepared, parent_);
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
