// A program on a pseudo-terminal of its own: the session's run of tutor.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "web/protocol.h"

namespace web {

struct PtyChild {
    pid_t pid = -1;      // also its process group and session: it leads both
    int master_fd = -1;  // non-blocking, close-on-exec; the caller owns it
};

// Starts `program` with no arguments on a new pty of `size`, in a session and process group of
// its own, in `/`, with only the environment a terminal program needs and every other
// descriptor closed. Nothing on failure, with `error` saying why.
std::optional<PtyChild> start_in_pty(const std::string& program, const TerminalSize& size,
                                     std::string& error);

// Tells the pty, and so the program, its new size.
void set_pty_size(int master_fd, const TerminalSize& size);

// Sends `signal` to every process of the child's group; false when none is left.
bool signal_group(pid_t leader, int signal);

}  // namespace web
