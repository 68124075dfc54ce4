// Finding out what the terminal can do: the start-up queries and the reading of their answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/present/terminal/glass.h"
#include "console/present/terminal/terminal_writer.h"

namespace console::term {

// The terminal's answers to the start-up queries (see escapes::kProbeQueries). Bytes that are
// no part of an answer were typed by the learner and are kept, in order, for the keyboard.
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

// TERM says the terminal cannot take escape sequences.
bool terminal_is_dumb();

// What the first program of a run finds out: the queries are sent when the keys come from the
// terminal, and their answers awaited a short while. Keys typed meanwhile are appended to
// `typed_ahead`.
TerminalAbilities probe_terminal(TerminalWriter& writer, bool keys_on_terminal,
                                 std::string& typed_ahead);

}  // namespace console::term
