/*
 * Checks a text console by running it against an in-memory screen and reading the cells,
 * attributes, cursor and pixels it leaves there. Keys come from a scripted queue and bell rings
 * are only counted, so nothing waits for a person or a terminal. Tests queue the keys first, then
 * call the console, then look at the screen. The helpers take 1-based columns and rows, as the
 * console does, while the screen's own arrays and cursor count from 0.
 */
#include "console/text/text_console.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "console/screen/cp866.h"
#include "console/screen/fonts.h"

using namespace console;

namespace {

class ScriptedKeys final : public KeySupply {
  public:
    // Goes through unsigned char so that a byte such as 0x86 is queued as 134 and not as a
    // negative value.
    void type(std::string_view text) {
        for (unsigned char c : text)
            keys_.push_back({Key::Kind::Character, c});
    }
    void press(std::uint8_t scan) { keys_.push_back({Key::Kind::Extended, scan}); }
    // Hands keys out in the order they were queued. On an empty queue it gives 13, Enter, so a
    // line read from too short a script still finishes.
    Key next_key() override {
        if (keys_.empty())
            return {Key::Kind::Character, 13};  // a script that runs out ends the line
        Key k = keys_.front();
        keys_.pop_front();
        return k;
    }

  private:
    std::deque<Key> keys_;
};

class CountingBell final : public Bell {
  public:
    void ring() override { ++rings; }
    int rings = 0;
};

struct TextConsoleTest : ::testing::Test {
    // The order of the members matters: they are initialised as declared, and the console is built
    // from the screen, keys and bell above it.
    std::unique_ptr<Screen> screen = std::make_unique<Screen>();
    ScriptedKeys keys;
    CountingBell bell;
    TextConsole console{*screen, keys, &bell};

    // Row y (1-based) as text, trailing blanks dropped.
    std::string row(int y) const {
        // Characters go in as raw code page bytes, so expected strings spell Cyrillic as escapes
        // such as \x80.
        std::string text;
        for (const Cell& c : screen->cells[y - 1])
            text += static_cast<char>(c.ch);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    // Takes screen coordinates, not window ones; the row is indexed before the column.
    std::uint8_t attr(int x, int y) const { return screen->cells[y - 1][x - 1].attr.bits; }
    std::pair<int, int> cursor() const { return {screen->cursor_x + 1, screen->cursor_y + 1}; }
};

}  // namespace

TEST_F(TextConsoleTest, NormalAttributeIsTheCellUnderTheCursorWithoutBlink) {
    auto other = std::make_unique<Screen>();
    other->cursor_x = 5;
    other->cursor_y = 3;
    // The cursor and the cell agree, both being column 5, row 3 from 0. 0x9E without the blink bit
    // 0x80 is 0x1E, which must also be what text_mode fills the screen with, down to its last
    // cell.
    other->cells[3][5].attr = 0x9E;  // blinking yellow on blue
    TextConsole started(*other, keys);
    EXPECT_EQ(started.normal_attribute(), 0x1E);
    EXPECT_EQ(started.attribute(), 0x1E);
    started.text_mode();
    EXPECT_EQ(other->cells[24][79], (Cell{' ', 0x1E}));
    EXPECT_EQ(other->cursor_x, 0);
    EXPECT_TRUE(other->cursor_visible);
}

TEST_F(TextConsoleTest, ColourRules) {
    struct Case {
        int start, foreground, background, expected;
    };
    // A -1 skips that setter. Foreground 28 is 16 + 12: the 16 turns into the blink bit, giving
    // 0x8C, and a later plain 3 clears it, giving 0x03. Background keeps only its low three bits,
    // so 9 acts as 1, and it leaves blink alone: 0x8E with background 2 gives 0xAE.
    const Case cases[] = {
        {0x07, 14, -1, 0x0E}, {0x17, 14, -1, 0x1E}, {0x07, 16 + 12, -1, 0x8C}, {0x8C, 3, -1, 0x03},
        {0x07, -1, 1, 0x17},  {0x07, -1, 9, 0x17},  {0x8E, -1, 2, 0xAE},       {0x07, 31, 15, 0xFF},
    };
    for (const Case& c : cases) {
        console.set_attribute(static_cast<std::uint8_t>(c.start));
        if (c.foreground >= 0)
            console.text_colour(c.foreground);
        if (c.background >= 0)
            console.text_background(c.background);
        EXPECT_EQ(console.attribute(), c.expected)
            << "start " << c.start << " fg " << c.foreground << " bg " << c.background;
    }
}

TEST_F(TextConsoleTest, WindowRefusesBadRectanglesAndGotoIgnoresPlacesOutside) {
    struct Rect {
        int x1, y1, x2, y2;
        bool taken;
    };
    const Rect rects[] = {{1, 1, 80, 25, true},  {10, 5, 10, 5, true},  {0, 1, 80, 25, false},
                          {1, 0, 80, 25, false}, {1, 1, 81, 25, false}, {1, 1, 80, 26, false},
                          {20, 5, 19, 8, false}, {5, 9, 20, 8, false}};
    for (const Rect& r : rects) {
        // Starts each case from a known window, with the cursor at 30 + 3 - 1 = 32, 10 + 2 - 1 =
        // 11. A refused rectangle must leave both as they were; an accepted one puts the cursor at
        // its top left corner.
        console.set_window(30, 10, 50, 15);
        console.go_to(3, 2);
        console.set_window(r.x1, r.y1, r.x2, r.y2);
        TextWindow expected =
            r.taken ? TextWindow{r.x1, r.y1, r.x2, r.y2} : TextWindow{30, 10, 50, 15};
        EXPECT_EQ(console.window().left, expected.left);
        EXPECT_EQ(console.window().bottom, expected.bottom);
        EXPECT_EQ(cursor(), r.taken ? std::pair(r.x1, r.y1) : std::pair(32, 11))
            << r.x1 << "," << r.y1;
    }
    console.set_window(30, 10, 50, 15);
    // The window is 21 columns by 6 rows, so 22 and 7 are the first places past its edges. The
    // cursor must stay at (2, 2) of the window, not be pulled to the nearest edge.
    const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {22, 1}, {1, 7}, {-3, 2}};
    for (auto [x, y] : outside) {
        console.go_to(2, 2);
        console.go_to(x, y);
        EXPECT_EQ(cursor(), std::pair(31, 11)) << x << "," << y;
    }
    console.go_to(21, 6);
    EXPECT_EQ(cursor(), std::pair(50, 15));
    EXPECT_EQ(console.cursor_x(), 21);
    EXPECT_EQ(console.cursor_y(), 6);
}

TEST_F(TextConsoleTest, WritingWrapsAtTheWindowEdgeAndScrollsTheWindowOnly) {
    console.write("outside");
    console.set_window(11, 3, 15, 4);
    console.text_background(1);
    console.write("abcdefghijkl");  // 5 + 5 fill the window, then it scrolls for "kl"
    EXPECT_EQ(row(1), "outside");
    // The ten leading blanks show that columns left of the window took no part in the scroll.
    EXPECT_EQ(row(3), "          fghij");
    EXPECT_EQ(row(4), "          kl");
    EXPECT_EQ(attr(13, 4), 0x17);  // the blank of the new row is in the current attribute
    EXPECT_EQ(cursor(), std::pair(13, 4));
    console.write("mno");  // fills the bottom row: the cursor wraps and the window scrolls
    EXPECT_EQ(row(3), "          klmno");
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(cursor(), std::pair(11, 4));
}

TEST_F(TextConsoleTest, ControlCodes) {
    console.set_window(5, 2, 20, 3);
    console.write("ab\x07");
    EXPECT_EQ(bell.rings, 1);
    console.write("\x08\x08\x08\x08X");  // back to the left edge and no further; nothing erased
    EXPECT_EQ(row(2), "    Xb");
    // X left the cursor on b, so c overwrites it; the carriage return goes to the window's left
    // edge, column 5, and Y replaces X.
    console.write("cd\rY");
    EXPECT_EQ(row(2), "    Ycd");
    console.write("\n");  // down a row, same column
    EXPECT_EQ(cursor(), std::pair(6, 3));
    console.write("Z\r\n");  // line break at the bottom row scrolls the window
    EXPECT_EQ(row(2), "     Z");
    EXPECT_EQ(cursor(), std::pair(5, 3));
}

TEST_F(TextConsoleTest, ClearingFillsTheWindowInTheCurrentAttribute) {
    console.write("keep");
    console.set_window(3, 3, 6, 4);
    console.text_background(2);
    console.write("xyz");
    console.clear_window();
    EXPECT_EQ(row(1), "keep");
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(attr(3, 3), 0x27);
    EXPECT_EQ(attr(6, 4), 0x27);
    // The first column right of the window keeps the old attribute.
    EXPECT_EQ(attr(7, 4), 0x07);
    EXPECT_EQ(cursor(), std::pair(3, 3));
}

TEST_F(TextConsoleTest, ReadKeyGivesZeroThenTheScanCode) {
    keys.type("a");
    keys.press(72);
    // A character queued after the arrow shows that the pending scan code is used up by one read.
    keys.type("\x86");
    EXPECT_EQ(console.read_key(), 'a');
    EXPECT_EQ(console.read_key(), 0);
    EXPECT_TRUE(console.scan_code_pending());
    EXPECT_EQ(console.read_key(), 72);
    EXPECT_EQ(console.read_key(), 0x86);
}

TEST_F(TextConsoleTest, LineInputEditing) {
    struct Case {
        const char* name;
        std::string typed;
        std::size_t capacity;
        std::string result;
        std::string shown;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: \x08
    // followed by 3 would be read as one number. When capacity cuts, all ten digits are still
    // echoed but only four are returned.
    const std::vector<Case> cases = {
        {"plain", "1a\r", 30, "1a", "1a"},
        {"backspace",
         "12\x08"
         "3\r",
         30, "13", "13"},
        {"backspace on empty", "\x08\x08z\r", 30, "z", "z"},
        {"escape clears",
         "abc\x1b"
         "d\r",
         30, "d", "d"},
        {"controls ignored", "a\tb\x01\x1a\r", 30, "ab", "ab"},
        {"capacity cuts", "0123456789\r", 4, "0123", "0123456789"},
        {"empty line", "\r", 30, "", ""},
        {"cyrillic", "\x80\xAF\r", 30, "\x80\xAF", "\x80\xAF"},
    };
    for (const Case& c : cases) {
        auto fresh = std::make_unique<Screen>();
        ScriptedKeys script;
        script.type(c.typed);
        TextConsole line_console(*fresh, script);
        line_console.text_colour(2);
        EXPECT_EQ(line_console.read_line(c.capacity), c.result) << c.name;
        std::string shown;
        for (const Cell& cell : fresh->cells[0])
            shown += static_cast<char>(cell.ch);
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        EXPECT_EQ(shown, c.shown) << c.name;
        // An empty line writes no cell, so the first one keeps 0x07 instead of the green set
        // above.
        EXPECT_EQ(fresh->cells[0][0].attr.bits, c.shown.empty() ? 0x07 : 0x02) << c.name;
        EXPECT_EQ(fresh->cursor_y, 1) << c.name << ": Enter writes a line break";
        EXPECT_EQ(fresh->cursor_x, 0) << c.name;
    }
}

TEST_F(TextConsoleTest, LineInputIgnoresKeysWithoutACharacter) {
    keys.type("1");
    // 75 and 72 are also the codes of K and H; taken as characters they would give "1KH2".
    keys.press(75);
    keys.press(72);
    keys.type("2\r");
    EXPECT_EQ(console.read_line(30), "12");
    EXPECT_FALSE(console.scan_code_pending());
}

TEST_F(TextConsoleTest, LineInputAcceptsAtMost126Characters) {
    keys.type(std::string(130, '7') + "\r");
    // The limit holds though the capacity is 255. The four keys beyond it are not echoed either:
    // 126 characters fill one row of 80 and 46 of the next.
    EXPECT_EQ(console.read_line(255), std::string(126, '7'));
    EXPECT_EQ(row(1), std::string(80, '7'));
    EXPECT_EQ(row(2), std::string(46, '7'));
    EXPECT_EQ(cursor(), std::pair(1, 3));
}

TEST_F(TextConsoleTest, BackspaceErasesAcrossAWrappedLine) {
    console.write(std::string(78, '-'));
    // The second erasure has to step from the start of row 2 back to column 80 of row 1, unlike a
    // written \x08, which stops at the left edge.
    keys.type("abc\x08\x08\r");  // "ab" end row 1, "c" on row 2; two erasures leave "a"
    EXPECT_EQ(console.read_line(30), "a");
    EXPECT_EQ(row(1), std::string(78, '-') + "a");
    EXPECT_EQ(row(2), "");
}

TEST_F(TextConsoleTest, InGraphicsModeCellsAreDrawnIntoTheBand) {
    screen->mode = VideoMode::Graphics;
    console.text_colour(14);
    console.text_background(2);
    console.go_to(3, 2);
    console.write("A");
    const auto& glyph = kCellFont['A'];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint8_t expected = (glyph[y] & (0x80 >> x)) ? 14 : 2;
            // A cell is 8 by 16 pixels, so column 3, row 2 starts at pixel (16, 16). The top bit
            // of a glyph row is its leftmost pixel.
            ASSERT_EQ(screen->frame[16 + y][16 + x], expected) << x << "," << y;
        }
    }
    screen->frame[400][5] = 12;  // below the band
    console.text_background(0);
    console.clear_window();
    EXPECT_EQ(screen->frame[16 + 8][16 + 3], 0);
    EXPECT_EQ(screen->frame[399][639], 0);
    EXPECT_EQ(screen->frame[400][5], 12);
}
