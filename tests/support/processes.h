// The processes a test's programs start, read from /proc: which program a chain of starts has
// reached, the children of a process, and whether a process has ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tutor_test {

// The children of `pid`, zombies among them, oldest first.
std::vector<pid_t> children_of(pid_t pid);

// The program at the end of the chain of starts from `pid` (each the first child of the one
// before, the run's guard of the terminal left out), or, with `its_starter`, the one that
// started it.
pid_t end_of_chain(pid_t pid, bool its_starter = false);

// The state letter of the process (R, S, Z, ...), or 0 when there is no such process.
char state_of(pid_t pid);
// Whether the process has ended: gone, or a zombie nobody has reaped yet.
inline bool has_ended(pid_t pid) {
    char state = state_of(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// The system call the process is waiting in (its number), or -1 when it is in none.
long system_call_of(pid_t pid);

}  // namespace tutor_test
