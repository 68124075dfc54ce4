// The keys from the terminal: bytes of standard input, one `read` each, so that what is typed
// ahead stays in the terminal for whoever reads next.
#pragma once

#include <deque>
#include <string_view>

#include "console/input/key_decoder.h"

namespace console::term {

// What the terminal presenter does while keys are awaited.
class KeyWaitEvents {
  public:
    // Called before each wait, and again when the wake descriptor wakes it: shows what
    // arrived meanwhile (a resize, a resume). False ends the input: the terminal is gone.
    virtual bool before_wait() = 0;

  protected:
    ~KeyWaitEvents() = default;
};

class TerminalInput final : public ByteSource {
  public:
    // `wake_fd` (or -1) becomes readable when an event arrives.
    TerminalInput(KeyWaitEvents& events, int wake_fd) : events_(events), wake_fd_(wake_fd) {}

    Result next(int timeout_ms) override;
    bool waiting() override;
    // Keys read while the terminal's answers were awaited: they come first.
    void keep(std::string_view bytes) {
        typed_ahead_.insert(typed_ahead_.end(), bytes.begin(), bytes.end());
    }

  private:
    KeyWaitEvents& events_;
    int wake_fd_;
    std::deque<char> typed_ahead_;
};

}  // namespace console::term
