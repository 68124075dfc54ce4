// A presenter shows the screen on a device and brings the device's key bytes in.
#pragma once

#include <cstdint>
#include <functional>

#include "console/input/key_decoder.h"
#include "console/present/glass/glass.h"
#include "console/present/glass/typed_ahead.h"
#include "console/present/questions.h"
#include "console/present/snapshot.h"
#include "console/screen/screen.h"

namespace console {

// What the presenters keep in the run's shared memory beside the screen.
struct PresenterMemory {
    std::uint32_t snapshot_count = 0;  // numbers the snapshots of a run across programs
    TerminalAbilities terminal{};
    // Default-initialised, not value-initialised: `Glass{}` would zero its picture, 300 KB a
    // program that shows no graphics never needs (fresh shared memory is zero already).
    Glass glass;
    term::TypedAhead typed_ahead;  // keys read from the terminal, not taken yet
    term::ProbeState probe;        // the terminal's answers awaited, and one being read
    // Whether the terminal was given back after the run's first program died (once only).
    std::uint32_t terminal_given_back = 0;
};

class Presenter {
  public:
    virtual ~Presenter() = default;

    // Makes the device show the screen as it is now: only what changed is sent.
    virtual void show(Screen& screen) = 0;
    // The bytes of the keys.
    virtual ByteSource& input() = 0;
    // Whether the device can show the graphics screen.
    virtual bool shows_graphics() const = 0;
    // Whether tones are for a learner to hear (not for a headless run of tests and scripts).
    virtual bool plays_sound() const { return true; }

    // A key is wanted and the input has ended.
    virtual void input_ended(Screen& /*screen*/, const ProgramRecord& /*record*/) {}
    // Ctrl-Z: suspends the run until it is resumed, then shows the screen afresh.
    virtual void suspend(Screen& /*screen*/) {}
    // Around a started program: hand the device over, and take it back.
    virtual void before_program(Screen& screen) { show(screen); }
    virtual void after_program(Screen& /*screen*/, bool /*ended_normally*/) {}
    // Waits `ms` milliseconds of the screen being seen: time spent while the device cannot
    // show it does not count, and `seen_changed` is told when the screen goes out of sight
    // and when it is seen again. Keys that arrive meanwhile are kept.
    virtual void pause(Screen& screen, int ms, const std::function<void(bool seen)>& seen_changed);
    // A line of up to `room` characters is being read, or no longer (0).
    virtual void reading_line(std::size_t /*room*/) {}
    // Takes Ctrl-C if it is waiting to be read: it ends the program as soon as it is seen.
    virtual bool take_break() { return false; }
    // The program is ending: a last show, and the device left as it was found.
    virtual void finish(Screen& screen, const ProgramRecord& record) = 0;
    // Whether a write to the device has failed.
    virtual bool write_failed() const { return false; }
    // The shell's presentation of a whole session was asked for: the terminal's alternate
    // screen, and the learner's terminal given back as it was at the end.
    virtual void present_as_session() {}
};

}  // namespace console
