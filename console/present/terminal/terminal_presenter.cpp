// The terminal presenter: shows the screen on the terminal the program runs in, and reads the
// keys from it. It ties together the terminal's modes and signals (terminal_modes), what the
// terminal can do (probe), how the terminal passes between the programs of a run (handover),
// the keys and the terminal's answers (terminal_input), whether the window is large enough
// for the screen and what is done while it is not (window_fit, which shows the notice of
// size_notice), and the bytes of a text screen (text_frame) and of the graphics screen
// (pictures).
#include "console/present/terminal/terminal_presenter.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "console/present/glass/colours.h"
#include "console/present/glass/escapes.h"
#include "console/present/pictures/pictures.h"
#include "console/present/presenter.h"
#include "console/present/terminal/handover.h"
#include "console/present/terminal/probe.h"
#include "console/present/terminal/terminal_input.h"
#include "console/present/terminal/terminal_modes.h"
#include "console/present/terminal/terminal_writer.h"
#include "console/present/terminal/text_frame.h"
#include "console/present/terminal/window_fit.h"

namespace console {
namespace {

using term::Handover;
using term::TerminalInput;
using term::TerminalModes;
using term::WindowFit;
using Clock = std::chrono::steady_clock;

constexpr int kProbeTimeoutMs = 100;    // for a terminal that does not answer
constexpr int kProbeAnsweringMs = 400;  // more, at most, for one that has begun to
constexpr int kGrowingMs = 250;         // for a terminal asked to grow to do so

bool same_terminal(int a, int b) {
    struct stat sa {
    }, sb{};
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

int milliseconds_left(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

class TerminalPresenter final : public Presenter, term::KeyWaitEvents {
  public:
    TerminalPresenter(Screen& screen, PresenterMemory& memory);

    void show(Screen& screen) override;
    ByteSource& input() override { return input_; }
    bool shows_graphics() const override { return true; }
    void pause(Screen& screen, int ms, const std::function<void(bool seen)>& seen_changed) override;
    void reading_line(std::size_t room) override { input_.set_keys_ahead(term::kKeysHeld + room); }
    bool take_break() override { return input_.take_break(); }
    void suspend(Screen& screen) override;
    void before_program(Screen& screen) override;
    void after_program(Screen& screen, bool ended_normally) override;
    void finish(Screen& screen, const ProgramRecord& record) override;
    bool write_failed() const override { return writer_.failed(); }
    void present_as_session() override { handover_.ask_for_session(); }

  private:
    // KeyWaitEvents: resizes and resumes that arrived while a key was awaited, whether keys
    // count, and the terminal's answers.
    bool before_wait() override;
    bool keys_count() override { return !fit_.notice_shown(); }
    void answered(const term::Answers& answers) override;

    // The first paint of the run: the terminal set up, and asked what it can do.
    void set_up(std::string& out);
    // A resize and a resume since the last paint: what the terminal shows is not known.
    void take_window_events(std::string& out);
    // The window's size changed: its cells may have changed too.
    void window_resized(std::string& out);
    // Waits, taking in what the terminal sends, until `done` or `ms` have passed.
    template <typename Done>
    void await(int ms, Done done);
    // Asks the window to grow to what the screen in use needs, and waits a while for it to.
    void ask_to_grow(std::string& out, const Screen& screen);
    void show_notice(std::string& out, term::Area needed);
    void append_graphics_screen(std::string& out, const Screen& screen,
                                const GraphicsLayout& layout);
    void append_text_screen(std::string& out, const Screen& screen);
    void send(std::string_view bytes);

    Screen& screen_;
    PresenterMemory& memory_;
    bool keys_on_terminal_;
    TerminalModes modes_;
    term::TerminalWriter writer_;
    TerminalInput input_;
    Handover handover_;
    WindowFit fit_;
    bool awaiting_ = false;  // the terminal's answers or its growing: nothing is shown meanwhile
    bool answers_began_ = false;
    bool finished_ = false;
    // Answers that changed what the terminal can do came while keys were awaited.
    bool repaint_ = false;
    term::Pen pen_;
};

TerminalPresenter::TerminalPresenter(Screen& screen, PresenterMemory& memory)
    : screen_(screen),
      memory_(memory),
      keys_on_terminal_(same_terminal(STDIN_FILENO, STDOUT_FILENO)),
      modes_(keys_on_terminal_, !memory.terminal.probed, memory.terminal_given_back),
      input_(*this, modes_.wake_descriptor(), memory.typed_ahead, memory.probe, keys_on_terminal_),
      handover_(!memory.terminal.probed, memory.glass),
      fit_(memory.terminal, memory.glass, modes_, handover_) {
    fit_.read_size();
    if (handover_.first_of_run()) {
        // The terminal is asked what it can do at the first paint, where the paint wipes
        // whatever of the questions a terminal that does not know them shows.
        memory.terminal = term::abilities_from_environment();
        term::learn_from_window(memory.terminal, fit_.window());
        memory.typed_ahead.clear();
        memory.probe = {};
    } else {
        handover_.prepare_started_program(modes_);
    }
}

bool TerminalPresenter::before_wait() {
    if (!awaiting_ && (modes_.resized() || modes_.resumed() || repaint_))
        show(screen_);
    return !writer_.failed();
}

void TerminalPresenter::answered(const term::Answers& answers) {
    answers_began_ = true;
    // An answer that comes late still counts: the next paint is a full one, as the terminal
    // can best show the screen, and a key wait does not wait for a key to paint it.
    if (term::learn_from_answers(memory_.terminal, answers)) {
        memory_.glass.valid = false;
        repaint_ = true;
    }
}

template <typename Done>
void TerminalPresenter::await(int ms, Done done) {
    awaiting_ = true;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && !writer_.failed()) {
        int left = milliseconds_left(deadline);
        if (left == 0)
            break;
        auto result = input_.wait(left);
        if (result == TerminalInput::Wait::Failed || result == TerminalInput::Wait::Ended)
            break;
    }
    awaiting_ = false;
}

void TerminalPresenter::set_up(std::string& out) {
    handover_.set_up(out, fit_.rows(), memory_.glass, modes_);
    fit_.update_leaving_state();
    if (!keys_on_terminal_)
        return;
    out += escapes::kCursorHome;
    term::append_start_up_queries(out, memory_.terminal, memory_.probe, term::monotonic_ms());
    send(out);
    out.clear();
    // The device attributes come last; a terminal that has begun to answer gets a little
    // longer for the rest. Answers that come later still are taken whenever they arrive.
    const auto last_chance =
        Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs + kProbeAnsweringMs);
    auto answered_all = [&] { return !memory_.probe.awaiting(term::Question::DeviceAttributes); };
    await(kProbeTimeoutMs, [&] { return answers_began_ || answered_all(); });
    if (!answered_all() && answers_began_)
        await(milliseconds_left(last_chance), answered_all);
}

void TerminalPresenter::window_resized(std::string& out) {
    memory_.glass.valid = false;
    memory_.probe.window_changed();
    // Its cells may have changed too where the pty does not say so: they are asked their size
    // again, and the answer, whenever it comes, lays the picture out afresh.
    if (memory_.terminal.pixels != PixelProtocol::None && keys_on_terminal_)
        term::append_cell_size_query(out, memory_.probe, term::monotonic_ms());
}

void TerminalPresenter::take_window_events(std::string& out) {
    // A terminal that changed size may have moved or rewrapped what it shows.
    if (modes_.resized() && fit_.read_size())
        window_resized(out);
    if (modes_.take_resumed()) {
        if (memory_.glass.alternate_screen)
            out += escapes::kEnterAlternateScreen;
        memory_.glass.valid = false;
        fit_.forget_notice();
        pen_.reset();
    }
}

void TerminalPresenter::ask_to_grow(std::string& out, const Screen& screen) {
    fit_.append_grow_request(out, screen);
    send(out);
    out.clear();
    await(kGrowingMs, [&] { return modes_.resized(); });
    if (fit_.read_size()) {
        fit_.note_growth();
        window_resized(out);
    }
}

void TerminalPresenter::show_notice(std::string& out, term::Area needed) {
    if (!fit_.append_notice(out, needed))
        return;
    pen_.reset();
    // Keys typed for a screen the learner cannot see do nothing.
    input_.drop_keys();
}

void TerminalPresenter::show(Screen& screen) {
    if (writer_.failed() || awaiting_)
        return;
    std::string out;
    take_window_events(out);
    if (handover_.needs_set_up())
        set_up(out);
    if (!fit_.fits(fit_.needed(screen)) && fit_.may_ask_to_grow(screen))
        ask_to_grow(out, screen);
    repaint_ = false;  // what the answers brought is painted now
    std::optional<GraphicsLayout> layout;
    if (screen.mode == VideoMode::Graphics)
        layout = pictures::graphics_layout(memory_.terminal, fit_.columns(), fit_.rows());
    if (term::Area area = fit_.needed(screen);
        !fit_.fits(area) || (screen.mode == VideoMode::Graphics && !layout)) {
        show_notice(out, area);
        send(out);
        return;
    }
    fit_.forget_notice();
    if (layout) {
        append_graphics_screen(out, screen, *layout);
    } else {
        append_text_screen(out, screen);
    }
    send(out);
    fit_.update_leaving_state();
}

void TerminalPresenter::append_graphics_screen(std::string& out, const Screen& screen,
                                               const GraphicsLayout& layout) {
    Glass& glass = memory_.glass;
    const TerminalAbilities& abilities = memory_.terminal;
    // A terminal resized into another layout (a picture of another size, cells of other
    // rows) is painted afresh.
    bool full = !glass.valid || !glass.graphics_shown || glass.layout != layout;
    if (full) {
        // Cleared in black where the terminal clears in the colours in force: what a
        // picture or the cells leave free then looks like the rest of the screen.
        term::append_colours(out, 7, 0, false, abilities.colours);
        out += escapes::kHideCursor;
        out += escapes::kCursorHome;
        out += escapes::kClearScreen;
        out += escapes::kPlainColours;
        pen_.reset();
    }
    pictures::append_graphics(out, screen, glass, abilities, layout, full);
    pen_.reset();  // the picture is drawn in colours of its own
    glass.graphics_shown = true;
    glass.cursor_visible = false;
    glass.valid = true;  // the picture; back in text mode the cells are painted afresh
}

void TerminalPresenter::append_text_screen(std::string& out, const Screen& screen) {
    Glass& glass = memory_.glass;
    if (glass.graphics_shown) {
        if (memory_.terminal.pixels == PixelProtocol::Kitty)
            out += escapes::kKittyDeleteAll;
        glass.graphics_shown = false;
        glass.valid = false;
    }
    term::append_text_frame(out, screen, glass, pen_, memory_.terminal.colours, fit_.rows());
}

void TerminalPresenter::pause(Screen& screen, int ms,
                              const std::function<void(bool seen)>& seen_changed) {
    auto last = Clock::now();
    int remaining = ms;
    bool was_seen = true;
    for (;;) {
        show(screen);
        if (writer_.failed() || input_.break_waiting())
            return;
        // Time counts only while the screen is seen: a notice stops the clock.
        bool seen = !fit_.notice_shown();
        if (seen != was_seen) {
            seen_changed(seen);
            was_seen = seen;
        }
        if (seen && remaining <= 0)
            return;
        auto result = input_.wait(seen ? remaining : -1);
        if (result == TerminalInput::Wait::Failed)
            return;
        auto now = Clock::now();
        if (seen)
            remaining -= static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        if (result == TerminalInput::Wait::Ended) {
            // No keys can come to end the wait early: the rest of it, plainly.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(remaining, 0)));
            return;
        }
    }
}

void TerminalPresenter::send(std::string_view bytes) {
    // A long output (a picture) stops at a Ctrl-C: the program is to end at once, and its end
    // paints what it leaves afresh.
    bool whole = writer_.send(bytes, [this] { return input_.break_arrived(); });
    if (writer_.failed()) {
        modes_.forbid_writes();
    } else if (!whole) {
        writer_.send(escapes::kCancelSequence);
        memory_.glass.valid = false;
        pen_.reset();
    }
}

void TerminalPresenter::suspend(Screen& screen) {
    if (!modes_.can_suspend())
        return;  // a run that cannot be stopped and resumed goes on
    show(screen);
    // The terminal is given back before anyone stops: the learner's shell writes its
    // "Stopped" as soon as the starter has stopped, and that must land on the learner's
    // screen, not on ours.
    modes_.give_back_for_stop();
    kill(0, SIGTSTP);  // the whole run: this program and the ones waiting for it
}

void TerminalPresenter::before_program(Screen& screen) {
    show(screen);
    modes_.handed_over();
}

void TerminalPresenter::after_program(Screen&, bool ended_normally) {
    modes_.taken_back();
    modes_.set_raw();
    fit_.read_size();
    pen_.reset();
    fit_.forget_notice();
    // A program that did not end normally may have stopped anywhere in a frame.
    if (!ended_normally)
        memory_.glass.valid = false;
}

void TerminalPresenter::finish(Screen& screen, const ProgramRecord&) {
    if (finished_)
        return;
    finished_ = true;
    // A started program whose starter goes on leaves its last screen to it: the starter shows
    // the screen before it waits for anything, so a blank one at a program's end, painted
    // here, would be painted over at once.
    if (handover_.first_of_run() || handover_.gives_back_at_end())
        show(screen);
    // A started program whose starter is gone gives the terminal back as the starter would.
    bool giving_back = handover_.gives_back_at_end();
    if (giving_back && fit_.notice_shown()) {
        // The last screen could not be shown: the notice in its place is not left standing.
        std::string wipe(escapes::kPlainColours);
        wipe += escapes::kCursorHome;
        wipe += escapes::kClearScreen;
        send(wipe);
        fit_.forget_notice();
        memory_.glass.valid = false;
        fit_.update_leaving_state();
    }
    // A started program whose starter died: the starter's guard may have given it back.
    if (giving_back && (handover_.first_of_run() || TerminalModes::claim_giving_back()))
        send(handover_.leave_bytes());
    handover_.restore_mode_at_end(modes_, giving_back);
    modes_.release();
}

}  // namespace

void restore_device_from_signal() {
    TerminalModes::restore_from_signal();
}

std::unique_ptr<Presenter> make_terminal_presenter(Screen& screen, PresenterMemory& memory) {
    return std::make_unique<TerminalPresenter>(screen, memory);
}

}  // namespace console
