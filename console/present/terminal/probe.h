// Finding out what the terminal can do: the start-up queries (present/questions.h), and the
// reading of the terminal's answers wherever they turn up among the keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/input/sequences.h"
#include "console/present/glass/glass.h"
#include "console/present/questions.h"

namespace console::term {

// What answers said, gathered until taken.
struct Answers {
    bool any = false;
    // The device attributes came: the questions asked before them are all answered, or never
    // will be.
    bool finished = false;
    bool kitty_graphics = false;
    bool sixel = false;
    // The cell size, 0 when not said (or said for a window that has changed since it was asked).
    std::uint16_t cell_width_px = 0, cell_height_px = 0;
    // What the terminal said it made of a 24-bit colour: kept as it is, or taken to one of 256
    // (Ansi16: it did not say).
    ColourDepth colours = ColourDepth::Ansi16;
    TerminalKind kind = TerminalKind::Unknown;
};

// Reads what comes from the terminal and tells the answers to the questions awaited from the
// keys. An answer is taken only for the question it answers, whenever it arrives. A sequence
// that may begin an awaited answer is held, however long the rest takes, until it is whole or
// no longer awaited; one that cannot is a key's. Every other byte is a key and is kept, in
// order.
class ProbeReader {
  public:
    explicit ProbeReader(ProbeState& state) : state_(state) {}

    void feed(std::uint8_t byte, std::int64_t now_ms);
    // Whether a sequence has begun and not ended: an answer still arriving, or a key's.
    bool in_sequence() const { return state_.sequence().under_way(); }
    // Nothing more came for the sequence under way within a sequence's time. A key's is given
    // up on: it was typed (a lone Escape, say). One that may begin an awaited answer is held:
    // the time at which to look again, when its question will have gone unanswered too long.
    std::optional<std::int64_t> stalled(std::int64_t now_ms);
    // The input has ended: a sequence under way is given up on.
    void give_up_sequence();
    // The keys so far, not counting a sequence still arriving.
    std::string take_keys();
    // What the answers since last taken said.
    Answers take_answers();

  private:
    void end_sequence();
    // The sequence under way ends without being whole: a key's bytes are kept as keys, what
    // can only be an answer's is dropped.
    void cut_sequence();
    bool may_begin_awaited_answer() const;

    ProbeState& state_;
    std::string keys_;
    Answers answers_;
};

// TERM says the terminal cannot take escape sequences, or says nothing.
bool terminal_is_dumb();

// What the environment says of the terminal before it is asked: its colours, and which
// terminal it is where it says so.
TerminalAbilities abilities_from_environment();

// Appends the start-up queries that suit the terminal and notes them asked. tmux and GNU
// screen are not asked about kitty graphics: they would keep the query as a title, and show no
// kitty picture to a program inside them anyway.
void append_start_up_queries(std::string& out, const TerminalAbilities& abilities,
                             ProbeState& state, std::int64_t now_ms);
// Appends the cell size query alone, followed by the device attributes, which tell when it
// will not be answered; notes them asked.
void append_cell_size_query(std::string& out, ProbeState& state, std::int64_t now_ms);

// Takes into `abilities` what the answers tell that they did not know; whether anything
// changed.
bool learn_from_answers(TerminalAbilities& abilities, const Answers& answers);

// The milliseconds of the monotonic clock, which every program of a run reads alike.
std::int64_t monotonic_ms();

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
