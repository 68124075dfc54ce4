// The guard of a run's terminal: a small process that the run's first program starts once it
// has taken the terminal, and that outlives it. Told what gives the terminal back, it does so
// when that program dies without having done it (kill -9, the out-of-memory killer), then
// ends; told that the program gave the terminal back itself, it ends quietly.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace console::term {

class TerminalGuard {
  public:
    // Starts the guard, which gives back `mode` (the terminal's mode as the run found it) and
    // the bytes it was told last, unless `given_back` (in the run's shared memory) says that a
    // program of the run did already. Without a guard (none could be started) nothing is told.
    void start(const termios& mode, std::uint32_t& given_back);
    // What gives the terminal back now. Async-signal-safe, as the rest.
    void tell(std::string_view leave_bytes) const;
    // The terminal was given back: the guard ends without doing anything.
    void stand_down();

  private:
    int fd_ = -1;  // the writing end of the pipe the guard reads
};

// Claims the giving back of the terminal after the run's first program died: true for the one
// program, or the guard, that is to write what gives it back. Async-signal-safe.
bool claim_giving_back_of_run(std::uint32_t& given_back);

}  // namespace console::term
