#include "console/present/terminal/terminal_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace console::term {
namespace {

constexpr int kWriteStallMs = 2000;  // a terminal that takes no output this long is gone
// The piece of a long output written before asking whether to stop: a few milliseconds of a
// slow link's time.
constexpr std::size_t kPiece = 4096;

}  // namespace

bool TerminalWriter::send(std::string_view bytes, const std::function<bool()>& stop) {
    while (!bytes.empty() && !failed_) {
        std::size_t piece = stop ? std::min(bytes.size(), kPiece) : bytes.size();
        write_all(bytes.substr(0, piece));
        bytes.remove_prefix(piece);
        if (!bytes.empty() && stop && stop())
            return false;
    }
    return !failed_;
}

void TerminalWriter::write_all(std::string_view bytes) {
    std::size_t done = 0;
    int stalls = 0;
    while (done < bytes.size() && !failed_) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalls = 0;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && stalls == 0) {
            // Output set non-blocking by someone sharing the terminal: wait for room, once.
            pollfd room{STDOUT_FILENO, POLLOUT, 0};
            if (poll(&room, 1, kWriteStallMs) <= 0)
                failed_ = true;
            ++stalls;
        } else {
            failed_ = true;
        }
    }
}

}  // namespace console::term
