#include "console/present/terminal/probe.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace console::term {
namespace {

using Step = EscapeSequence::Step;

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool is_csi_reply(Question question) {
    return question == Question::CellSize || question == Question::DeviceAttributes;
}

// Whether `sequence`, not yet whole, may still become the reply to `question`: it agrees with
// how that reply begins, and a control sequence's parameters are numbers.
bool may_begin(Question question, std::string_view sequence) {
    std::string_view start = query_of(question).reply_start;
    std::size_t common = std::min(start.size(), sequence.size());
    if (sequence.substr(0, common) != start.substr(0, common))
        return false;
    if (!is_csi_reply(question))
        return true;  // a string: its body is anything
    std::string_view parameters = sequence.substr(common);
    return parameters.find_first_not_of("0123456789;") == std::string_view::npos;
}

// The question a whole sequence has the form of the answer to, if any.
std::optional<Question> question_answered(const EscapeSequence& sequence) {
    std::string_view bytes = sequence.bytes();
    if (sequence.kind() == SequenceKind::String) {
        std::string_view body = string_body(bytes);
        if (bytes.starts_with(kKittyReply))
            return Question::KittyGraphics;
        if (bytes.starts_with(kVersionReply))
            return Question::Version;
        if (bytes.starts_with(kColoursReply) &&
            (body.starts_with("1$r") || body.starts_with("0$r")))
            return Question::Colours;
        return std::nullopt;
    }
    std::optional<CsiParts> parts = csi_parts(bytes);
    if (!parts || !parts->intermediates.empty())
        return std::nullopt;
    if (parts->private_marker == '?' && parts->final_byte == 'c')
        return Question::DeviceAttributes;
    if (parts->private_marker == 0 && parts->final_byte == 't' &&
        csi_parameter(parts->parameters, 0) == 6 && csi_parameter_count(parts->parameters) == 3) {
        return Question::CellSize;
    }
    return std::nullopt;
}

ColourDepth colours_said(std::string_view settings) {
    // The query set the foreground to the 24-bit colour 1, 2, 3. A terminal that keeps it
    // says so in either form of the setting ("38;2;1;2;3", "38:2:1:2:3", "38:2::1:2:3"); one
    // that took it to the nearest of its 256 colours says "38;5;n".
    for (std::string_view kept : {"38;2;1;2;3", "38:2:1:2:3", "38:2::1:2:3"}) {
        if (settings.find(kept) != std::string_view::npos)
            return ColourDepth::Direct;
    }
    for (std::string_view indexed : {"38;5;", "38:5:"}) {
        if (settings.find(indexed) != std::string_view::npos)
            return ColourDepth::Palette256;
    }
    return ColourDepth::Ansi16;
}

// The terminal a name says, as the version answer or the environment gives it: "XTerm(379)",
// "tmux 3.3a", "kitty(0.26.5)".
TerminalKind kind_named(std::string_view said) {
    std::string name(said.substr(0, said.find_first_of("( ")));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct Named {
        std::string_view name;
        TerminalKind kind;
    };
    static constexpr Named kNames[] = {
        {"xterm", TerminalKind::XTerm},      {"kitty", TerminalKind::Kitty},
        {"tmux", TerminalKind::Tmux},        {"screen", TerminalKind::Screen},
        {"wezterm", TerminalKind::WezTerm},  {"iterm2", TerminalKind::ITerm2},
        {"iterm.app", TerminalKind::ITerm2}, {"tutor-web", TerminalKind::TutorWeb},
    };
    for (const Named& known : kNames) {
        if (name == known.name)
            return known.kind;
    }
    return name.empty() ? TerminalKind::Unknown : TerminalKind::Other;
}

// Takes what the answer to `question` says into `answers`.
void take_answer(Question question, const EscapeSequence& sequence, Answers& answers) {
    std::string_view bytes = sequence.bytes();
    std::string_view body = string_body(bytes);
    switch (question) {
        case Question::Colours:
            answers.colours = std::max(answers.colours, colours_said(body));
            break;
        case Question::KittyGraphics: {
            std::string_view keys = body.substr(1);  // after the G
            bool ours = keys.substr(0, keys.find_first_of(",;")) == kKittyQueryId;
            answers.kitty_graphics =
                answers.kitty_graphics || (ours && keys.find(";OK") != std::string_view::npos);
            break;
        }
        case Question::CellSize: {
            std::string_view parameters = csi_parts(bytes)->parameters;
            int height = csi_parameter(parameters, 1).value_or(0);
            int width = csi_parameter(parameters, 2).value_or(0);
            if (sound_cell_size(width, height)) {
                answers.cell_width_px = static_cast<std::uint16_t>(width);
                answers.cell_height_px = static_cast<std::uint16_t>(height);
            }
            break;
        }
        case Question::Version:
            answers.kind = kind_named(body.substr(kVersionReply.size() - 2));
            break;
        case Question::DeviceAttributes: {
            std::string_view parameters = csi_parts(bytes)->parameters;
            for (std::size_t i = 1; i < csi_parameter_count(parameters); ++i)
                answers.sixel = answers.sixel || csi_parameter(parameters, i) == 4;
            answers.finished = true;
            break;
        }
    }
}

// Whether a sequence cut short can only have been an answer's: strings, and control sequences
// with a private marker, which no key sends.
bool only_an_answer(const EscapeSequence& sequence) {
    if (sequence.kind() == SequenceKind::String)
        return true;
    std::string_view bytes = sequence.bytes();
    return sequence.kind() == SequenceKind::Csi && bytes.size() > 2 && bytes[2] >= '<' &&
           bytes[2] <= '?';
}

}  // namespace

void ProbeReader::feed(std::uint8_t byte, std::int64_t now_ms) {
    EscapeSequence& sequence = state_.sequence();
    if (!sequence.under_way()) {
        if (byte == control::kEscape) {
            sequence.begin();
        } else {
            keys_ += static_cast<char>(byte);
        }
        return;
    }
    Step step = sequence.feed(byte);
    if (step == Step::Whole) {
        state_.forget_old(now_ms);
        end_sequence();
    } else if (step == Step::Cut) {
        cut_sequence();
        feed(byte, now_ms);
    }
}

void ProbeReader::end_sequence() {
    EscapeSequence& sequence = state_.sequence();
    std::optional<Question> question = question_answered(sequence);
    if (question && !sequence.overlong()) {
        // Taken only where it answers a question awaited, and for a window that has not changed
        // since; either way an answer's form is never a key.
        bool finishing = *question == Question::DeviceAttributes;
        if (auto asked = state_.answer(*question, finishing)) {
            Answers said;
            take_answer(*question, sequence, said);
            if (asked->window_changes != state_.window_changes())
                said.cell_width_px = said.cell_height_px = 0;
            answers_.any = true;
            answers_.finished = answers_.finished || said.finished;
            answers_.kitty_graphics = answers_.kitty_graphics || said.kitty_graphics;
            answers_.sixel = answers_.sixel || said.sixel;
            if (said.cell_width_px != 0) {
                answers_.cell_width_px = said.cell_width_px;
                answers_.cell_height_px = said.cell_height_px;
            }
            answers_.colours = std::max(answers_.colours, said.colours);
            if (said.kind != TerminalKind::Unknown)
                answers_.kind = said.kind;
        }
    } else if (sequence.kind() != SequenceKind::String && !sequence.overlong()) {
        keys_ += sequence.bytes();  // a key's, or junk the key decoder passes over
    }
    sequence.clear();
}

void ProbeReader::cut_sequence() {
    EscapeSequence& sequence = state_.sequence();
    if (!only_an_answer(sequence) && !sequence.overlong())
        keys_ += sequence.bytes();
    sequence.clear();
}

bool ProbeReader::may_begin_awaited_answer() const {
    const EscapeSequence& sequence = state_.sequence();
    std::span<const ProbeState::Asked> awaited = state_.awaited();
    return std::any_of(awaited.begin(), awaited.end(), [&](const ProbeState::Asked& asked) {
        return may_begin(asked.question, sequence.bytes());
    });
}

std::optional<std::int64_t> ProbeReader::stalled(std::int64_t now_ms) {
    EscapeSequence& sequence = state_.sequence();
    if (!sequence.under_way())
        return std::nullopt;
    state_.forget_old(now_ms);
    if (may_begin_awaited_answer())
        return state_.awaited().front().asked_ms + kAnswerAwaitedMs;
    // A key's sequence arrives whole at once: one that stopped was typed (a lone Escape), or
    // is what is left of an answer no longer awaited, which is dropped but for its Escape.
    if (sequence.kind() == SequenceKind::Escape || sequence.kind() == SequenceKind::Csi) {
        cut_sequence();
    } else {
        sequence.clear();
    }
    return std::nullopt;
}

void ProbeReader::give_up_sequence() {
    if (state_.sequence().under_way())
        cut_sequence();
}

std::string ProbeReader::take_keys() {
    std::string keys = std::move(keys_);
    keys_.clear();
    return keys;
}

Answers ProbeReader::take_answers() {
    Answers answers = answers_;
    answers_ = {};
    return answers;
}

bool terminal_is_dumb() {
    std::string_view term = environment("TERM");
    return term.empty() || term == "dumb";
}

namespace {

TerminalKind kind_from_environment(std::string_view term) {
    if (!environment("TMUX").empty())
        return TerminalKind::Tmux;
    if (!environment("STY").empty())
        return TerminalKind::Screen;
    if (term.starts_with("tmux"))
        return TerminalKind::Tmux;
    if (term.starts_with("screen"))
        return TerminalKind::Screen;
    // XTERM_VERSION passes on to whatever is started from xterm: only a terminal that also
    // calls itself xterm is taken for it.
    if (!environment("XTERM_VERSION").empty() && term.starts_with("xterm") &&
        term != "xterm-kitty") {
        return TerminalKind::XTerm;
    }
    return kind_named(environment("TERM_PROGRAM"));
}

// iTerm2's inline images: the terminals known to take them.
bool takes_inline_images(TerminalKind kind) {
    return kind == TerminalKind::ITerm2 || kind == TerminalKind::WezTerm ||
           kind == TerminalKind::TutorWeb;
}

PixelProtocol drawn_protocol(PixelProtocols offered) {
    for (PixelProtocol protocol : kDrawnProtocols) {
        if (offered & protocol_bit(protocol))
            return protocol;
    }
    return PixelProtocol::None;
}

}  // namespace

TerminalAbilities abilities_from_environment() {
    TerminalAbilities abilities;
    abilities.probed = true;
    std::string_view says = environment("COLORTERM");
    std::string_view term = environment("TERM");
    abilities.kind = kind_from_environment(term);
    if (abilities.kind == TerminalKind::Other)
        abilities.kind = TerminalKind::Unknown;  // TERM_PROGRAM naming some other program
    if (takes_inline_images(abilities.kind))
        abilities.offered |= protocol_bit(PixelProtocol::InlineImage);
    // xterm keeps 24-bit colours, though the TERM it gives says only 16 or 256: saying so
    // here paints the first screen in its colours, rather than after the answers on a slow link.
    if (says == "truecolor" || says == "24bit" || term.ends_with("-direct") ||
        abilities.kind == TerminalKind::XTerm) {
        abilities.colours = ColourDepth::Direct;
    } else if (term.ends_with("-256color")) {
        abilities.colours = ColourDepth::Palette256;
    }
    return abilities;
}

void append_start_up_queries(std::string& out, const TerminalAbilities& abilities,
                             ProbeState& state, std::int64_t now_ms) {
    bool keeps_titles =
        abilities.kind == TerminalKind::Tmux || abilities.kind == TerminalKind::Screen;
    for (const Query& query : kQueries) {
        if (query.question == Question::KittyGraphics && keeps_titles)
            continue;
        out += query.ask;
        state.ask(query.question, now_ms);
    }
}

void append_cell_size_query(std::string& out, ProbeState& state, std::int64_t now_ms) {
    for (Question question : {Question::CellSize, Question::DeviceAttributes}) {
        out += query_of(question).ask;
        state.ask(question, now_ms);
    }
}

bool learn_from_answers(TerminalAbilities& abilities, const Answers& answers) {
    TerminalAbilities before = abilities;
    if (answers.kitty_graphics)
        abilities.offered |= protocol_bit(PixelProtocol::Kitty);
    if (answers.sixel)
        abilities.offered |= protocol_bit(PixelProtocol::Sixel);
    if (answers.kind != TerminalKind::Unknown) {
        abilities.kind = answers.kind;
        if (takes_inline_images(answers.kind))
            abilities.offered |= protocol_bit(PixelProtocol::InlineImage);
    }
    abilities.pixels = drawn_protocol(abilities.offered);
    if (answers.cell_width_px != 0) {
        abilities.cell_width_px = answers.cell_width_px;
        abilities.cell_height_px = answers.cell_height_px;
    }
    ColourDepth said = answers.kind == TerminalKind::XTerm ? ColourDepth::Direct : answers.colours;
    abilities.colours = std::max({abilities.colours, answers.colours, said});
    return abilities.pixels != before.pixels || abilities.offered != before.offered ||
           abilities.kind != before.kind || abilities.cell_width_px != before.cell_width_px ||
           abilities.cell_height_px != before.cell_height_px || abilities.colours != before.colours;
}

std::int64_t monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool learn_from_window(TerminalAbilities& abilities, WindowSize window) {
    if (window.columns <= 0 || window.rows <= 0 || window.width_px <= 0 || window.height_px <= 0)
        return false;
    int cell_width = window.width_px / window.columns, cell_height = window.height_px / window.rows;
    if (!sound_cell_size(cell_width, cell_height))
        return false;
    bool changed = cell_width != abilities.cell_width_px || cell_height != abilities.cell_height_px;
    abilities.cell_width_px = static_cast<std::uint16_t>(cell_width);
    abilities.cell_height_px = static_cast<std::uint16_t>(cell_height);
    return changed;
}

bool learn_from_resize(TerminalAbilities& abilities, WindowSize before, WindowSize now) {
    if (now == before)
        return false;
    bool said_pixels = before.width_px > 0 && before.height_px > 0;
    if (said_pixels && (now.width_px == 0 || now.height_px == 0)) {
        bool known = abilities.cell_width_px != 0 || abilities.cell_height_px != 0;
        abilities.cell_width_px = abilities.cell_height_px = 0;
        return known;
    }
    return learn_from_window(abilities, now);
}

}  // namespace console::term
