// The keys from the terminal. What the terminal sends is read as it comes, the answers to our
// queries taken out wherever they turn up, and the keys queued in the run's shared memory
// (TypedAhead), so that keys typed ahead reach whichever program of the run reads next.
#pragma once

#include <cstdint>
#include <optional>

#include "console/input/key_decoder.h"
#include "console/present/glass/typed_ahead.h"
#include "console/present/terminal/probe.h"

namespace console::term {

// What the terminal presenter does while keys are awaited.
class KeyWaitEvents {
  public:
    // Called before each wait, and again when the wake descriptor wakes it: shows what
    // arrived meanwhile (a resize, a resume). False ends the input: the terminal is gone.
    virtual bool before_wait() = 0;
    // Whether keys go to the program now; while they do not (the screen cannot be seen),
    // they are dropped, all but Ctrl-C and Ctrl-Z.
    virtual bool keys_count() = 0;
    // Answers to our queries arrived.
    virtual void answered(const Answers& answers) = 0;

  protected:
    ~KeyWaitEvents() = default;
};

class TerminalInput final : public ByteSource {
  public:
    // `wake_fd` (or -1) becomes readable when an event arrives. `from_terminal`: standard
    // input is the terminal, not a file of keys. `typed_ahead` and `probe` are the run's.
    TerminalInput(KeyWaitEvents& events, int wake_fd, TypedAhead& typed_ahead, ProbeState& probe,
                  bool from_terminal)
        : events_(events),
          wake_fd_(wake_fd),
          typed_ahead_(typed_ahead),
          from_terminal_(from_terminal),
          reader_(probe) {}

    Result next(int timeout_ms) override;
    // Whether a key is waiting, or the input has ended: a read would not wait. Takes in what
    // the terminal has sent, without waiting for more than the rest of a sequence.
    bool waiting() override;

    enum class Wait : std::uint8_t { Event, Timeout, Ended, Failed };
    // Waits at most `timeout_ms` (forever when negative) for the terminal to send something
    // or for an event, and takes in what came.
    Wait wait(int timeout_ms);
    // How many keys typed from the terminal may wait to be read: the PC's keyboard held 15
    // (kKeysHeld), and a line being typed takes a paste up to its bound.
    void set_keys_ahead(std::size_t keys) { keys_ahead_ = keys; }
    // Drops the keys waiting, all but Ctrl-C and Ctrl-Z.
    void drop_keys() { typed_ahead_.drop_keys(); }
    bool break_waiting() const {
        return !typed_ahead_.empty() && typed_ahead_.front() == kBreakByte;
    }
    // Takes the Ctrl-C waiting, if one is: it is acted on, and no program after this one
    // sees it again.
    bool take_break() {
        bool waiting = break_waiting();
        if (waiting)
            typed_ahead_.pop();
        return waiting;
    }
    // Takes in what the terminal has sent without waiting: whether a Ctrl-C is waiting then.
    bool break_arrived();

  private:
    bool reads_on() const;
    // Takes in what can be read now.
    Wait take_in();
    void keep_keys();
    // How long a wait may last before a sequence under way is looked at again: -1 for none.
    int sequence_wait_ms() const;

    KeyWaitEvents& events_;
    int wake_fd_;
    TypedAhead& typed_ahead_;
    bool from_terminal_;
    ProbeReader reader_;
    bool ended_ = false;
    std::size_t keys_ahead_ = kKeysHeld;
    // A sequence under way is held until then (monotonic_ms), as it may begin an awaited answer.
    std::optional<std::int64_t> held_until_;
};

}  // namespace console::term
