// Whether the terminal's window is large enough for the screen, and what is done while it is
// not: the one request in a run for the window to grow, the notice that stands in for the
// screen, and what leaving the terminal must give back (the rows in use, the size the window
// had before it grew).
#pragma once

#include <string>

#include "console/present/glass/glass.h"
#include "console/present/terminal/handover.h"
#include "console/present/terminal/probe.h"
#include "console/present/terminal/terminal_modes.h"
#include "console/screen/screen.h"

namespace console::term {

// A size in terminal cells.
struct Area {
    int columns = 0, rows = 0;
    friend bool operator==(const Area&, const Area&) = default;
};

class WindowFit {
  public:
    // `abilities` and `glass` are the run's; the leaving state goes to `handover`.
    WindowFit(TerminalAbilities& abilities, Glass& glass, TerminalModes& modes, Handover& handover)
        : abilities_(abilities), glass_(glass), modes_(modes), handover_(handover) {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    WindowSize window() const { return {columns_, rows_, width_px_, height_px_}; }

    // Takes the resize event and reads the window's size from the pty: whether the size
    // changed, or the cells' size in pixels that it gives.
    bool read_size();

    // What the screen needs of the terminal now, and whether the window has it.
    Area needed(const Screen& screen) const;
    bool fits(Area area) const { return columns_ >= area.columns && rows_ >= area.rows; }

    // Whether the window may be asked to grow for `screen`, which it does not fit: once in a
    // run, and again only where it grew at the run's request and this screen needs more than
    // was asked for.
    bool may_ask_to_grow(const Screen& screen) const;
    // Appends the request for the window to grow to what the screen in use shows at its
    // largest, and records in the glass that it was asked.
    void append_grow_request(std::string& out, const Screen& screen);
    // The size read again after the request: records whether the window grew at it.
    void note_growth();

    // Appends the notice that the window is too small for `needed`, unless it stands already
    // for this size and need; whether it was appended. The glass then shows neither screen.
    bool append_notice(std::string& out, Area needed);
    bool notice_shown() const { return notice_shown_; }
    // The notice no longer stands: the screen was painted over it, or what the terminal
    // shows is not known.
    void forget_notice() { notice_shown_ = false; }

    // Tells the handover what the terminal shows now, for leaving it.
    void update_leaving_state();

  private:
    // What the screen shows at its largest: the text screen's 25 rows, the graphics screen's
    // picture at full size or its 30 rows of cells.
    Area full_size(const Screen& screen) const;

    TerminalAbilities& abilities_;
    Glass& glass_;
    TerminalModes& modes_;
    Handover& handover_;
    bool size_read_ = false;
    int columns_ = kColumns, rows_ = kRows;
    int width_px_ = 0, height_px_ = 0;  // the pty's size in pixels, 0 where it says none
    bool notice_shown_ = false;
    Area notice_size_, notice_needed_;
    Area before_request_;  // the window's size when it was last asked to grow
};

}  // namespace console::term
