// Waiting in tests: every wait has a deadline on the monotonic clock, and looks for the state
// it wants instead of sleeping a fixed time in the hope that it came. The limits are generous,
// for machines with two loaded cores; a wait that finds its state early returns at once.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace tutor_test {

class Deadline {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(int timeout_ms) : at_(Clock::now() + std::chrono::milliseconds(timeout_ms)) {}

    bool passed() const { return Clock::now() >= at_; }
    // What is left, in whole milliseconds, never below 0: for poll and its kind.
    int left_ms() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    }
    // What is left, but at most `step_ms`: one pass of a loop that looks again.
    int step_ms(int step_ms) const { return std::min(step_ms, left_ms()); }

  private:
    Clock::time_point at_;
};

// Waits until `condition` holds, looking every `step_ms`; false when the deadline passes first.
// The condition is always tried once more at the deadline, so a slow last step still counts.
template <typename Condition>
bool eventually(Condition condition, int timeout_ms = 15000, int step_ms = 20) {
    Deadline deadline(timeout_ms);
    for (;;) {
        if (condition())
            return true;
        if (deadline.passed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(deadline.step_ms(step_ms)));
    }
}

}  // namespace tutor_test
