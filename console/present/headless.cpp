// The headless presenter: no device. Keys are the bytes of standard input, decoded as a
// terminal's would be, and with TUTOR_SNAPSHOT=DIR the screen is written to files whenever a
// key is wanted after the input has ended, and when the program ends.
#include "console/present/headless.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "console/present/snapshot.h"

namespace console {
namespace {

// A snapshot that cannot be written ends the program, as sysexits' EX_IOERR says.
constexpr int kSnapshotFailedExitCode = 74;

class StandardInput final : public ByteSource {
  public:
    Result next(int timeout_ms) override {
        for (;;) {
            pollfd waiting{STDIN_FILENO, POLLIN, 0};
            int ready = poll(&waiting, 1, timeout_ms);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return {Status::Error};
            if (ready == 0)
                return {Status::Timeout};
            std::uint8_t byte = 0;
            ssize_t got = read(STDIN_FILENO, &byte, 1);
            if (got == 1)
                return {Status::Byte, byte};
            if (got == 0)
                return {Status::End};
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return {Status::Error};
        }
    }
    // A byte, or the end of the input or a failure to read it: a read would not wait, so a
    // program that looks for a key before it reads one ends at the end of its input too.
    bool waiting() override {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        return poll(&input, 1, 0) > 0;
    }
};

class HeadlessPresenter final : public Presenter {
  public:
    explicit HeadlessPresenter(PresenterMemory& memory) : memory_(memory) {
        if (const char* dir = std::getenv("TUTOR_SNAPSHOT"); dir != nullptr && *dir != '\0') {
            snapshot_directory_ = dir;
        }
    }

    void show(Screen&) override { snapshot_is_current_ = false; }
    ByteSource& input() override { return input_; }
    bool shows_graphics() const override { return true; }
    bool plays_sound() const override { return false; }

    void input_ended(Screen& screen, const ProgramRecord& record) override {
        snapshot(screen, record);
    }
    void finish(Screen& screen, const ProgramRecord& record) override {
        if (!snapshot_is_current_)
            snapshot(screen, record);
    }

  private:
    void snapshot(Screen& screen, const ProgramRecord& record) {
        if (snapshot_directory_.empty())
            return;
        // The count lives in shared memory, so numbering runs on across programs.
        errno = 0;
        if (!write_snapshot(snapshot_directory_, ++memory_.snapshot_count, screen, record)) {
            // A test or script that asked for the screens must not take a run without them
            // for a good one. This may be the program's end already: no exit handler runs.
            std::fprintf(stderr, "%s: cannot write its screen to %s (%s)\n",
                         program_invocation_short_name, snapshot_directory_.c_str(),
                         errno != 0 ? std::strerror(errno) : "the write failed");
            std::fflush(nullptr);
            _exit(kSnapshotFailedExitCode);
        }
        snapshot_is_current_ = true;
    }

    PresenterMemory& memory_;
    StandardInput input_;
    std::string snapshot_directory_;
    bool snapshot_is_current_ = false;
};

}  // namespace

void Presenter::pause(Screen& /*screen*/, int ms,
                      const std::function<void(bool)>& /*seen_changed*/) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::unique_ptr<Presenter> make_headless_presenter(PresenterMemory& memory) {
    return std::make_unique<HeadlessPresenter>(memory);
}

}  // namespace console
