// Runs a program of the package on a screen that the test shares with it, the way the shell
// shares its screen with the programs it starts, so that the test can look at the screen
// while the program is still waiting, and press keys when it chooses.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/run_memory.h"
#include "tests/support/child_process.h"
#include "tests/support/handed_memory.h"
#include "tests/support/png_read.h"

namespace tutor_test {

class LiveScreen {
  public:
    // Starts `program` of the build headless, its keyboard open and silent until `press`.
    // `prepare` sets up the screen the program will find.
    explicit LiveScreen(std::string_view program,
                        std::vector<std::pair<std::string, std::string>> environment = {},
                        const std::function<void(console::Screen&)>& prepare = {});
    // Starts `program` as the first program of a run, on a memory it makes itself, which the
    // test does not map (screen() and what reads it are not to be called).
    struct OwnMemory {};
    LiveScreen(OwnMemory, std::string_view program,
               std::vector<std::pair<std::string, std::string>> environment = {});
    ~LiveScreen();
    LiveScreen(const LiveScreen&) = delete;
    LiveScreen& operator=(const LiveScreen&) = delete;

    bool started() const { return child_.running(); }
    pid_t pid() const { return child_.pid(); }
    const console::Screen& screen() const { return memory_->memory().screen; }
    const console::RunMemory& memory() const { return memory_->memory(); }

    // Row r (1-based) as UTF-8, 80 characters.
    std::string row(int r) const;
    // Attribute of column x, row y (1-based).
    std::uint8_t attr(int x, int y) const;
    // The graphics frame as a picture.
    Picture picture() const;

    // Waits until `condition` holds for the screen; false on timeout.
    bool wait_until(const std::function<bool(const LiveScreen&)>& condition, int timeout_ms) const;
    void press(std::string_view keys) const;
    // Ends the keyboard: the program's next key wait finds the end of its input.
    void end_keys();
    // Waits for the program to end: its exit code, or -1 when it did not end in time (it is
    // killed then).
    int wait_for_exit(int timeout_ms);
    // Time since the program was started.
    std::chrono::milliseconds running_for() const;

  private:
    void start(std::string_view program,
               std::vector<std::pair<std::string, std::string>> environment);

    std::optional<HandedMemory> memory_;
    int keys_fd_ = -1;
    ChildProcess child_;
    std::chrono::steady_clock::time_point started_at_;
};

}  // namespace tutor_test
