// The terminal presenter: shows the screen on the terminal the program runs in, and reads the
// keys from it. It ties together the terminal's modes and signals (terminal_modes), what the
// terminal can do (probe), how the terminal passes between the programs of a run (handover),
// and the bytes of a text screen (text_frame), of the graphics screen (pictures) and of the
// notice for a terminal too small for either (size_notice).
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/present/pictures/pictures.h"
#include "console/present/presenter.h"
#include "console/present/terminal/colours.h"
#include "console/present/terminal/escapes.h"
#include "console/present/terminal/handover.h"
#include "console/present/terminal/probe.h"
#include "console/present/terminal/size_notice.h"
#include "console/present/terminal/terminal_input.h"
#include "console/present/terminal/terminal_modes.h"
#include "console/present/terminal/terminal_writer.h"
#include "console/present/terminal/text_frame.h"

namespace console {
namespace {

using term::Handover;
using term::TerminalModes;

bool same_terminal(int a, int b) {
    struct stat sa {
    }, sb{};
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

class TerminalPresenter final : public Presenter, term::KeyWaitEvents {
  public:
    TerminalPresenter(Screen& screen, PresenterMemory& memory);

    void show(Screen& screen) override;
    ByteSource& input() override { return input_; }
    bool shows_graphics() const override { return !term::terminal_is_dumb(); }
    void suspend(Screen& screen) override;
    void before_program(Screen& screen) override;
    void after_program(Screen& screen, bool ended_normally) override;
    void finish(Screen& screen, const ProgramRecord& record) override;
    bool write_failed() const override { return writer_.failed(); }
    void present_as_session() override { handover_.ask_for_session(); }

  private:
    // KeyWaitEvents: resizes and resumes that arrived while a key was awaited.
    bool before_wait() override;
    bool read_size();  // whether the size changed
    void send(std::string_view bytes);

    Screen& screen_;
    PresenterMemory& memory_;
    bool keys_on_terminal_;
    TerminalModes modes_;
    term::TerminalWriter writer_;
    term::TerminalInput input_;
    Handover handover_;
    bool notice_shown_ = false;
    bool finished_ = false;
    int columns_ = kColumns, rows_ = kRows;
    int notice_columns_ = 0, notice_rows_ = 0;
    term::Pen pen_;
};

TerminalPresenter::TerminalPresenter(Screen& screen, PresenterMemory& memory)
    : screen_(screen),
      memory_(memory),
      keys_on_terminal_(same_terminal(STDIN_FILENO, STDOUT_FILENO)),
      modes_(keys_on_terminal_, !memory.terminal.probed),
      input_(*this, modes_.wake_descriptor()),
      handover_(!memory.terminal.probed, memory.glass) {
    if (handover_.first_of_run()) {
        std::string typed_ahead;
        memory.terminal = term::probe_terminal(writer_, keys_on_terminal_, typed_ahead);
        input_.keep(typed_ahead);
        if (writer_.failed())
            modes_.forbid_writes();
    }
    read_size();
    if (!handover_.first_of_run())
        handover_.prepare_started_program(modes_);
}

bool TerminalPresenter::before_wait() {
    if (modes_.resized() || modes_.resumed())
        show(screen_);
    return !writer_.failed();
}

bool TerminalPresenter::read_size() {
    modes_.take_resized();
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    bool changed = size.ws_col != columns_ || size.ws_row != rows_;
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    return changed;
}

void TerminalPresenter::show(Screen& screen) {
    if (writer_.failed())
        return;
    Glass& glass = memory_.glass;
    const TerminalAbilities& abilities = memory_.terminal;
    std::string out;
    // A terminal that changed size may have moved or rewrapped what it shows.
    if (modes_.resized() && read_size())
        glass.valid = false;
    if (modes_.take_resumed()) {
        if (glass.alternate_screen)
            out += escapes::kEnterAlternateScreen;
        glass.valid = false;
        notice_shown_ = false;
        pen_.reset();
    }
    if (handover_.needs_set_up())
        handover_.set_up(out, rows_, glass, modes_);

    pictures::GraphicsArea needed{kColumns, kRows};
    std::optional<GraphicsLayout> layout;
    if (screen.mode == VideoMode::Graphics) {
        needed = pictures::graphics_area(abilities, columns_, rows_);
        layout = pictures::graphics_layout(abilities, columns_, rows_);
    }
    if (columns_ < needed.columns || rows_ < needed.rows ||
        (screen.mode == VideoMode::Graphics && !layout)) {
        if (!notice_shown_ || notice_columns_ != columns_ || notice_rows_ != rows_) {
            term::append_size_notice(out, columns_, rows_, needed.columns, needed.rows);
            notice_shown_ = true;
            notice_columns_ = columns_;
            notice_rows_ = rows_;
            glass.valid = false;
            glass.graphics_shown = false;
            glass.cursor_visible = false;
            pen_.reset();
        }
        send(out);
        return;
    }
    notice_shown_ = false;

    if (screen.mode == VideoMode::Graphics) {
        // A terminal resized into another layout (a picture of another size, cells of other
        // rows) is painted afresh.
        bool full = !glass.valid || !glass.graphics_shown || glass.layout != *layout;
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
        pictures::append_graphics(out, screen, glass, abilities, *layout, full);
        pen_.reset();  // the picture is drawn in colours of its own
        glass.graphics_shown = true;
        glass.cursor_visible = false;
        glass.valid = true;  // the picture; back in text mode the cells are painted afresh
    } else {
        if (glass.graphics_shown) {
            if (abilities.pixels == PixelProtocol::Kitty)
                out += escapes::kKittyDeleteAll;
            glass.graphics_shown = false;
            glass.valid = false;
        }
        term::append_text_frame(out, screen, glass, pen_, abilities.colours);
    }
    send(out);
}

void TerminalPresenter::send(std::string_view bytes) {
    writer_.send(bytes);
    if (writer_.failed())
        modes_.forbid_writes();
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
    read_size();
    pen_.reset();
    notice_shown_ = false;
    // A program that did not end normally may have stopped anywhere in a frame.
    if (!ended_normally)
        memory_.glass.valid = false;
}

void TerminalPresenter::finish(Screen& screen, const ProgramRecord&) {
    if (finished_)
        return;
    finished_ = true;
    show(screen);
    // A started program whose starter is gone gives the terminal back as the starter would.
    bool giving_back = handover_.gives_back_at_end();
    if (giving_back)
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
