// The text console: a window on the shared screen, the colours of the next characters, and
// the rules by which writing, line input and key reading change the screen.
//
// A TextConsole works on any Screen and any key supply, so it is tested without a device;
// the programs reach the one of their run through console.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/input/key_decoder.h"
#include "console/screen/screen.h"
#include "console/text/text_window.h"

namespace console {

// Where a text console's keys come from. Only characters and extended keys arrive here:
// the end of input, a break and a suspend are dealt with by the supplier.
class KeySupply {
  public:
    virtual Key next_key() = 0;  // Kind::Character or Kind::Extended
    // A line of up to `room` characters is being read, or no longer (0): the keys of a paste
    // are taken as fast as they come, so the whole line is kept.
    virtual void reading_line(std::size_t /*room*/) {}

  protected:
    ~KeySupply() = default;
};

// Sound for code 7; silent unless the console is given one.
class Bell {
  public:
    virtual void ring() = 0;

  protected:
    ~Bell() = default;
};

// The most characters line input accepts, whatever the capacity of the string.
inline constexpr std::size_t kLineInputLimit = 126;

class TextConsole {
  public:
    TextConsole(Screen& screen, KeySupply& keys, Bell* bell = nullptr);

    // 80 x 25 colour text: cleared, cursor visible at the top left, whole-screen window,
    // the normal attribute.
    void text_mode();
    // Takes effect only for 1 <= left <= right <= 80 and 1 <= top <= bottom <= 25.
    void set_window(int left, int top, int right, int bottom);
    // Cursor to column x, row y of the window; a place outside the window changes nothing.
    void go_to(int x, int y);
    void clear_window();  // blanks in the current attribute; cursor to the window's top left
    void text_colour(int colour);      // above 15: colour mod 16, blinking
    void text_background(int colour);  // colour mod 8
    void hide_cursor();

    // Writes at the cursor in the current attribute, wrapping at the window's right edge and
    // scrolling the window at its bottom; 7 rings, 8 steps left, 10 goes down, 13 goes to
    // the left column.
    void write(std::string_view cp866_text);
    void write(char c) { write(std::string_view(&c, 1)); }
    void write_number(long long n);
    void write_line_break() { write("\r\n"); }
    // Writes in a given attribute, leaving the current one as it is.
    void write_in(Attribute attribute, std::string_view cp866_text);

    // Reads a line, echoing it in the current attribute (see write_in for another): at most
    // 126 characters are accepted; Backspace erases the last, Escape the whole line, other
    // control keys do nothing; Enter ends it and writes a line break. The result holds the
    // first `capacity` characters.
    std::string read_line(std::size_t capacity);
    std::string read_line_in(Attribute attribute, std::size_t capacity);

    // One key, without echo; a key without a character gives 0 and, at the next call, its
    // scan code.
    std::uint8_t read_key();
    // Whether read_key has the scan code of a key without a character to give.
    bool scan_code_pending() const { return pending_scan_code_.has_value(); }

    Attribute attribute() const { return attribute_; }
    void set_attribute(Attribute attribute) { attribute_ = attribute; }
    Attribute normal_attribute() const { return normal_attribute_; }
    const TextWindow& window() const { return window_; }
    int cursor_x() const { return screen_.cursor_x + 2 - window_.left; }  // 1-based, in the window
    int cursor_y() const { return screen_.cursor_y + 2 - window_.top; }
    Screen& screen() { return screen_; }

  private:
    void put(std::uint8_t ch);
    void line_feed();
    void scroll_up();
    void set_cell(int column, int row, Cell cell);  // 0-based absolute
    void erase_last_echoed();

    Screen& screen_;
    KeySupply& keys_;
    Bell* bell_;
    TextWindow window_{};
    Attribute attribute_;
    Attribute normal_attribute_;
    std::optional<std::uint8_t> pending_scan_code_;
};

}  // namespace console
