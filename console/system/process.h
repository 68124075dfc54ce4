// Facts of the running process and its descriptors that every layer may need.
#pragma once

#include <sys/types.h>

#include <string>

namespace console {

// The directory this program's executable is in ("." when it cannot be told).
std::string executable_directory();

// `fd`, or a duplicate numbered above the standard streams when it is one of their numbers:
// when a standard stream was closed, its number must stay free, so that nothing of ours is
// read as keys or written over as output. The duplicate is close-on-exec when asked.
int above_standard_streams(int fd, bool close_on_exec);

// The program this one has started and waits for, 0 for none: for the signal handlers, which
// must end it, or let it give the terminal back, before this one ends or stops.
void set_started_program(pid_t pid);
pid_t started_program();

}  // namespace console
