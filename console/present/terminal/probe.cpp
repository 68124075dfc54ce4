#include "console/present/terminal/probe.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "console/present/glass/escapes.h"

namespace console::term {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kBell = 0x07;
constexpr std::size_t kLongestAnswer = 512;

// A cell size in pixels that a terminal may really have.
bool sound_cell_size(int width_px, int height_px) {
    return width_px > 0 && width_px < 1000 && height_px > 0 && height_px < 1000;
}

bool is_string_kind(char kind) {
    // DCS, OSC, APC, PM, SOS: strings ended by ST (ESC \) or BEL, never a key.
    return kind == 'P' || kind == ']' || kind == '_' || kind == '^' || kind == 'X';
}

// The numbers of "n;n;...", an empty one standing for 0: none when any part is not a number.
std::vector<int> numbers_of(std::string_view body) {
    std::vector<int> numbers;
    for (;;) {
        std::size_t end = body.find(';');
        std::string_view part = body.substr(0, end);
        int value = 0;
        auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (!part.empty() && (error != std::errc{} || last != part.data() + part.size()))
            return {};
        numbers.push_back(value);
        if (end == std::string_view::npos)
            return numbers;
        body.remove_prefix(end + 1);
    }
}

}  // namespace

void ProbeReader::feed(std::uint8_t byte) {
    if (pending_.empty()) {
        if (byte == kEscape) {
            pending_ += static_cast<char>(byte);
        } else {
            keys_ += static_cast<char>(byte);
        }
        return;
    }
    if (pending_.size() == 1) {
        pending_ += static_cast<char>(byte);
        if (byte != '[' && !is_string_kind(static_cast<char>(byte))) {
            // Escape and then a key (Alt held, or Escape pressed before it): both the
            // learner's.
            keys_ += pending_;
            pending_.clear();
        }
        return;
    }
    char kind = pending_[1];
    if (kind == '[' && (byte < 0x20 || byte > 0x7E)) {
        // No part of a control sequence: the sequence was cut short, and this byte is one of
        // its own.
        keys_ += pending_;
        pending_.clear();
        feed(byte);
        return;
    }
    pending_ += static_cast<char>(byte);
    bool finished =
        kind == '[' ? byte >= 0x40 && byte <= 0x7E
                    : byte == kBell || (byte == '\\' && pending_[pending_.size() - 2] == kEscape);
    if (finished) {
        end_sequence();
    } else if (pending_.size() > kLongestAnswer) {
        pending_.clear();  // junk: nothing a key or an answer would be
    }
}

void ProbeReader::end_sequence() {
    if (!answer(pending_)) {
        // Strings are never keys; a control sequence that answers nothing of ours is a key.
        if (pending_[1] == '[')
            keys_ += pending_;
    }
    pending_.clear();
}

void ProbeReader::give_up_sequence() {
    keys_ += pending_;
    pending_.clear();
}

std::string ProbeReader::take_keys() {
    std::string keys = std::move(keys_);
    keys_.clear();
    return keys;
}

bool ProbeReader::take_answered() {
    bool answered = answered_;
    answered_ = false;
    return answered;
}

bool ProbeReader::answer(std::string_view sequence) {
    if (sequence.starts_with(escapes::kKittyCommand)) {
        // "ESC _ G i=31;OK ST", or an error in place of OK.
        if (sequence.find("i=31") != std::string_view::npos) {
            kitty_graphics = kitty_graphics || sequence.find(";OK") != std::string_view::npos;
            answered_ = true;
        }
        return true;
    }
    if (sequence.starts_with(escapes::kSettingAnswer)) {
        // "ESC P 1 $ r settings m ST": the colour settings in force.
        std::string_view settings = sequence.substr(escapes::kSettingAnswer.size());
        if (settings.ends_with(escapes::kStringTerminator))
            settings.remove_suffix(escapes::kStringTerminator.size());
        colour_answer(settings);
        answered_ = true;
        return true;
    }
    if (!sequence.starts_with(escapes::kCsi) || sequence.size() < 4)
        return false;
    std::string_view body = sequence.substr(2, sequence.size() - 3);
    char final_byte = sequence.back();
    if (final_byte == 'c' && body.starts_with('?')) {
        // Primary device attributes, "CSI ? class ; attributes c": attribute 4 is sixel.
        std::vector<int> numbers = numbers_of(body.substr(1));
        if (numbers.empty())
            return false;
        for (std::size_t i = 1; i < numbers.size(); ++i)
            sixel = sixel || numbers[i] == 4;
        complete_ = true;
        answered_ = true;
        return true;
    }
    if (final_byte == 't') {
        // The cell size in pixels, "CSI 6 ; height ; width t".
        std::vector<int> numbers = numbers_of(body);
        if (numbers.size() != 3 || numbers[0] != 6)
            return false;
        if (sound_cell_size(numbers[2], numbers[1])) {
            cell_height_px = static_cast<std::uint16_t>(numbers[1]);
            cell_width_px = static_cast<std::uint16_t>(numbers[2]);
        }
        answered_ = true;
        return true;
    }
    return false;
}

void ProbeReader::colour_answer(std::string_view settings) {
    // The query set the foreground to the 24-bit colour 1, 2, 3. A terminal that keeps it
    // says so in either form of the setting ("38;2;1;2;3", "38:2:1:2:3", "38:2::1:2:3"); one
    // that took it to the nearest of its 256 colours says "38;5;n".
    for (std::string_view kept : {"38;2;1;2;3", "38:2:1:2:3", "38:2::1:2:3"}) {
        if (settings.find(kept) != std::string_view::npos) {
            colours = ColourDepth::Direct;
            return;
        }
    }
    for (std::string_view indexed : {"38;5;", "38:5:"}) {
        if (settings.find(indexed) != std::string_view::npos && colours != ColourDepth::Direct)
            colours = ColourDepth::Palette256;
    }
}

bool terminal_is_dumb() {
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
}

TerminalAbilities abilities_from_environment() {
    TerminalAbilities abilities;
    abilities.probed = true;
    const char* colorterm = std::getenv("COLORTERM");
    std::string_view says = colorterm != nullptr ? colorterm : "";
    const char* term_variable = std::getenv("TERM");
    std::string_view term = term_variable != nullptr ? term_variable : "";
    if (says == "truecolor" || says == "24bit" || term.ends_with("-direct")) {
        abilities.colours = ColourDepth::Direct;
    } else if (term.ends_with("-256color")) {
        abilities.colours = ColourDepth::Palette256;
    }
    return abilities;
}

bool learn_from_answers(TerminalAbilities& abilities, const ProbeReader& answers) {
    TerminalAbilities before = abilities;
    // Kitty's protocol is the better of the two where a terminal has both.
    if (answers.kitty_graphics) {
        abilities.pixels = PixelProtocol::Kitty;
    } else if (answers.sixel && abilities.pixels == PixelProtocol::None) {
        abilities.pixels = PixelProtocol::Sixel;
    }
    if (answers.cell_width_px != 0) {
        abilities.cell_width_px = answers.cell_width_px;
        abilities.cell_height_px = answers.cell_height_px;
    }
    if (answers.colours > abilities.colours)
        abilities.colours = answers.colours;
    return abilities.pixels != before.pixels || abilities.cell_width_px != before.cell_width_px ||
           abilities.cell_height_px != before.cell_height_px || abilities.colours != before.colours;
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
