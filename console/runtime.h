// The console of the running program: its screen, its device, its keys, its speaker and its
// canvas. Programs use the faces (console.h, conio.h, graph.h); this is for those faces and
// for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/graphics/canvas.h"
#include "console/input/key_decoder.h"
#include "console/present/presenter.h"
#include "console/run_memory.h"
#include "console/sound/speaker.h"
#include "console/text/text_console.h"

namespace console {

class Runtime final : public KeySupply, public Bell, public CanvasHost {
  public:
    // The one console of this program, brought up at the first call.
    static Runtime& get();

    Screen& screen() override { return memory_.screen; }
    TextConsole& text() { return text_; }
    Presenter& presenter() { return *presenter_; }
    Speaker& speaker() { return speaker_; }
    Canvas& canvas() { return canvas_; }

    // Brings the device up to date with the screen.
    void flush();
    // Waits `ms` milliseconds of the screen being seen (Delay); a tone sounding is held while
    // the screen is out of sight. Ctrl-C ends the program at once, whatever keys were typed
    // before it.
    void delay(int ms);
    // The speaker's tone (Sound, NoSound), remembered for the time a delay holds it.
    void sound(int hz);
    void no_sound();
    // Ends the program: the device shows the last screen and is left as it was found.
    [[noreturn]] void end(int exit_code);
    // Writes "Runtime error N" and ends with exit code N.
    [[noreturn]] void runtime_error(int code);

    // The texts drawn on the graphics screen, for snapshots.
    const std::vector<std::string>& drawing_log() const { return drawing_log_; }

    // The colours of the C-style face (textcolor, textbackground).
    Attribute c_attribute = kNormalAttribute;

    // Starts a program and waits for it; false when it cannot be started.
    bool run_program(const std::string& path);

    // KeySupply: waits for a key, with the device up to date.
    Key next_key() override;
    void reading_line(std::size_t room) override { presenter_->reading_line(room); }
    // Bell
    void ring() override { speaker_.beep(); }
    // CanvasHost
    bool graphics_available() override;
    void record_drawing(std::string line) override { drawing_log_.push_back(std::move(line)); }

    bool key_waiting() { return keys_.waiting(); }

  private:
    Runtime();
    void finish();
    // A started program ends when its starter dies (by SIGHUP, whose handler gives the
    // terminal back), or at once when the starter has died already.
    void end_with_starter();
    // Ctrl-C: the program ends as it would by itself, its graphics screen closed.
    [[noreturn]] void end_by_break();
    ProgramRecord record() const;

    RunMemory& memory_;
    std::unique_ptr<Presenter> presenter_;
    KeyDecoder keys_;
    TextConsole text_;
    Speaker speaker_;
    Canvas canvas_;
    std::vector<std::string> drawing_log_;
    std::string program_name_;
    int tone_hz_ = 0;  // the tone sounding, 0 for none
    bool finished_ = false;
    bool waited_for_key_ = false;  // this program has asked for a key
};

}  // namespace console
