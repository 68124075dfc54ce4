/*
 * Builds the escape sequences that turn what a terminal shows into a wanted Screen, and sorts a
 * terminal's answers from typed keys. append_text_frame compares the screen with Glass, the record
 * of what is shown, and with Pen, the attribute last set; it writes the differences and updates
 * both, so the output must reach the terminal whole and in order for the records to hold.
 * append_size_notice clears the terminal without touching these records, so the next frame must
 * start with `glass.valid` false. ProbeReader works apart from this, on input bytes fed one at a
 * time.
 */
#include "console/terminal_frame.h"

#include <array>
#include <charconv>
#include <vector>

#include "console/cp866.h"
#include "console/palette.h"
#include "console/terminal_output.h"

namespace console::term {
namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kForegroundBits = 0x0F;
constexpr std::uint8_t kBackgroundBits = 0x70;

// Each code page 866 byte as the UTF-8 text the terminal shows for it.
struct Glyph {
    // A UTF-8 character takes at most four bytes.
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
};
const std::array<Glyph, 256>& glyphs() {
    static const std::array<Glyph, 256> table = [] {
        std::array<Glyph, 256> result{};
        for (int c = 0; c < 256; ++c) {
            std::string utf8;
            append_utf8(utf8, kCp866ToUnicode[c]);
            for (char b : utf8)
                result[c].bytes[result[c].size++] = b;
        }
        return result;
    }();
    return table;
}

void append_color_code(std::string& out, int pc_color, bool background, bool truecolor) {
    if (truecolor) {
        const Rgb& rgb = kPalette[pc_color & 15];
        out += background ? "48;2;" : "38;2;";
        out += std::to_string(rgb.r) + ';' + std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
        return;
    }
    int ansi = ansi_color(pc_color);
    int base = background ? 40 : 30;
    // Colours 0 to 7 count from 30 or 40, and the bright ones, 8 to 15, from 90 or 100: colour 12
    // as foreground gives 30 + 60 + 12 - 8 = 94.
    out += std::to_string(ansi < 8 ? base + ansi : base + 60 + ansi - 8);
}

// Where the terminal's cursor is, when that is known.
struct Place {
    int x = 0, y = 0;
    bool known = false;
    bool is(int column, int row) const { return known && x == column && y == row; }
};

// Cursor movement, shortest form for the case.
void append_move_to(std::string& out, Place from, int x, int y) {
    // Going from column 3 to 10 gives "\x1b[7C"; a count of one is left out, since it is the
    // default.
    if (from.known && from.y == y && from.x < x) {
        int n = x - from.x;
        out += "\x1b[";
        if (n > 1)
            out += std::to_string(n);
        out += 'C';  // CUF: forward on the same row
        return;
    }
    if (x == 0 && y == 0) {
        out += "\x1b[H";
        return;
    }
    // The terminal counts rows and columns from 1, this code from 0.
    append_move(out, y + 1, x + 1);
}

// Builds the very sequence append_move_to would write, so the cost cannot drift from the real
// output.
std::size_t move_cost(Place from, int x, int y) {
    std::string move;
    append_move_to(move, from, x, y);
    return move.size();
}

// Splits UTF-8 text into its characters.
std::vector<std::string_view> characters_of(std::string_view text) {
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        // Bytes of the form 10xxxxxx continue a character. The bound keeps a character cut off at
        // the end of the text from being read past it.
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

// Lines of at most `width` characters: words wrapped, a word longer than a line cut.
std::vector<std::string> wrapped(std::string_view paragraph, std::size_t width) {
    // Lengths are counted in characters, not bytes, so a Cyrillic letter fills one column. With
    // width 5, "ab cd efghijk" becomes "ab cd", "efghi" and "jk": the second word fits exactly (2
    // + 1 + 2), and the third starts a line and is cut after five. `width` must be at least 1.
    std::vector<std::string> lines;
    std::string line;
    std::size_t line_length = 0;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
        line_length = 0;
    };
    std::vector<std::string_view> word;
    auto put_word = [&] {
        if (word.empty())
            return;
        if (line_length > 0 && line_length + 1 + word.size() > width)
            flush();
        if (line_length > 0) {
            line += ' ';
            ++line_length;
        }
        for (std::string_view c : word) {
            if (line_length == width)
                flush();
            line += c;
            ++line_length;
        }
        word.clear();
    };
    for (std::string_view c : characters_of(paragraph)) {
        if (c == " ") {
            put_word();
        } else {
            word.push_back(c);
        }
    }
    put_word();
    // An empty paragraph still gives one empty line, which append_size_notice uses as the gap
    // between its two texts.
    if (line_length > 0 || lines.empty())
        flush();
    return lines;
}

}  // namespace

void append_attribute(std::string& out, Pen& pen, std::uint8_t to, bool truecolor) {
    if (pen && *pen == to)
        return;
    int foreground = to & kForegroundBits;
    int background = (to & kBackgroundBits) >> 4;
    bool blink = (to & kBlinkBit) != 0;
    // An empty pen means the terminal's colours are unknown, so a difference cannot be worked out
    // and all of them are set.
    if (!pen) {
        append_colors(out, foreground, background, blink, truecolor);
        pen = to;
        return;
    }
    // Going from 0x07 to 0x17 leaves 0x10, so only the background code is written. The early
    // return above guarantees at least one changed bit; an empty "\x1b[m" would reset all
    // attributes.
    std::uint8_t changed = static_cast<std::uint8_t>(*pen ^ to);
    out += "\x1b[";
    bool first = true;
    auto separate = [&] {
        if (!first)
            out += ';';
        first = false;
    };
    if (changed & kBlinkBit) {
        separate();
        out += blink ? "5" : "25";
    }
    if (changed & kForegroundBits) {
        separate();
        append_color_code(out, foreground, false, truecolor);
    }
    if (changed & kBackgroundBits) {
        separate();
        append_color_code(out, background, true, truecolor);
    }
    out += 'm';
    pen = to;
}

void append_text_frame(std::string& out, const Screen& screen, Glass& glass, Pen& pen,
                       bool truecolor) {
    const auto& glyph = glyphs();
    bool full = !glass.valid;
    // Where the terminal's cursor is: not known after writing the last column, where
    // terminals differ on whether the next character wraps.
    Place at;
    if (full) {
        // SGR 0 first, so the clear does not paint in a colour left by someone else.
        out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
        // The reset has put the terminal's default colours in force, which no attribute byte is
        // known to match, so the first cell must set its own.
        pen.reset();
        glass.cursor_visible = false;
        at = {0, 0, true};
    } else {
        // The place stored by the last frame is taken as known, so each frame has to end by
        // storing a true one.
        at = {glass.cursor_x, glass.cursor_y, true};
    }

    for (int y = 0; y < kRows; ++y) {
        const auto& row = screen.cells[y];
        auto& shown = glass.cells[y];
        for (int x = 0; x < kColumns; ++x) {
            if (!full && row[x] == shown[x])
                continue;
            if (!at.is(x, y)) {
                // The cells between are already right: writing them again through can be
                // shorter than moving over them.
                bool through = false;
                // Writing through works only while the cells between have the pen's attribute, as
                // colour codes would cost more. Over a gap of two, two ASCII characters take 2
                // bytes against 4 for "\x1b[2C" and are written again; three Cyrillic letters take
                // 6 against 4, so the cursor is moved.
                if (at.known && at.y == y && at.x < x && pen) {
                    std::size_t bytes = 0;
                    through = true;
                    for (int k = at.x; k < x && through; ++k) {
                        through = row[k].attr == *pen;
                        bytes += glyph[row[k].ch].size;
                    }
                    through = through && bytes <= move_cost(at, x, y);
                }
                if (through) {
                    for (int k = at.x; k < x; ++k)
                        out += glyph[row[k].ch].view();
                } else {
                    append_move_to(out, at, x, y);
                }
            }
            append_attribute(out, pen, row[x].attr, truecolor);
            out += glyph[row[x].ch].view();
            shown[x] = row[x];
            // After the last column x + 1 lies off the screen, and `known` is false so that
            // nothing relies on it.
            at = {x + 1, y, x + 1 < kColumns};
        }
    }

    int target_x = screen.cursor_x;
    int target_y = screen.cursor_y;
    if (screen.cursor_visible) {
        // The cursor is moved before it is shown, so it does not appear first at the spot where
        // writing ended.
        if (!at.is(target_x, target_y))
            append_move_to(out, at, target_x, target_y);
        if (!glass.cursor_visible)
            out += "\x1b[?25h";
        at = {target_x, target_y, true};
    } else {
        if (glass.cursor_visible || full)
            out += "\x1b[?25l";
        // A hidden cursor is left where the writing ended, unless that place is not known.
        if (!at.known) {
            // The next frame will trust the stored place, so an unknown one is replaced here by a
            // definite move.
            append_move_to(out, at, target_x, target_y);
            at = {target_x, target_y, true};
        }
    }
    glass.cursor_x = static_cast<std::uint8_t>(at.x);
    glass.cursor_y = static_cast<std::uint8_t>(at.y);
    glass.cursor_visible = screen.cursor_visible;
    glass.valid = true;
}

void append_size_notice(std::string& out, int columns, int rows, int needed_columns,
                        int needed_rows) {
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    // With no usable size the terminal is only cleared; this also keeps the width given to
    // `wrapped` above zero.
    if (columns <= 0 || rows <= 0)
        return;
    std::string needed = std::to_string(needed_columns) + " × " + std::to_string(needed_rows);
    std::string now = std::to_string(columns) + " × " + std::to_string(rows);
    const std::string paragraphs[] = {
        "Окно терминала мало: нужно " + needed + ", сейчас " + now + ". Увеличьте окно.",
        "",
        "The terminal window is too small: " + needed + " needed, " + now +
            " now. Please make it larger.",
    };
    int row = 0;
    for (const std::string& paragraph : paragraphs) {
        for (const std::string& line : wrapped(paragraph, static_cast<std::size_t>(columns))) {
            // Text that does not fit is dropped: a move below the last row would land on that row
            // and overwrite its line.
            if (row >= rows)
                return;
            if (!line.empty()) {
                append_move(out, row + 1, 1);
                out += line;
            }
            ++row;
        }
    }
}

// `pending_` is the whole state: empty between sequences, otherwise the bytes since an Escape. The
// byte after the Escape decides how the end is recognised, and finished sequences go to `answer`.
void ProbeReader::feed(std::uint8_t byte) {
    constexpr std::uint8_t kEscape = 0x1B;
    constexpr std::size_t kLongestAnswer = 512;
    if (pending_.empty()) {
        if (byte == kEscape) {
            pending_ += static_cast<char>(byte);
        } else {
            keys_ += static_cast<char>(byte);
        }
        return;
    }
    pending_ += static_cast<char>(byte);
    char kind = pending_[1];
    bool finished = false;
    if (kind == '_' || kind == 'P' || kind == ']') {
        // String answers end with ST (ESC \) or BEL.
        finished = pending_.size() > 2 &&
                   (byte == 0x07 || (byte == '\\' && pending_[pending_.size() - 2] == kEscape));
    } else if (kind == '[') {
        // A byte from 0x40 to 0x7E ends the sequence. The length test is needed because the
        // opening '[' is 0x5B and would itself count as the end.
        finished = pending_.size() > 2 && byte >= 0x40 && byte <= 0x7E;
    } else {
        // Both bytes go back at once. For a key sent as Escape, 'O', 'P', the 'P' then arrives
        // with `pending_` empty and follows as a plain byte, so the order is kept.
        keys_ += pending_;  // Escape then a key: the learner's
        pending_.clear();
        return;
    }
    if (finished) {
        answer(pending_);
        pending_.clear();
    } else if (pending_.size() > kLongestAnswer) {
        pending_.clear();  // junk: nothing a key or an answer would be
    }
}

void ProbeReader::answer(std::string_view sequence) {
    if (sequence.starts_with("\x1b_G")) {
        // Once found, support stays set: a later answer that lacks these marks does not clear it.
        kitty_graphics = kitty_graphics || (sequence.find("i=31") != std::string_view::npos &&
                                            sequence.find(";OK") != std::string_view::npos);
        return;
    }
    // Shorter sequences hold no parameters: the up arrow "\x1b[A" has three bytes and falls
    // through to the keys.
    if (sequence.starts_with("\x1b[") && sequence.size() > 3) {
        std::string_view body = sequence.substr(2, sequence.size() - 3);
        char final_byte = sequence.back();
        std::vector<int> numbers;
        bool private_marker = !body.empty() && body.front() == '?';
        if (private_marker)
            body.remove_prefix(1);
        bool numeric = true;
        while (numeric) {
            std::size_t end = body.find(';');
            std::string_view part = body.substr(0, end);
            int value = 0;
            auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), value);
            // Each part must be a whole number; an empty or mixed one ends the parsing, and the
            // sequence is kept as a key.
            numeric = error == std::errc{} && last == part.data() + part.size();
            if (numeric)
                numbers.push_back(value);
            if (end == std::string_view::npos)
                break;
            body.remove_prefix(end + 1);
        }
        // "\x1b[?62;4c" gives 62 and 4. The first number is the terminal's class, so the search
        // for 4, which means sixel graphics, starts at the second.
        if (numeric && private_marker && final_byte == 'c') {
            for (std::size_t i = 1; i < numbers.size(); ++i)
                sixel = sixel || numbers[i] == 4;
            complete_ = true;
            return;
        }
        // The height comes before the width: "\x1b[6;16;8t" means cells 16 pixels high and 8 wide.
        // Sizes outside 1 to 999 are ignored, yet the answer is still consumed and not taken for a
        // key.
        if (numeric && !private_marker && final_byte == 't' && numbers.size() == 3 &&
            numbers[0] == 6) {
            if (numbers[1] > 0 && numbers[1] < 1000 && numbers[2] > 0 && numbers[2] < 1000) {
                cell_height_px = static_cast<std::uint16_t>(numbers[1]);
                cell_width_px = static_cast<std::uint16_t>(numbers[2]);
            }
            return;
        }
    }
    keys_ += sequence;  // not an answer: a key typed meanwhile
}

std::string ProbeReader::take_keys() {
    std::string keys = std::move(keys_);
    // An unfinished sequence is handed over too, after the earlier keys, so a lone Escape press is
    // not lost.
    keys += pending_;
    // A moved-from string has no specified content, so it is cleared explicitly.
    keys_.clear();
    pending_.clear();
    return keys;
}

}  // namespace console::term
