// The terminal's modes, and the signals that move it between them: raw mode while the run has
// the terminal, the learner's own mode while the run is stopped (Ctrl-Z) and after it ends,
// and the bytes that give the learner's screen back when a signal ends the program.
//
// The signal handlers can only use state prepared beforehand, so the state lives in one
// place of its own (terminal_modes.cpp), which one program's one terminal presenter sets up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <string_view>

namespace console::term {

class TerminalModes {
  public:
    // Takes the terminal: raw mode when the keys come from it, with its way back registered
    // first, and handlers for resizing, stopping and continuing. `first_of_run`: this program
    // set the terminal up for the run and hands the learner's mode down to the programs it
    // starts, which find the terminal raw already.
    // `run_given_back`, in the run's memory, says whether the terminal was given back after
    // the first program died (by its guard, which the first program starts, or by a program it
    // had started).
    TerminalModes(bool keys_on_terminal, bool first_of_run, std::uint32_t& run_given_back);
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // What a signal that ends the program writes, and what is written before the run stops.
    void prepare_end_bytes(std::string_view bytes);
    void prepare_suspend_bytes(std::string_view bytes);
    // For a started program: what a signal that ends it writes once `starter` is gone (it
    // gives the terminal back then, in the learner's mode, as the starter would have).
    void prepare_starter_gone(std::string_view bytes, pid_t starter);

    // Events since last taken: a change of the terminal's size, and a resume after a stop.
    bool resized() const;
    bool resumed() const;
    bool take_resized();
    bool take_resumed();
    // The descriptor that becomes readable when an event arrives while keys are awaited.
    int wake_descriptor() const;

    // Whether the run can be stopped and resumed (a job-control shell started it).
    bool can_suspend() const { return can_suspend_; }
    // Gives the terminal back for the time the run is stopped.
    void give_back_for_stop();

    // A started program has the terminal from now until taken_back.
    void handed_over();
    void taken_back();

    // Raw mode again; the mode found at start; the learner's own mode.
    void set_raw();
    void set_found();
    void set_learner_mode();

    // The terminal takes no more output: a signal writes nothing either.
    void forbid_writes();
    // The terminal has been left as it was found: no signal need undo anything.
    void release();
    // For a started program whose starter has died: whether it is the one to give the
    // terminal back (its starter's guard may have done so already).
    static bool claim_giving_back();
    // For a signal ending the program: undoes what was done, with async-signal-safe calls.
    // The handler must hold the other ending signals off meanwhile, and SIGTTOU: a program
    // whose starter died is in the background, and gives the mode back all the same.
    static void restore_from_signal();

  private:
    bool can_suspend_ = false;
};

}  // namespace console::term
