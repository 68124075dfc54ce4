// What the terminal presenter sends: the bytes that bring a terminal from what it shows (the
// glass) to the screen, the notice for a terminal too small, and the reading of the
// terminal's answers to the start-up queries. Pure functions over bytes, so they are tested
// without a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace console::term {

// The colours the terminal writes with now; empty when not known (another program may have
// written since, or nothing was written yet).
using Pen = std::optional<std::uint8_t>;

// SGR for the attribute `to`: only the parts that differ from `pen` (all of them, after a
// reset, when the pen is not known). Updates the pen.
void append_attribute(std::string& out, Pen& pen, std::uint8_t to, bool truecolor);

// Appends what brings the terminal from `glass` to the text cells and cursor of `screen` and
// records the result in `glass`. Only cells that differ are written, unless the glass is not
// valid: then the terminal is cleared and every cell written. The screen is drawn from the
// terminal's top-left corner.
void append_text_frame(std::string& out, const Screen& screen, Glass& glass, Pen& pen,
                       bool truecolor);

// The notice shown instead of the screen while the terminal has fewer than `needed_columns`
// x `needed_rows` cells: the terminal is cleared and the notice laid out within its
// `columns` x `rows`, words wrapped.
void append_size_notice(std::string& out, int columns, int rows, int needed_columns,
                        int needed_rows);

// The terminal's answers to the start-up queries (kitty graphics, cell size in pixels, and
// the primary device attributes last, which every terminal answers). Bytes that are no part
// of an answer were typed by the learner and are kept, in order, for the keyboard.
class ProbeReader {
  public:
    void feed(std::uint8_t byte);
    // The device attributes arrived: nothing more will be answered.
    bool complete() const { return complete_; }
    // Bytes that are not answers, and the unfinished tail of one when the answers stop.
    std::string take_keys();

    bool kitty_graphics = false;
    bool sixel = false;
    std::uint16_t cell_width_px = 0;
    std::uint16_t cell_height_px = 0;

  private:
    void answer(std::string_view sequence);

    std::string pending_;  // an answer being received, from its ESC
    std::string keys_;
    bool complete_ = false;
};

// The query bytes, in the order ProbeReader expects their answers.
inline constexpr std::string_view kProbeQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics: answered "i=31;OK"
    "\x1b[16t"                                    // cell size: "ESC [ 6 ; height ; width t"
    "\x1b[c";                                     // primary device attributes

}  // namespace console::term
