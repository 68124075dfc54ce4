/*
 * Process-wide helpers: a pid kept where signal handlers may read it, the executable's folder, and
 * a descriptor lifted off numbers 0 to 2.
 */
#include "console/system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace console {
namespace {

volatile sig_atomic_t g_started_program = 0;

}  // namespace

void set_started_program(pid_t pid) {
    g_started_program = pid;
}

pid_t started_program() {
    return g_started_program;
}

std::string executable_directory() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/'));
}

int above_standard_streams(int fd, bool close_on_exec) {
    if (fd > STDERR_FILENO)
        return fd;
    // Takes the lowest free number from 3 up; on failure `fd` comes back still open, so a caller
    // must check the result.
    int moved = fcntl(fd, close_on_exec ? F_DUPFD_CLOEXEC : F_DUPFD, STDERR_FILENO + 1);
    if (moved < 0)
        return fd;
    close(fd);
    return moved;
}

}  // namespace console
