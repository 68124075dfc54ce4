/*
 * Plays a terminal in memory: feed() splits output into characters, control bytes and escape
 * sequences and applies them to a grid of cells, a buffer of pixels and a list of kitty images,
 * which tests then read back. The handlers share one cursor, so a picture lands where the moves
 * before it left off. Sixel and inline pictures are painted into the pixel buffer at once, while
 * kitty pictures are kept apart and combined when read. Output that a test should hear about is
 * noted in problems, and playing goes on. At the end, braille_problems() compares a rendering in
 * cells with the picture it was made from.
 */
#include "tests/console/graphics_terminal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <set>

#include "console/screen/palette.h"
#include "tests/support/played_terminal.h"
#include "tests/support/tmux_session.h"

namespace tutor_test {
namespace {

// The result has at least one element, since empty text gives a single 0; callers rely on this
// when they read element 0 unchecked. "1;;3" gives 1, 0, 3.
std::vector<int> numbers(std::string_view text, char separator) {
    std::vector<int> result;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        std::string_view piece = text.substr(start, end - start);
        int value = 0;  // a piece that is not a number counts as 0, as a terminal takes it
        std::from_chars(piece.data(), piece.data() + piece.size(), value);
        result.push_back(value);
        if (end == std::string_view::npos)
            return result;
        start = end + 1;
    }
}

// Collects six bits per character and emits a byte whenever eight are there. "TWE=" brings 18
// bits: two bytes, "Ma", come out and the last two bits are dropped. Padding and other characters
// outside the alphabet are skipped.
std::string unbase64(std::string_view text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            continue;
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// The keys of a kitty graphics command ("a=T,f=100,..."), by name.
TerminalDouble::KittyKeys kitty_keys_of(std::string_view keys) {
    // A key without '=' maps to an empty string, and of a repeated key the last value stays.
    // "a=T,f=100" gives a -> T and f -> 100.
    TerminalDouble::KittyKeys key;
    std::size_t start = 0;
    while (start < keys.size()) {
        std::size_t end = keys.find(',', start);
        std::string_view pair = keys.substr(start, end - start);
        std::size_t eq = pair.find('=');
        key[std::string(pair.substr(0, eq))] =
            eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return key;
}

}  // namespace

// Cells and pixels are stored row by row; a pixel of -1 means that no picture has painted it.
TerminalDouble::TerminalDouble(int columns, int rows, int cell_width_px, int cell_height_px)
    : columns_(columns),
      rows_(rows),
      cell_width_(cell_width_px),
      cell_height_(cell_height_px),
      cells_(static_cast<std::size_t>(columns * rows)),
      pixels_(static_cast<std::size_t>(columns * cell_width_px * rows * cell_height_px), -1) {}

// at() throws for an index outside the whole grid, but a column past the row's end reads from the
// next row.
const TerminalDouble::Cell& TerminalDouble::cell(int column, int row) const {
    return cells_.at(static_cast<std::size_t>(row * columns_ + column));
}

// Keeps the text that fits the new size and forgets the painted pixels; kitty images stay in their
// list. The size members change only after the cells are copied, because the copying still needs
// the old ones.
void TerminalDouble::resize(int columns, int rows) {
    // Drops rows from the top so that the bottom ones survive. Going from 30 rows to 25, gone is
    // 5: old row 5 becomes row 0 and a cursor in row 29 moves to row 24.
    if (keeps_bottom_rows && rows < rows_) {
        int gone = rows_ - rows;
        // Rows lost from the alternate screen do not join the scrolled-off text.
        if (!alternate_) {
            for (int row = 0; row < gone; ++row)
                scrolled_off_ += row_text(row) + "\n";
        }
        cells_.erase(cells_.begin(), cells_.begin() + gone * columns_);
        // Back to the old number of cells, with blanks at the end, since the copy below reads the
        // grid by its old size.
        cells_.resize(static_cast<std::size_t>(columns_ * rows_));
        row_ = std::max(0, row_ - gone);
    }
    // Copies the top-left part common to both sizes; cells beyond it are blank. It reads columns_
    // and rows_ as the old size, so it must run before they are set.
    auto resized = [&](const std::vector<Cell>& old) {
        std::vector<Cell> cells(static_cast<std::size_t>(columns * rows));
        for (int row = 0; row < std::min(rows, rows_); ++row)
            for (int column = 0; column < std::min(columns, columns_); ++column)
                cells[static_cast<std::size_t>(row * columns + column)] =
                    old[static_cast<std::size_t>(row * columns_ + column)];
        return cells;
    };
    cells_ = resized(cells_);
    // The saved normal screen has to follow the new size too, because leaving the alternate screen
    // copies it back into cells_ whole.
    if (alternate_)
        saved_cells_ = resized(saved_cells_);
    columns_ = columns;
    rows_ = rows;
    pixels_.assign(static_cast<std::size_t>(columns * cell_width_ * rows * cell_height_), -1);
    column_ = std::min(column_, columns_ - 1);
    row_ = std::min(row_, rows_ - 1);
    wrap_pending_ = false;
}

std::string TerminalDouble::row_text(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column)
        text += cell(column, row).text;
    return text;
}

// Joins cell texts from each starting column until they hold as many bytes as the text sought, so
// characters of several bytes match as well. A match does not run on into the next row; -1 means
// there is none.
int TerminalDouble::column_of(int row, std::string_view text) const {
    for (int column = 0; column < columns_; ++column) {
        std::string from;
        for (int c = column; c < columns_ && from.size() < text.size(); ++c)
            from += cell(c, row).text;
        if (from.starts_with(text))
            return column;
    }
    return -1;
}

// Moves down and keeps the column. On the last row it either scrolls the cells up by one row or,
// where scrolling is not expected, notes a problem and leaves them in place.
void TerminalDouble::line_feed() {
    if (++row_ < rows_)
        return;
    row_ = rows_ - 1;
    if (!scrolls) {
        problems.push_back("scrolled by a line feed");
        return;
    }
    if (!alternate_)
        scrolled_off_ += row_text(0) + "\n";
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
}

// Swapping with an empty list means a call returns just the cells written since the previous call,
// in order of writing; a cell written twice is there twice.
std::vector<std::pair<int, int>> TerminalDouble::take_written() {
    std::vector<std::pair<int, int>> result;
    result.swap(written_);
    return result;
}

namespace {

// Where the escape sequence or character at `i` ends; npos when `bytes` end first.
std::size_t unit_end(std::string_view bytes, std::size_t i) {
    constexpr std::size_t kCut = std::string_view::npos;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
        if (i + 1 >= bytes.size())
            return kCut;
        const char kind = bytes[i + 1];
        if (kind == '[') {
            // Parameter bytes such as digits (0x30 to 0x39) and ';' (0x3B) lie below 0x40, so the
            // first byte from 0x40 to 0x7E is the final one: in ESC [ 12;40H it is the H.
            std::size_t j = i + 2;
            while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e))
                ++j;
            return j < bytes.size() ? j + 1 : kCut;
        }
        if (kind == ']') {
            const std::size_t bell = bytes.find('\x07', i + 2);
            const std::size_t st = bytes.find("\x1b\\", i + 2);
            if (bell == kCut && st == kCut)
                return kCut;
            // The nearer of the two terminators ends the sequence. A missing one is npos, the
            // largest value, so the comparison also picks the one that is present.
            return bell < st ? bell + 1 : st + 2;
        }
        if (kind == '_' || kind == 'P') {
            const std::size_t st = bytes.find("\x1b\\", i + 2);
            return st == kCut ? kCut : st + 2;
        }
        return i + 2;
    }
    // The lead byte alone gives the length of the character, for example 3 for E2; the bytes after
    // it are not checked.
    const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    return i + length <= bytes.size() ? i + length : kCut;
}

}  // namespace

// Gives the length of the longest beginning that feed() can take without meeting a cut sequence or
// character. For "ab" followed by an unfinished ESC [ 3 it is 2; the rest has to wait for more
// bytes.
std::size_t complete_length(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t end = unit_end(bytes, i);
        if (end == std::string_view::npos)
            break;
        i = end;
    }
    return i;
}

// Nothing is carried over between calls: a unit cut by the end of the bytes is noted as a problem
// and dropped. Output that arrives in pieces must therefore be divided between units, as
// complete_length() does.
void TerminalDouble::feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t end = unit_end(bytes, i);
        if (end == std::string_view::npos) {
            problems.push_back(b == 0x1b ? "an escape sequence cut short at the end"
                                         : "a character cut short at the end");
            return;
        }
        if (b == 0x1b)
            escape(bytes.substr(i, end - i));
        else if (b < 0x20)
            control(b);
        else
            put(bytes.substr(i, end - i));
        i = end;
    }
}

// Expects one whole sequence as unit_end() delimits it, so there are at least two bytes and the
// terminator is present. The handlers get the body without introducer and terminator.
void TerminalDouble::escape(std::string_view sequence) {
    const char kind = sequence[1];
    if (kind == '[') {
        // Three bytes are not body: ESC, '[' and the final one. ESC [2J becomes the body "2" with
        // the final byte J.
        csi(sequence.substr(2, sequence.size() - 3), sequence.back());
    } else if (kind == ']') {
        // OSC: ended by BEL or ST.
        osc(sequence.substr(2, sequence.size() - (sequence.back() == '\x07' ? 3 : 4)));
    } else if (kind == '_') {
        // Four bytes go here: ESC and '_' in front, ESC and '\' behind.
        apc(sequence.substr(2, sequence.size() - 4));
    } else if (kind == 'P') {
        dcs(sequence.substr(2, sequence.size() - 4));
    } else {
        problems.push_back(std::string("ESC ") + kind);
    }
}

void TerminalDouble::control(unsigned char byte) {
    if (byte == '\r') {
        column_ = 0;
        wrap_pending_ = false;
    } else if (byte == '\n') {
        line_feed();
    } else if (byte != 0x18) {
        // (CAN ends any sequence under way; there is none between our writes.)
        problems.push_back("control byte " + std::to_string(byte));
    }
}

// Writes one character into one cell, however many bytes it has. After the last column the cursor
// stays there with a wrap pending, and the wrap happens when another character comes; that is how
// the bottom right cell can be filled without scrolling.
void TerminalDouble::put(std::string_view character) {
    if (wrap_pending_) {
        wrap_pending_ = false;
        column_ = 0;
        if (row_ + 1 >= rows_ && !scrolls)
            problems.push_back("scrolled by writing past the last cell");
        line_feed();
    }
    Cell& target = cells_[static_cast<std::size_t>(row_ * columns_ + column_)];
    // Copies the colours in force through the Pen base of the cell; the text is set separately.
    static_cast<Pen&>(target) = pen_;
    target.text = std::string(character);
    // Noted before the cursor moves on, so that the position is that of the cell written.
    written_.emplace_back(column_, row_);
    if (++column_ >= columns_) {
        column_ = columns_ - 1;
        wrap_pending_ = true;
    }
}

void TerminalDouble::csi(std::string_view body, char final) {
    // Repeated requests are ignored through alternate_: a second 'h' would otherwise save the
    // alternate screen over the normal one.
    if (body == "?1049") {
        // The alternate screen: the normal one is kept as it was, with its cursor.
        if (final == 'h' && !alternate_) {
            saved_cells_ = cells_;
            saved_column_ = column_;
            saved_row_ = row_;
            std::fill(cells_.begin(), cells_.end(), Cell{});
            alternate_ = true;
        } else if (final == 'l' && alternate_) {
            cells_ = saved_cells_;
            column_ = saved_column_;
            row_ = saved_row_;
            alternate_ = false;
        }
        return;
    }
    if (!body.empty() && body[0] == '?')
        return;  // modes: cursor shown or hidden, and such
    // The sequences from here on cancel a pending wrap; the private modes above have returned
    // already and leave it pending.
    wrap_pending_ = false;
    switch (final) {
        case 'H': {
            // Positions count from 1, and a missing or zero one means 1, so a bare H goes to the
            // top left corner. Positions beyond the glass are pulled back to its last row or
            // column.
            std::vector<int> at = numbers(body, ';');
            int row = !at.empty() && at[0] > 0 ? at[0] : 1;
            int column = at.size() > 1 && at[1] > 0 ? at[1] : 1;
            row_ = std::min(row, rows_) - 1;
            column_ = std::min(column, columns_) - 1;
            break;
        }
        case 'J':
            // Only the whole-screen form clears anything. The cursor stays put and kitty images
            // are not removed.
            if (body == "2") {
                // Cleared in the background in force, as terminals do.
                Cell blank;
                blank.background = pen_.background;
                for (Cell& c : cells_)
                    c = blank;
                std::fill(pixels_.begin(), pixels_.end(), -1);
            }
            break;
        case 'm':
            sgr(body);
            break;
        case 'C':
            // A missing count is read as 0 and raised to 1; the move stops at the last column.
            column_ = std::min(column_ + std::max(1, numbers(body, ';')[0]), columns_ - 1);
            break;
        case 't':
            break;  // window operations: asked, and taken care of by who plays the terminal
        default:
            problems.push_back("CSI " + std::string(body) + final);
    }
}

// The pen keeps the result for the characters written later; parameters that apply_sgr() hands
// back are noted one by one.
void TerminalDouble::sgr(std::string_view parameters) {
    for (int unknown : apply_sgr(pen_, parameters))
        problems.push_back("SGR " + std::to_string(unknown));
}

// Depending on the kind of terminal played, the body is a title, plain text printed into cells, or
// a kitty graphics command. A command may come in chunks, which are gathered until one comes
// without m=1.
void TerminalDouble::apc(std::string_view body) {
    if (keeps_titles) {
        title_ = std::string(body);
        return;
    }
    if (prints_kitty_commands) {
        for (char c : body)
            put(std::string_view(&c, 1));
        return;
    }
    if (body.empty() || body[0] != 'G') {
        problems.push_back("an APC that is not kitty graphics");
        return;
    }
    // A kitty body is 'G', the keys, then optionally ';' and the payload; without a semicolon
    // everything after the 'G' is keys.
    std::size_t semicolon = body.find(';');
    std::string_view keys =
        body.substr(1, semicolon == std::string_view::npos ? body.size() - 1 : semicolon - 1);
    std::string_view payload =
        semicolon == std::string_view::npos ? std::string_view{} : body.substr(semicolon + 1);
    bool more = kitty_keys_of(keys)["m"] == "1";
    // Of a later chunk only the payload and its m key count. The chunks "a=T,f=100,m=1;AAAA" and
    // "m=0;BBBB" make one command with the first chunk's keys and the payload AAAABBBB.
    if (kitty_receiving_) {
        kitty_payload_ += payload;
        if (more)
            return;
        kitty_receiving_ = false;
    } else {
        kitty_keys_ = std::string(keys);
        kitty_payload_ = std::string(payload);
        if (more) {
            kitty_receiving_ = true;
            return;
        }
    }
    // The whole command is in: its keys are those of its first chunk.
    kitty_command(kitty_keys_of(kitty_keys_));
}

// Takes the keys by value because looking one up with [] inserts it when absent. A query of a key
// that was not sent thus reads as empty text.
void TerminalDouble::kitty_command(KittyKeys first) {
    // With q=2 the terminal sends no reply; without it an answer would come back as input.
    if (first["q"] != "2")
        problems.push_back("a kitty command that will be answered");
    // The protocol's default action is to transmit without showing, which ends up below as a
    // problem, as does any action but showing at once or deleting.
    std::string action = first.count("a") ? first["a"] : "t";
    if (action == "d") {
        std::string what = first.count("d") ? first["d"] : "a";
        if (what == "a" || what == "A") {
            images_.clear();
        } else if (what == "i" || what == "I") {
            int id = std::stoi(first["i"]);
            // Deletes the images under this id and leaves the others on the glass.
            std::erase_if(images_, [id](const KittyImage& image) { return image.id == id; });
        } else {
            problems.push_back("kitty delete d=" + what);
        }
        return;
    }
    if (action != "T") {
        problems.push_back("kitty action a=" + action);
        return;
    }
    if (first["f"] != "100")
        problems.push_back("a kitty picture that is not PNG");
    if (first["C"] != "1")
        problems.push_back("a kitty picture that moves the cursor");
    KittyImage image;
    // Pictures without an id share id 0, so a new one replaces the one before it.
    image.id = first.count("i") ? std::stoi(first["i"]) : 0;
    image.z = first.count("z") ? std::stoi(first["z"]) : 0;
    image.column = column_;
    image.row = row_;
    // Zero columns or rows means that the picture is shown at its own size; pixel() and
    // kitty_picture() both go by this.
    image.scaled_columns = first.count("c") ? std::stoi(first["c"]) : 0;
    image.scaled_rows = first.count("r") ? std::stoi(first["r"]) : 0;
    // Decoding comes before the replacement, so a payload that cannot be decoded leaves the images
    // as they were.
    try {
        image.image = decode_png(unbase64(kitty_payload_));
    } catch (const std::exception& e) {
        problems.push_back(std::string("kitty payload: ") + e.what());
        return;
    }
    // The picture replaces the one with its id and goes to the end of the list, which puts it
    // above others of equal depth.
    std::erase_if(images_, [&](const KittyImage& shown) { return shown.id == image.id; });
    images_.push_back(std::move(image));
    ++kitty_pictures;
}

namespace {

// The colours of a PNG's palette (its PLTE chunk), as red, green and blue; empty when it has
// none.
std::vector<std::array<int, 3>> png_palette(std::string_view png) {
    std::vector<std::array<int, 3>> colours;
    // Chunks follow the 8-byte signature; each has 4 bytes of length, 4 of type, the data and 4 of
    // checksum. A palette of 16 colours has 48 bytes of data, so the next chunk starts 60 bytes
    // further on.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(png[k]); };
        // PNG lengths are big-endian.
        std::size_t length = static_cast<std::size_t>(byte(at)) << 24 | byte(at + 1) << 16 |
                             byte(at + 2) << 8 | byte(at + 3);
        if (png.substr(at + 4, 4) == "PLTE") {
            // Bounded both by the chunk's stated length and by the bytes present, so a truncated
            // palette gives just its whole colours.
            for (std::size_t k = at + 8; k + 3 <= at + 8 + length && k + 3 <= png.size(); k += 3)
                colours.push_back({byte(k), byte(k + 1), byte(k + 2)});
        }
        at += 12 + length;
    }
    return colours;
}

// An exact match of all three components, with no rounding as for sixel percentages.
bool pc_colour(const std::array<int, 3>& rgb) {
    return std::any_of(console::kPalette.begin(), console::kPalette.end(), [&](const auto& pc) {
        return pc.r == rgb[0] && pc.g == rgb[1] && pc.b == rgb[2];
    });
}

}  // namespace

// Accepts iTerm2's inline image sequence: arguments separated by ';', a colon, then the file in
// base64. A wrong argument or colour is noted and the picture still painted, while data that
// cannot be decoded paints nothing.
void TerminalDouble::osc(std::string_view body) {
    constexpr std::string_view kFile = "1337;File=";
    if (!body.starts_with(kFile)) {
        problems.push_back("an OSC that is not an inline image");
        return;
    }
    std::size_t colon = body.find(':');
    if (colon == std::string_view::npos) {
        problems.push_back("an inline image with no data");
        return;
    }
    std::map<std::string, std::string> arguments;
    std::string_view keys = body.substr(kFile.size(), colon - kFile.size());
    for (std::size_t start = 0; start <= keys.size();) {
        // min() turns npos into the end of the keys, so the last pair needs no case of its own and
        // the loop ends after it.
        std::size_t end = std::min(keys.find(';', start), keys.size());
        std::string_view pair = keys.substr(start, end - start);
        std::size_t eq = pair.find('=');
        arguments[std::string(pair.substr(0, eq))] =
            eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
        start = end + 1;
    }
    if (arguments["inline"] != "1")
        problems.push_back("an inline image that is a download");
    const std::string png = unbase64(body.substr(colon + 1));
    // xterm.js shows none whose size it is not told beforehand.
    if (arguments["size"] != std::to_string(png.size()))
        problems.push_back("an inline image of " + std::to_string(png.size()) +
                           " bytes said to be " + arguments["size"]);
    for (const auto& colour : png_palette(png))
        if (!pc_colour(colour))
            problems.push_back("an inline image colour that is not one of the PC's");
    IndexedImage image;
    try {
        image = decode_png(png);
    } catch (const std::exception& e) {
        problems.push_back(std::string("inline image: ") + e.what());
        return;
    }
    ++inline_images;
    paint_cell_picture(image);
}

void TerminalDouble::paint_cell_picture(const IndexedImage& image) {
    // A cell shows one picture (as xterm.js keeps them): each cell the image touches shows its
    // part of the image, and nothing of what was under it, where the image ends inside it.
    const int width_px = columns_ * cell_width_;
    // Rounded up to whole cells: 20 pixels over cells 8 wide touch 3 columns, and the remaining 4
    // pixels of the third are reset to -1.
    const int columns = (image.width + cell_width_ - 1) / cell_width_;
    const int rows = (image.height + cell_height_ - 1) / cell_height_;
    // The overrun is noted, and the loops below clip the painting at the edge of the glass.
    if (column_ + columns > columns_ || row_ + rows > rows_)
        problems.push_back("an inline image off the glass");
    const int x0 = column_ * cell_width_, y0 = row_ * cell_height_;
    for (int y = 0; y < rows * cell_height_ && y0 + y < rows_ * cell_height_; ++y) {
        for (int x = 0; x < columns * cell_width_ && x0 + x < width_px; ++x) {
            bool in = x < image.width && y < image.height;
            pixels_[static_cast<std::size_t>((y0 + y) * width_px + x0 + x)] =
                in ? image.at(x, y) : -1;
        }
    }
    // The cursor goes to the row below the picture, as iTerm2 puts it; past the last row the
    // terminal scrolls.
    int below = row_ + rows;
    // A picture that ends exactly in the last row counts too, because the cursor then needs a row
    // below it.
    if (below >= rows_)
        problems.push_back("an inline image that scrolls the glass");
    row_ = std::min(below, rows_ - 1);
}

namespace {

// A sixel picture's body after its 'q', painted into the glass's pixels from the picture's
// top-left corner (x0, y0) on.
class SixelPainter {
  public:
    SixelPainter(std::vector<int>& glass, int width_px, int height_px, int x0, int y0,
                 std::vector<std::string>& problems)
        : glass_(glass),
          width_px_(width_px),
          height_px_(height_px),
          x0_(x0),
          y0_(y0),
          problems_(problems) {}

    // Walks the body with one index, which numbers_at() moves past the parameters it reads.
    // Position, band and colour live in the members, so commands build on one another.
    void paint(std::string_view body) {
        std::size_t i = 0;
        while (i < body.size()) {
            char c = body[i++];
            if (c == '"') {
                raster(numbers_at(body, i));
            } else if (c == '#') {
                colour_command(numbers_at(body, i));
            } else if (c == '!') {
                // A repeat: "!12~" paints the sixel '~' in 12 successive columns.
                int count = numbers_at(body, i)[0];
                sixel(body[i++], count);
            } else if (c == '$') {
                // Returns to the left edge within the same band, so that a further colour can be
                // added to the same six rows of pixels.
                x_ = 0;
            } else if (c == '-') {
                x_ = 0;
                // A band is six pixels high, so the next one starts six rows lower.
                ++band_;
            } else if (c >= '?' && c <= '~') {
                sixel(c, 1);
            } else {
                problems_.push_back(std::string("sixel byte ") + c);
            }
        }
    }

    // The size the picture says it has, and the one its sixels painted.
    int declared_width = 0, declared_height = 0, lowest = 0, widest = 0;

  private:
    std::vector<int> numbers_at(std::string_view body, std::size_t& k) {
        std::size_t start = k;
        while (k < body.size() && ((body[k] >= '0' && body[k] <= '9') || body[k] == ';'))
            ++k;
        return numbers(body.substr(start, k - start), ';');
    }

    void raster(const std::vector<int>& raster) {
        // The first two numbers are the pixel's aspect ratio, the next two the picture's width and
        // height.
        if (raster.size() < 4 || raster[0] != 1 || raster[1] != 1)
            problems_.push_back("sixel pixels that are not square");
        if (raster.size() >= 4) {
            declared_width = raster[2];
            declared_height = raster[3];
        }
    }

    void colour_command(const std::vector<int>& command) {
        // Selects the register in either form. "#3" does nothing more; "#3;2;67;0;0" also defines
        // it, the 2 standing for RGB in percent.
        colour_ = command[0];
        if (command.size() != 5 || command[1] != 2)
            return;
        // Percentages: matched to the palette colour they round from.
        int best = -2;
        // Applies the same rounding to the palette and compares: a component of 170 gives (17000 +
        // 127) / 255 = 67. With no match the register holds -2, distinct from the -1 of an
        // unpainted pixel.
        for (int pc = 0; pc < 16; ++pc) {
            auto percent = [](int v) { return (v * 100 + 127) / 255; };
            if (percent(console::kPalette[pc].r) == command[2] &&
                percent(console::kPalette[pc].g) == command[3] &&
                percent(console::kPalette[pc].b) == command[4]) {
                best = pc;
            }
        }
        registers_[colour_] = best;
    }

    void sixel(char sixel, int count) {
        // The six low bits are pixels from top to bottom: '@' is 1, the top pixel alone, and '~'
        // is 63, all six.
        int bits = sixel - '?';
        for (int n = 0; n < count; ++n, ++x_) {
            for (int k = 0; k < 6; ++k) {
                // A clear bit leaves the pixel under it as it was, so colours painted earlier in
                // the band show through.
                if (!(bits & (1 << k)))
                    continue;
                int px = x0_ + x_, py = y0_ + band_ * 6 + k;
                // Extents are taken before the edge check, so they include the pixel that falls
                // off the glass.
                lowest = std::max(lowest, band_ * 6 + k + 1);
                widest = std::max(widest, x_ + 1);
                if (px >= width_px_ || py >= height_px_) {
                    // Ends the whole run at the first such pixel, so a long repeat adds one
                    // problem and not one per column.
                    problems_.push_back("a sixel pixel off the glass");
                    return;
                }
                auto found = registers_.find(colour_);
                glass_[static_cast<std::size_t>(py * width_px_ + px)] =
                    found == registers_.end() ? -2 : found->second;
            }
        }
    }

    std::vector<int>& glass_;
    int width_px_, height_px_, x0_, y0_;
    std::vector<std::string>& problems_;
    int x_ = 0, band_ = 0, colour_ = 0;
    std::map<int, int> registers_;  // sixel colour register -> PC colour
};

}  // namespace

void TerminalDouble::dcs(std::string_view body) {
    std::size_t q = body.find('q');
    if (q == std::string_view::npos) {
        problems.push_back("a DCS that is not sixel");
        return;
    }
    std::vector<int> parameters = numbers(body.substr(0, q), ';');
    // A second parameter of 1 leaves pixels with clear bits as they are; other values have the
    // terminal paint them in a background colour.
    bool transparent = parameters.size() > 1 && parameters[1] == 1;
    if (!transparent)
        problems.push_back("a sixel picture that paints its background");
    int width_px = columns_ * cell_width_;
    int height_px = rows_ * cell_height_;
    int x0 = column_ * cell_width_, y0 = row_ * cell_height_;
    SixelPainter picture(pixels_, width_px, height_px, x0, y0, problems);
    picture.paint(body.substr(q + 1));
    ++sixel_pictures;
    // The picture may paint beyond the size it declares, or less; the larger height decides how
    // far it reaches.
    int height = std::max(picture.declared_height, picture.lowest);
    if (fills_cells_past_sixels) {
        int width = std::max(picture.declared_width, picture.widest);
        // Right and bottom edges are rounded up to whole cells and clipped to the glass. A picture
        // 20 pixels high from the top, with cells 16 high, has bottom 32, and rows 20 to 31 get
        // the filler value.
        int right = std::min((x0 + width + cell_width_ - 1) / cell_width_ * cell_width_, width_px);
        int bottom =
            std::min((y0 + height + cell_height_ - 1) / cell_height_ * cell_height_, height_px);
        for (int py = y0; py < bottom; ++py)
            for (int px = x0; px < right; ++px)
                if (px >= x0 + width || py >= y0 + height)
                    pixels_[static_cast<std::size_t>(py * width_px + px)] = kFilledByTerminal;
    }
    // The cursor goes to the row below the picture; past the last row the terminal scrolls.
    int below = row_ + (height + cell_height_ - 1) / cell_height_;
    // With cells 16 high, 480 pixels from the top row take 30 rows, so on a glass of 30 rows the
    // cursor would already be past the end.
    if (below >= rows_)
        problems.push_back("a sixel picture that scrolls the glass");
    row_ = std::min(below, rows_ - 1);
}

// Lowest first, and in order of arrival at equal depth thanks to the stable sort. The pointers
// refer into images_ and hold until that list changes.
std::vector<const TerminalDouble::KittyImage*> TerminalDouble::images_by_depth() const {
    std::vector<const KittyImage*> order;
    for (const KittyImage& image : images_)
        order.push_back(&image);
    std::stable_sort(order.begin(), order.end(),
                     [](const KittyImage* a, const KittyImage* b) { return a->z < b->z; });
    return order;
}

// What is seen at a pixel: a kitty image covers painted pixels whatever its depth. Scaled images
// are left out, as their pixels do not correspond to those of the glass; kitty_picture() deals
// with them.
int TerminalDouble::pixel(int x, int y) const {
    int width_px = columns_ * cell_width_;
    int value = pixels_.at(static_cast<std::size_t>(y * width_px + x));
    // The highest image over the pixel at its own size, the later of two at one depth.
    const KittyImage* top = nullptr;
    for (const KittyImage& image : images_) {
        if (image.scaled_columns != 0 || image.scaled_rows != 0)
            continue;
        int ix = x - image.column * cell_width_, iy = y - image.row * cell_height_;
        if (ix >= 0 && iy >= 0 && ix < image.image.width && iy < image.image.height &&
            (top == nullptr || image.z >= top->z))
            top = &image;
    }
    return top == nullptr
               ? value
               : top->image.at(x - top->column * cell_width_, y - top->row * cell_height_);
}

// Rebuilds the frame from the kitty images: the lowest one in the top left corner gives the size,
// and all fitting ones are laid over it by depth. The result has no pixels when there is no such
// image.
TerminalDouble::KittyPicture TerminalDouble::kitty_picture() {
    KittyPicture picture;
    const KittyImage* base = nullptr;
    for (const KittyImage& image : images_)
        if (image.column == 0 && image.row == 0 && (base == nullptr || image.z < base->z))
            base = &image;
    if (base == nullptr)
        return picture;
    picture.width = base->image.width;
    picture.height = base->image.height;
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), -1);
    // Frame pixels per cell, as a fraction: scaled, the base's pixels over its cells.
    int across = base->scaled_columns != 0 ? base->image.width : cell_width_;
    // The fraction stays in whole numbers to avoid rounding. A base 640 pixels wide over 100
    // columns has 640 / 100 pixels per column, so column 5 starts at pixel 32.
    int per_column = base->scaled_columns != 0 ? base->scaled_columns : 1;
    int down = base->scaled_rows != 0 ? base->image.height : cell_height_;
    int per_row = base->scaled_rows != 0 ? base->scaled_rows : 1;
    std::vector<const KittyImage*> order = images_by_depth();
    for (const KittyImage* image : order) {
        // Such a place has no whole pixel in the base: in that example column 3 would start at
        // 19.2.
        if ((image->column * across) % per_column != 0 || (image->row * down) % per_row != 0) {
            problems.push_back("a kitty picture placed between the whole one's pixels");
            continue;
        }
        // Both pictures must be scaled or neither, and by the same factor: there, an update over
        // 10 columns has to be 64 pixels wide, as 10 * 640 equals 64 * 100.
        if ((image->scaled_columns != 0) != (base->scaled_columns != 0) ||
            (image->scaled_columns != 0 &&
             (image->scaled_columns * across != image->image.width * per_column ||
              image->scaled_rows * down != image->image.height * per_row))) {
            problems.push_back("a kitty picture scaled unlike the whole one");
            continue;
        }
        int left = image->column * across / per_column, top = image->row * down / per_row;
        // Going from the lowest depth up, later pictures overwrite earlier ones; what reaches
        // beyond the base is cut off.
        for (int iy = 0; iy < image->image.height && top + iy < picture.height; ++iy)
            for (int ix = 0; ix < image->image.width && left + ix < picture.width; ++ix)
                picture.pixels[static_cast<std::size_t>((top + iy) * picture.width + left + ix)] =
                    image->image.at(ix, iy);
    }
    return picture;
}

// Feeds the output up to the point of each window change before resizing, so that bytes act on the
// size in force when they were written. The changes must be in order of position, and a position
// inside a sequence would be noted as a cut.
void replay(const PlayedTerminal& terminal, TerminalDouble& glass) {
    std::string_view output = terminal.output();
    std::size_t fed = 0;
    for (const PlayedTerminal::WindowChange& change : terminal.window_changes()) {
        std::size_t at = std::min(change.at, output.size());
        glass.feed(output.substr(fed, at - fed));
        fed = at;
        glass.resize(change.columns, change.rows);
    }
    glass.feed(output.substr(fed));
}

// Compares 80 x 30 cells with a picture of 640 x 480 pixels, each cell covering 8 x 16 of them and
// each of its 2 x 4 dots 4 x 4. Rows above first_row are not examined. An empty result means that
// every check held.
std::string braille_problems(const std::function<ShownCell(int column, int row)>& cell,
                             const Picture& picture, int first_row) {
    // Unicode numbers the dots down the left column and then the right for the first three rows,
    // and adds the fourth row last, hence 0x40 and 0x80.
    static constexpr unsigned kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    std::vector<std::vector<int>> dot(120, std::vector<int>(160, -1));  // colour, -1 unlit
    std::vector<std::vector<int>> background(30, std::vector<int>(80, -1));
    std::string problems;
    for (int row = first_row; row < 30; ++row) {
        for (int column = 0; column < 80; ++column) {
            ShownCell shown = cell(column, row);
            background[row][column] = shown.background;
            // A space is a cell with no dots lit; its background is already stored, as the ink
            // checks need it.
            if (shown.text == " ")
                continue;
            const std::string& t = shown.text;
            // Puts the code point together from its three bytes: E2 A3 BF gives 0x2000 + 0x8C0 +
            // 0x3F = 0x28FF, all eight dots. Text of another length becomes 0 and is reported.
            char32_t cp = t.size() == 3 ? static_cast<char32_t>((t[0] & 0x0F) << 12 |
                                                                (t[1] & 0x3F) << 6 | (t[2] & 0x3F))
                                        : 0;
            if (cp < 0x2800 || cp > 0x28FF) {
                problems += "not braille: '" + t + "' at cell " + std::to_string(column) + "," +
                            std::to_string(row) + "\n";
                continue;
            }
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    if ((cp - 0x2800) & kBit[dy][dx])
                        dot[row * 4 + dy][column * 2 + dx] = shown.foreground;
        }
    }
    // A cell has one colour for its dots: that of some of its ink, not always of the dot's.
    auto cell_ink = [&](int column, int row) {
        // Ink is whatever differs from the background shown in the cell, so something drawn in
        // that same colour does not count.
        std::set<int> colours;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = column * 8; x < column * 8 + 8; ++x)
                if (picture.at(x, y) != background[row][column])
                    colours.insert(picture.at(x, y));
        return colours;
    };
    for (int dy = first_row * 4; dy < 120; ++dy) {
        for (int dx = 0; dx < 160; ++dx) {
            std::set<int> ink;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    int colour = picture.at(dx * 4 + x, dy * 4 + y);
                    // Dividing by 4 and 2 leads from a dot to its cell: dot 5,9 belongs to column
                    // 2, row 2.
                    if (colour != background[dy / 4][dx / 2])
                        ink.insert(colour);
                }
            std::string where = "dot " + std::to_string(dx) + "," + std::to_string(dy);
            if (dot[dy][dx] >= 0 && ink.empty())
                problems += "lit over no ink: " + where + "\n";
            if (dot[dy][dx] >= 0 && !ink.empty() && !cell_ink(dx / 2, dy / 4).count(dot[dy][dx]))
                problems += "in a colour not drawn in its cell: " + where + "\n";
            if (ink.empty())
                continue;
            bool near = false;
            // Ink may be represented by a dot one step away in any direction, diagonals included,
            // so thin strokes can shift slightly. The ranges are clipped to the examined rows and
            // the edges of the grid.
            for (int y = std::max(dy - 1, first_row * 4); y <= std::min(dy + 1, 119); ++y)
                for (int x = std::max(dx - 1, 0); x <= std::min(dx + 1, 159); ++x)
                    near = near || dot[y][x] >= 0;
            if (!near)
                problems += "ink with no dot at or next to it: " + where + "\n";
        }
    }
    return problems;
}

}  // namespace tutor_test
