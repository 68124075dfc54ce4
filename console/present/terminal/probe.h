// Finding out what the terminal can do: the start-up queries, and the reading of the
// terminal's answers wherever they turn up among the keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/present/glass/glass.h"

namespace console::term {

// Reads what comes from the terminal and tells the answers to our queries (see
// escapes::kProbeQueries) from the keys. Answers are recognised whenever they arrive, even
// long after the queries, so that they never reach a program as keys; every other byte is a
// key and is kept, in order.
class ProbeReader {
  public:
    void feed(std::uint8_t byte);
    // The device attributes arrived: a terminal answers them last, so nothing more will be.
    bool complete() const { return complete_; }
    // Whether a sequence has begun and not ended: an answer still arriving, or a key's.
    bool in_sequence() const { return !pending_.empty(); }
    // A sequence that stopped arriving was typed: its bytes become keys.
    void give_up_sequence();
    // The keys so far, not counting a sequence still arriving.
    std::string take_keys();
    // Answers taken since last asked.
    bool take_answered();

    bool kitty_graphics = false;
    bool sixel = false;
    std::uint16_t cell_width_px = 0;
    std::uint16_t cell_height_px = 0;
    // What the terminal said it made of a 24-bit colour: kept as it is, or taken to one of
    // 256 (Ansi16: it did not say).
    ColourDepth colours = ColourDepth::Ansi16;

  private:
    void end_sequence();
    bool answer(std::string_view sequence);
    void colour_answer(std::string_view settings);

    std::string pending_;  // a sequence being received, from its ESC
    std::string keys_;
    bool complete_ = false;
    bool answered_ = false;
};

// TERM says the terminal cannot take escape sequences, or says nothing.
bool terminal_is_dumb();

// What the environment says of the terminal before it is asked: its colours.
TerminalAbilities abilities_from_environment();

// Takes into `abilities` what the answers tell that they did not know; whether anything
// changed.
bool learn_from_answers(TerminalAbilities& abilities, const ProbeReader& answers);

// A window's size as the pty says it: cells, and pixels (0 where it says none).
struct WindowSize {
    int columns = 0, rows = 0;
    int width_px = 0, height_px = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// Takes into `abilities` the cell size that the window's pixels over its cells give, where
// they give a sound one; a window that says no pixels leaves it as it was. Whether it changed.
bool learn_from_window(TerminalAbilities& abilities, WindowSize window);

// The window changed from `before` to `now`: its cells may have changed size with it (a font
// made larger, a page zoomed). A window that stops saying its pixels (tmux attached from
// another terminal, say) leaves the cells unknown until an answer says them. Whether the cell
// size changed.
bool learn_from_resize(TerminalAbilities& abilities, WindowSize before, WindowSize now);

}  // namespace console::term
