// A presenter shows the shared screen on a device and brings the device's key bytes in.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

// What a snapshot holds besides the screen: the texts drawn on the graphics screen so far,
// one line each ("x y colour font size text", the text in UTF-8).
struct ProgramRecord {
    std::string program_name;
    std::span<const std::string> drawing_log;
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
    // The program is ending: a last show, and the device left as it was found.
    virtual void finish(Screen& screen, const ProgramRecord& record) = 0;
    // A signal is ending the program: undo what was done to the device, with
    // async-signal-safe calls only.
    virtual void restore_from_signal() {}
    // Whether a write to the device has failed.
    virtual bool write_failed() const { return false; }
    // The session presentation was asked for (see PresentAsSession).
    virtual void present_as_session() {}
};

// The presenter for this program: the terminal when standard output is one and no other
// display is asked for (TUTOR_DISPLAY), otherwise the headless one.
std::unique_ptr<Presenter> make_presenter(Screen& screen);

std::unique_ptr<Presenter> make_headless_presenter(Screen& screen);
// Null when standard output is not a terminal that can be used.
std::unique_ptr<Presenter> make_terminal_presenter(Screen& screen);

}  // namespace console
