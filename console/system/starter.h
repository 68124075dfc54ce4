// The program of the run that started this one. A program hands its own process id down to
// the programs it starts (TUTOR_STARTER_PID), so that a started program can tell whether its
// starter is still there: once the starter has died, the program has another parent.
#pragma once

#include <sys/types.h>

namespace console {

// Names this program as the starter of the programs it starts from now on.
void hand_down_starter();

// The starter this program was handed at its start, or 0 when none was.
pid_t handed_starter();

// Asks for `signal` when this program's parent dies, and whether the parent is `starter` (no
// longer, when the starter died before it could be asked).
bool follow_starter(pid_t starter, int signal);

}  // namespace console
