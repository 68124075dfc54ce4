#include "console/present_graphics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "console/cp866.h"
#include "console/palette.h"
#include "console/png.h"
#include "console/terminal_output.h"

namespace console {
namespace {

// The cell rendering: each terminal cell shows an 8 x 16 block of the frame, so rows 1..25
// are the console's own rows, and a block becomes a braille character of 2 x 4 dots, each dot
// standing for 4 x 4 pixels.
constexpr int kCellColumns = kFrameWidth / kCellWidth;  // 80
constexpr int kCellRows = kFrameHeight / kCellHeight;   // 30
constexpr int kDotWidth = kCellWidth / 2;               // 4
constexpr int kDotHeight = kCellHeight / 4;             // 4
constexpr char32_t kBrailleBlank = 0x2800;

// A picture on the terminal is updated in tiles of this many cells of one row, each its own
// small picture over the whole one.
constexpr int kTileCells = 8;

// Kitty image numbers of ours: the whole picture, and the tiles above it.
constexpr int kWholeImageId = 6400;
constexpr int kFirstTileId = 6401;
constexpr std::size_t kKittyChunk = 4096;  // the most payload one escape sequence may carry

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

bool same_pixels(const Frame& a, const Frame& b, Rect r) {
    for (int y = r.top; y < r.top + r.height; ++y) {
        if (std::memcmp(&a[y][r.left], &b[y][r.left], static_cast<std::size_t>(r.width)) != 0) {
            return false;
        }
    }
    return true;
}

bool cell_size_known(const TerminalAbilities& abilities) {
    return abilities.cell_width_px > 0 && abilities.cell_height_px > 0;
}

// ---- Cell rendering -------------------------------------------------------------------

bool blank(std::uint8_t ch) {
    return ch == ' ' || ch == 0x00 || ch == 0xFF;
}

// The colours the terminal writes with, as far as this output has set them.
class Colours {
  public:
    explicit Colours(bool truecolor) : truecolor_(truecolor) {}
    void use(std::string& out, int foreground, int background, bool blink) {
        if (known_ && foreground == foreground_ && background == background_ && blink == blink_) {
            return;
        }
        term::append_colors(out, foreground, background, blink, truecolor_);
        known_ = true;
        foreground_ = foreground;
        background_ = background;
        blink_ = blink;
    }
    // A blank needs only the background right.
    void use_for_blank(std::string& out, int background) {
        if (known_ && background == background_ && !blink_)
            return;
        use(out, known_ ? foreground_ : 7, background, false);
    }

    bool used() const { return known_; }

  private:
    bool truecolor_;
    bool known_ = false;
    int foreground_ = 0, background_ = 0;
    bool blink_ = false;
};

struct BrailleCell {
    int foreground = 7, background = 0;
    unsigned dots = 0;  // bit i: dot i + 1 of the braille pattern
};

// The most common colour of a cell's 8 x 16 pixels (the lower number on a tie).
int cell_background(const Frame& frame, int column, int row) {
    std::array<int, 16> count{};
    int x0 = column * kCellWidth, y0 = row * kCellHeight;
    for (int y = y0; y < y0 + kCellHeight; ++y)
        for (int x = x0; x < x0 + kCellWidth; ++x)
            ++count[frame[y][x] & 0x0F];
    int background = 0;
    for (int c = 1; c < 16; ++c)
        if (count[c] > count[background])
            background = c;
    return background;
}

// The cells' backgrounds, each found when first wanted.
class Backgrounds {
  public:
    explicit Backgrounds(const Frame& frame) : frame_(frame) { known_.fill(-1); }
    int of(int column, int row) {
        std::int8_t& known = known_[static_cast<std::size_t>(row * kCellColumns + column)];
        if (known < 0)
            known = static_cast<std::int8_t>(cell_background(frame_, column, row));
        return known;
    }

  private:
    const Frame& frame_;
    std::array<std::int8_t, kCellColumns * kCellRows> known_;
};

// The ink around a cell (the pixels that differ from their own cell's background), thinned to
// strokes one pixel wide by Zhang and Suen's method. A dot stands for 4 x 4 pixels, so a
// triplex stroke three pixels wide would fill its dots and close the digits up; its thinned
// line keeps them apart. The work is done on the cell and a margin around it, so a stroke
// that crosses the cell's edge thins the same way whichever cell is being drawn.
class ThinnedInk {
  public:
    static constexpr int kMargin = 8;
    static constexpr int kWidth = kCellWidth + 2 * kMargin;
    static constexpr int kHeight = kCellHeight + 2 * kMargin;

    ThinnedInk(const Frame& frame, Backgrounds& cell_backgrounds, int column, int row) {
        x0_ = column * kCellWidth - kMargin;
        y0_ = row * kCellHeight - kMargin;
        int backgrounds[3][3];
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                int c = column + dc, r = row + dr;
                bool inside = c >= 0 && r >= 0 && c < kCellColumns && r < kCellRows;
                backgrounds[dr + 1][dc + 1] = inside ? cell_backgrounds.of(c, r) : -1;
            }
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int fx = x0_ + x, fy = y0_ + y;
                if (fx < 0 || fy < 0 || fx >= kFrameWidth || fy >= kFrameHeight)
                    continue;
                int background = backgrounds[(y + kCellHeight - kMargin) / kCellHeight]
                                            [(x + kCellWidth - kMargin) / kCellWidth];
                raw_[y][x] = (frame[fy][fx] & 0x0F) != background;
                ink_[y + 1][x + 1] = raw_[y][x];
                if (raw_[y][x]) {
                    top_ = std::min(top_, y);
                    bottom_ = std::max(bottom_, y);
                    left_ = std::min(left_, x);
                    right_ = std::max(right_, x);
                }
            }
        }
        thin();
    }

    // Whether the thinned ink touches the 4 x 4 pixels of a dot of the cell; a bit of ink
    // that thinning took away altogether (a blob of two by two, say) still shows.
    bool dot(int dx, int dy) const {
        int left = kMargin + dx * kDotWidth, top = kMargin + dy * kDotHeight;
        bool raw = false;
        for (int y = top; y < top + kDotHeight; ++y) {
            for (int x = left; x < left + kDotWidth; ++x) {
                if (at(x, y))
                    return true;
                raw = raw || raw_[y][x];
            }
        }
        if (!raw)
            return false;
        for (int y = top - kDotHeight; y < top + 2 * kDotHeight; ++y)
            for (int x = left - kDotWidth; x < left + 2 * kDotWidth; ++x)
                if (at(x, y))
                    return false;  // its stroke shows in a dot nearby
        return true;
    }

  private:
    // The window has a blank border of one pixel, so that neighbours need no bounds.
    bool at(int x, int y) const { return ink_[y + 1][x + 1]; }

    void thin() {
        for (bool changed = true; changed;) {
            changed = false;
            for (int pass = 0; pass < 2; ++pass) {
                std::uint16_t doomed[kWidth * kHeight];  // y * kWidth + x, filled as found
                std::size_t count = 0;
                for (int y = top_; y <= bottom_; ++y) {  // thinning never leaves the ink's box
                    for (int x = left_; x <= right_; ++x) {
                        if (!at(x, y))
                            continue;
                        // The neighbours clockwise from the one above.
                        bool p[8] = {at(x, y - 1),     at(x + 1, y - 1), at(x + 1, y),
                                     at(x + 1, y + 1), at(x, y + 1),     at(x - 1, y + 1),
                                     at(x - 1, y),     at(x - 1, y - 1)};
                        int neighbours = 0, rises = 0;
                        for (int i = 0; i < 8; ++i) {
                            neighbours += p[i];
                            rises += !p[i] && p[(i + 1) % 8];
                        }
                        if (neighbours < 2 || neighbours > 6 || rises != 1)
                            continue;
                        bool keep = pass == 0 ? (p[0] && p[2] && p[4]) || (p[2] && p[4] && p[6])
                                              : (p[0] && p[2] && p[6]) || (p[0] && p[4] && p[6]);
                        if (!keep)
                            doomed[count++] = static_cast<std::uint16_t>(y * kWidth + x);
                    }
                }
                for (std::size_t i = 0; i < count; ++i)
                    ink_[doomed[i] / kWidth + 1][doomed[i] % kWidth + 1] = false;
                changed = changed || count > 0;
            }
        }
    }

    int x0_ = 0, y0_ = 0;
    int top_ = kHeight, bottom_ = -1, left_ = kWidth, right_ = -1;  // the box of the ink
    bool ink_[kHeight + 2][kWidth + 2] = {};                        // thinned
    bool raw_[kHeight][kWidth] = {};
};

// The cell's background is its most common colour and its dots are drawn in the most
// common of the others; the dots follow the thinned ink.
BrailleCell braille_of(const Frame& frame, Backgrounds& backgrounds, int column, int row) {
    std::array<int, 16> count{};
    int x0 = column * kCellWidth, y0 = row * kCellHeight;
    for (int y = y0; y < y0 + kCellHeight; ++y)
        for (int x = x0; x < x0 + kCellWidth; ++x)
            ++count[frame[y][x] & 0x0F];
    BrailleCell cell;
    cell.background = backgrounds.of(column, row);
    int best = -1;
    for (int c = 0; c < 16; ++c) {
        if (c != cell.background && count[c] > 0 && (best < 0 || count[c] > count[best]))
            best = c;
    }
    if (best < 0)
        return cell;  // no ink: a blank
    cell.foreground = best;
    ThinnedInk ink(frame, backgrounds, column, row);
    // Dot numbering of braille: 1 2 3 7 down the left column, 4 5 6 8 down the right.
    static constexpr unsigned kDotBit[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (ink.dot(dx, dy))
                cell.dots |= kDotBit[dy][dx];
    return cell;
}

// ---- Lettering as characters -----------------------------------------------------------

// Drawn lettering reads badly in dots of 4 x 4 pixels (a digit of the tools is three dots by
// five), so the cell rendering shows what the canvas drew as the characters themselves, for
// as long as the strokes stand.

// A mark stands while its box holds at least half the pixels it lit in its colour: the same
// text drawn over it in black, a cleared console band or other drawing over it makes it fall.
bool standing(const Frame& frame, const LetteringMark& mark) {
    std::uint64_t kept = 0;
    for (int y = mark.top; y <= mark.bottom; ++y)
        kept += static_cast<std::uint64_t>(
            std::count(&frame[y][mark.left], &frame[y][mark.right] + 1, mark.colour));
    return 2 * kept >= mark.lit;
}

// The cells the standing marks take, each over the marks drawn before it: its characters on
// the row of its box's middle (a single one in the column of the middle, so that digits keep
// their order; a longer text from the column where it starts, one a cell), and blanks in
// the rest of its box, where the dots of its strokes would only blur the characters.
LetteringGrid lettering_cells(const Screen& screen) {
    LetteringGrid grid{};
    const LetteringMarks& all = screen.lettering;
    for (std::size_t i = 0; i < LetteringMarks::kCount; ++i) {
        const LetteringMark& mark = all.marks[(all.next + i) % LetteringMarks::kCount];
        if (mark.length == 0 || !standing(screen.frame, mark))
            continue;
        for (int row = mark.top / kCellHeight; row <= mark.bottom / kCellHeight; ++row)
            for (int column = mark.left / kCellWidth; column <= mark.right / kCellWidth; ++column)
                grid[row][column] = LetteringCell{' ', mark.colour};
        int row = (mark.top + mark.bottom) / 2 / kCellHeight;
        int column = mark.length == 1 ? (mark.left + mark.right) / 2 / kCellWidth
                                      : std::max(mark.x, 0) / kCellWidth;
        for (int k = 0; k < mark.length && column + k < kCellColumns; ++k) {
            std::uint8_t ch = mark.text[static_cast<std::size_t>(k)];
            grid[row][column + k] = LetteringCell{blank(ch) ? std::uint8_t{' '} : ch, mark.colour};
        }
    }
    return grid;
}

// What lettering is shown on: the cell's background, or, where the lettering's own colour
// fills most of the cell, the most common of the others.
int background_under(const Frame& frame, Backgrounds& backgrounds, int column, int row,
                     int colour) {
    int background = backgrounds.of(column, row);
    if (background != colour)
        return background;
    std::array<int, 16> count{};
    for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y)
        for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x)
            ++count[frame[y][x] & 0x0F];
    count[static_cast<std::size_t>(colour)] = 0;
    int best = colour;
    for (int c = 0; c < 16; ++c)
        if (count[c] > 0 && (best == colour || count[c] > count[best]))
            best = c;
    return best;
}

void append_cells(std::string& out, const Screen& screen, Glass& glass,
                  const TerminalAbilities& abilities, bool full) {
    Colours colours(abilities.truecolor);
    Backgrounds backgrounds(screen.frame);
    LetteringGrid lettering = lettering_cells(screen);
    for (int row = 0; row < kCellRows; ++row) {
        bool console_row = row < kRows;
        if (!full &&
            same_pixels(screen.frame, glass.frame,
                        {0, row * kCellHeight, kFrameWidth, kCellHeight}) &&
            (!console_row || screen.cells[row] == glass.cells[row]) &&
            lettering[row] == glass.lettering[row]) {
            continue;  // nothing changed in this row
        }
        int cursor = -1;  // the column the terminal's cursor is in, when known
        for (int column = 0; column < kCellColumns; ++column) {
            Rect block{column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight};
            LetteringCell taken = lettering[row][column];
            bool changed = full || !same_pixels(screen.frame, glass.frame, block) ||
                           (console_row && screen.cells[row][column] != glass.cells[row][column]) ||
                           taken != glass.lettering[row][column];
            if (!changed)
                continue;
            if (cursor != column)
                term::append_move(out, row + 1, column + 1);
            const Cell* text = console_row ? &screen.cells[row][column] : nullptr;
            if (text != nullptr && !blank(text->ch)) {
                // Console text is shown as the characters themselves, over any lettering: on
                // the real screen too it is written over the drawing.
                colours.use(out, text->attr & 0x0F, (text->attr >> 4) & 0x07,
                            (text->attr & 0x80) != 0);
                append_utf8(out, kCp866ToUnicode[text->ch]);
            } else if (taken.ch != 0) {
                int background =
                    background_under(screen.frame, backgrounds, column, row, taken.colour);
                if (taken.ch == ' ') {
                    colours.use_for_blank(out, background);
                    out += ' ';
                } else {
                    colours.use(out, taken.colour, background, false);
                    append_utf8(out, kCp866ToUnicode[taken.ch]);
                }
            } else {
                BrailleCell cell = braille_of(screen.frame, backgrounds, column, row);
                if (cell.dots == 0) {
                    colours.use_for_blank(out, cell.background);
                    out += ' ';
                } else {
                    colours.use(out, cell.foreground, cell.background, false);
                    append_utf8(out, kBrailleBlank + cell.dots);
                }
            }
            cursor = column + 1;
        }
    }
    if (colours.used())
        out += "\x1b[0m";  // the presenter's own text starts from plain colours
    glass.cells = screen.cells;
    glass.lettering = lettering;
}

// ---- Pictures -------------------------------------------------------------------------

// Where the picture is updated in pieces: tiles of whole cells, one cell row high.
struct TileGrid {
    int width_px = 0, height_px = 0, columns = 0, rows = 0;
    Rect tile(int column, int row) const {
        Rect r{column * width_px, row * height_px, width_px, height_px};
        if (r.left + r.width > kFrameWidth)
            r.width = kFrameWidth - r.left;
        if (r.top + r.height > kFrameHeight)
            r.height = kFrameHeight - r.top;
        return r;
    }
};

TileGrid tile_grid(const TerminalAbilities& abilities) {
    TileGrid grid;
    grid.width_px = kTileCells * abilities.cell_width_px;
    grid.height_px = abilities.cell_height_px;
    grid.columns = ceil_div(kFrameWidth, grid.width_px);
    grid.rows = ceil_div(kFrameHeight, grid.height_px);
    return grid;
}

// Calls send(tile, number) with the cursor moved to each tile whose pixels differ from what
// the glass shows.
template <typename SendTile>
void append_changed_tiles(std::string& out, const Frame& frame, const Frame& shown,
                          const TerminalAbilities& abilities, SendTile send) {
    TileGrid grid = tile_grid(abilities);
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            Rect tile = grid.tile(column, row);
            if (same_pixels(frame, shown, tile))
                continue;
            term::append_move(out, row + 1, column * kTileCells + 1);
            send(tile, row * grid.columns + column);
        }
    }
}

void append_base64(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Kitty graphics: an APC sequence "ESC _ G keys ; payload ESC \". Every command says q=2 so
// that the terminal answers nothing (an answer would arrive as keys); pictures are PNG
// (f=100), put at the cursor without moving it (C=1).
void append_kitty_delete(std::string& out, int id) {
    out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void append_kitty_picture(std::string& out, const Frame& frame, Rect r, int id, int z,
                          std::string_view scaling) {
    std::string encoded;
    append_base64(encoded, encode_frame_png(frame, r.left, r.top, r.width, r.height));
    std::string keys = "a=T,f=100,q=2,C=1,i=" + std::to_string(id) + ",z=" + std::to_string(z);
    keys += scaling;
    std::size_t done = 0;
    do {
        std::size_t length = std::min(kKittyChunk, encoded.size() - done);
        bool more = done + length < encoded.size();
        out += "\x1b_G";
        if (done == 0)
            out += keys + ",";
        out += more ? "m=1;" : "m=0;";
        out.append(encoded, done, length);
        out += "\x1b\\";
        done += length;
    } while (done < encoded.size());
}

void append_kitty(std::string& out, const Screen& screen, const Glass& glass,
                  const TerminalAbilities& abilities, bool full) {
    Rect whole{0, 0, kFrameWidth, kFrameHeight};
    if (!cell_size_known(abilities)) {
        // Pixels cannot be matched to cells: the whole picture, scaled to 80 x 30 cells.
        if (!full && same_pixels(screen.frame, glass.frame, whole))
            return;
        if (full)
            out += "\x1b_Ga=d,d=A,q=2\x1b\\";
        else
            append_kitty_delete(out, kWholeImageId);
        term::append_move(out, 1, 1);
        append_kitty_picture(out, screen.frame, whole, kWholeImageId, 0, ",c=80,r=30");
        return;
    }
    if (full) {
        out += "\x1b_Ga=d,d=A,q=2\x1b\\";
        term::append_move(out, 1, 1);
        append_kitty_picture(out, screen.frame, whole, kWholeImageId, 0, "");
        return;
    }
    append_changed_tiles(out, screen.frame, glass.frame, abilities, [&](Rect tile, int number) {
        int id = kFirstTileId + number;
        append_kitty_delete(out, id);
        append_kitty_picture(out, screen.frame, tile, id, 1, "");
    });
}

// Sixel: "ESC P 0;1;0 q", 1:1 pixels of the given size, the 16 colours, then bands of six
// pixel rows, each a run of characters per colour whose six bits are the band's pixels of
// that colour. Background 1 keeps what is under pixels not painted, so a picture whose height
// is not a multiple of six leaves the rows below it alone.
// Repeats of four or more are written "!count character".
void append_run_length(std::string& out, std::string_view sixels) {
    for (std::size_t i = 0; i < sixels.size();) {
        std::size_t j = i;
        while (j < sixels.size() && sixels[j] == sixels[i])
            ++j;
        std::size_t length = j - i;
        if (length > 3) {
            out += '!';
            out += std::to_string(length);
            out += sixels[i];
        } else {
            out.append(length, sixels[i]);
        }
        i = j;
    }
}

// The 16 colours as sixel colour registers 0..15: "#n;2;r;g;b" in percent.
const std::string& sixel_palette() {
    static const std::string palette = [] {
        std::string text;
        auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
        for (int c = 0; c < 16; ++c) {
            text += '#';
            text += std::to_string(c);
            text += ";2;";
            text += percent(kPalette[c].r);
            text += ';';
            text += percent(kPalette[c].g);
            text += ';';
            text += percent(kPalette[c].b);
        }
        return text;
    }();
    return palette;
}

void append_sixel(std::string& out, const Frame& frame, Rect r) {
    out += "\x1bP0;1;0q\"1;1;";
    out += std::to_string(r.width);
    out += ';';
    out += std::to_string(r.height);
    out += sixel_palette();
    for (int band = r.top; band < r.top + r.height; band += 6) {
        int rows = std::min(6, r.top + r.height - band);
        std::array<bool, 16> present{};
        for (int y = band; y < band + rows; ++y)
            for (int x = r.left; x < r.left + r.width; ++x)
                present[frame[y][x] & 0x0F] = true;
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            if (!present[c])
                continue;
            if (!first)
                out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            out += std::to_string(c);
            std::string sixels;
            for (int x = r.left; x < r.left + r.width; ++x) {
                int bits = 0;
                for (int k = 0; k < rows; ++k)
                    if ((frame[band + k][x] & 0x0F) == c)
                        bits |= 1 << k;
                sixels += static_cast<char>('?' + bits);
            }
            sixels.erase(sixels.find_last_not_of('?') + 1);  // nothing to paint at the end
            append_run_length(out, sixels);
        }
        if (band + 6 < r.top + r.height)
            out += '-';  // the next band; none after the last, which would add height
    }
    out += "\x1b\\";
}

void append_sixels(std::string& out, const Screen& screen, const Glass& glass,
                   const TerminalAbilities& abilities, bool full) {
    Rect whole{0, 0, kFrameWidth, kFrameHeight};
    if (full || !cell_size_known(abilities)) {
        if (!full && same_pixels(screen.frame, glass.frame, whole))
            return;
        term::append_move(out, 1, 1);
        append_sixel(out, screen.frame, whole);
        return;
    }
    append_changed_tiles(out, screen.frame, glass.frame, abilities,
                         [&](Rect tile, int) { append_sixel(out, screen.frame, tile); });
}

}  // namespace

GraphicsArea graphics_area(const TerminalAbilities& abilities) {
    if (abilities.pixels == PixelProtocol::None)
        return {kCellColumns, kCellRows};
    // Without the cell size the picture is taken to be 80 x 30 cells of 8 x 16 pixels.
    int columns = kCellColumns, rows = kCellRows;
    if (cell_size_known(abilities)) {
        columns = ceil_div(kFrameWidth, abilities.cell_width_px);
        rows = ceil_div(kFrameHeight, abilities.cell_height_px);
    }
    // After a sixel picture the cursor goes below it: a row is kept free there, so that the
    // terminal never scrolls the picture up.
    if (abilities.pixels == PixelProtocol::Sixel)
        ++rows;
    return {columns, rows};
}

void append_graphics(std::string& out, const Screen& screen, Glass& glass,
                     const TerminalAbilities& abilities, bool full) {
    switch (abilities.pixels) {
        case PixelProtocol::Kitty:
            append_kitty(out, screen, glass, abilities, full);
            break;
        case PixelProtocol::Sixel:
            append_sixels(out, screen, glass, abilities, full);
            break;
        case PixelProtocol::None:
            append_cells(out, screen, glass, abilities, full);
            break;
    }
    glass.frame = screen.frame;
    glass.graphics_shown = true;
}

}  // namespace console
