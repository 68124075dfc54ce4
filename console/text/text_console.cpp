/*
 * Turns bytes into changes of the screen's cells and cursor, and keys into echoed lines. Output
 * passes one byte at a time through put, which obeys a control code or stores a cell, then wraps
 * and scrolls within the window. In graphics mode each change of the cells is repeated in the
 * pixel frame. Line input echoes by the same path, so it wraps and scrolls alike. The screen holds
 * the cursor 0-based and absolute while the window is 1-based and inclusive, hence the offsets of
 * one throughout.
 */
#include "console/text/text_console.h"

#include <algorithm>
#include <string>

#include "console/input/sequences.h"
#include "console/text/text_in_frame.h"

namespace console {

// The screen, the key supply and the bell are referred to, not owned, so they must outlive the
// console.
TextConsole::TextConsole(Screen& screen, KeySupply& keys, Bell* bell)
    : screen_(screen), keys_(keys), bell_(bell) {
    // The normal attribute is what the cell under the cursor shows, without blinking.
    normal_attribute_ = screen_.cells[screen_.cursor_y][screen_.cursor_x].attr.without_blink();
    attribute_ = normal_attribute_;
}

void TextConsole::text_mode() {
    screen_.mode = VideoMode::Text;
    screen_.lettering.clear();  // the graphics screen and its lettering are gone
    window_ = TextWindow{};
    attribute_ = normal_attribute_;
    for (auto& row : screen_.cells)
        row.fill(Cell{' ', normal_attribute_});
    screen_.cursor_x = 0;
    screen_.cursor_y = 0;
    screen_.cursor_visible = true;
}

void TextConsole::set_window(int left, int top, int right, int bottom) {
    if (left < 1 || left > right || right > kColumns || top < 1 || top > bottom || bottom > kRows) {
        return;
    }
    window_ = TextWindow{left, top, right, bottom};
    screen_.cursor_x = static_cast<std::uint8_t>(left - 1);
    screen_.cursor_y = static_cast<std::uint8_t>(top - 1);
}

void TextConsole::go_to(int x, int y) {
    if (x < 1 || x > window_.width() || y < 1 || y > window_.height())
        return;
    // With the window's left at 11, x = 5 gives 14, the 0-based screen column.
    screen_.cursor_x = static_cast<std::uint8_t>(window_.left - 1 + x - 1);
    screen_.cursor_y = static_cast<std::uint8_t>(window_.top - 1 + y - 1);
}

void TextConsole::clear_window() {
    for (int row = window_.top - 1; row < window_.bottom; ++row) {
        for (int column = window_.left - 1; column < window_.right; ++column) {
            screen_.cells[row][column] = Cell{' ', attribute_};
        }
    }
    if (screen_.mode == VideoMode::Graphics)
        fill_band(screen_, window_, attribute_);
    screen_.cursor_x = static_cast<std::uint8_t>(window_.left - 1);
    screen_.cursor_y = static_cast<std::uint8_t>(window_.top - 1);
}

void TextConsole::text_colour(int colour) {
    attribute_ = attribute_.with_foreground(colour);
}

void TextConsole::text_background(int colour) {
    attribute_ = attribute_.with_background(colour);
}

void TextConsole::hide_cursor() {
    screen_.cursor_visible = false;
}

// The cell is stored first because paint_cell draws what the cells hold.
void TextConsole::set_cell(int column, int row, Cell cell) {
    screen_.cells[row][column] = cell;
    if (screen_.mode == VideoMode::Graphics)
        paint_cell(screen_, column, row);
}

void TextConsole::scroll_up() {
    // Goes from the top down, so each row is read before it is overwritten. A window one row high
    // copies nothing and is only blanked.
    for (int row = window_.top - 1; row < window_.bottom - 1; ++row) {
        std::copy_n(&screen_.cells[row + 1][window_.left - 1], window_.width(),
                    &screen_.cells[row][window_.left - 1]);
    }
    std::fill_n(&screen_.cells[window_.bottom - 1][window_.left - 1], window_.width(),
                Cell{' ', attribute_});
    if (screen_.mode == VideoMode::Graphics)
        scroll_band(screen_, window_, attribute_);
}

void TextConsole::line_feed() {
    // With bottom 25 the last row is cursor_y 24: there the text moves up and the cursor stays.
    // The column is kept in both cases, which is why a line break needs the carriage return too.
    if (screen_.cursor_y + 1 >= window_.bottom) {
        scroll_up();
    } else {
        ++screen_.cursor_y;
    }
}

void TextConsole::put(std::uint8_t ch) {
    switch (ch) {
        case control::kBell:
            if (bell_ != nullptr)
                bell_->ring();
            return;
        case control::kBackspace:
            // Only moves, erasing nothing, and stops at the left column instead of going back to
            // the row above.
            if (screen_.cursor_x + 1 > window_.left)
                --screen_.cursor_x;
            return;
        case control::kLineFeed:
            line_feed();
            return;
        case control::kCarriageReturn:
            screen_.cursor_x = static_cast<std::uint8_t>(window_.left - 1);
            return;
        default:
            break;
    }
    set_cell(screen_.cursor_x, screen_.cursor_y, Cell{ch, attribute_});
    // Wraps as soon as the last column is filled, not when the next character comes, so a
    // character in the window's bottom right cell scrolls at once.
    if (screen_.cursor_x + 1 >= window_.right) {
        screen_.cursor_x = static_cast<std::uint8_t>(window_.left - 1);
        line_feed();
    } else {
        ++screen_.cursor_x;
    }
}

void TextConsole::write(std::string_view cp866_text) {
    for (char c : cp866_text)
        put(static_cast<std::uint8_t>(c));
}

void TextConsole::write_number(long long n) {
    write(std::to_string(n));
}

void TextConsole::write_in(Attribute attribute, std::string_view cp866_text) {
    Attribute saved = attribute_;
    // A row freed by scrolling during this write is blanked in the given attribute too.
    attribute_ = attribute;
    write(cp866_text);
    attribute_ = saved;
}

std::uint8_t TextConsole::read_key() {
    if (pending_scan_code_) {
        std::uint8_t scan = *pending_scan_code_;
        pending_scan_code_.reset();
        return scan;
    }
    Key key = keys_.next_key();
    // An extended key with code 72 gives 0 now and 72 at the next call, which takes no new key
    // from the supply.
    if (key.kind == Key::Kind::Extended) {
        pending_scan_code_ = key.code;
        return 0;
    }
    return key.code;
}

void TextConsole::erase_last_echoed() {
    // Back over the character, across a wrap to the row above when the line was wrapped.
    if (screen_.cursor_x + 1 > window_.left) {
        --screen_.cursor_x;
    } else if (screen_.cursor_y + 1 > window_.top) {
        --screen_.cursor_y;
        // A wrap left the cursor in the left column, so the last character stands at the right
        // edge of the row above.
        screen_.cursor_x = static_cast<std::uint8_t>(window_.right - 1);
    } else {
        return;  // scrolled out of the window: nothing left to erase on screen
    }
    // Stored directly, not through put, so the cursor stays on the blanked cell, ready for the
    // next character.
    set_cell(screen_.cursor_x, screen_.cursor_y, Cell{' ', attribute_});
}

std::string TextConsole::read_line(std::size_t capacity) {
    std::string line;
    keys_.reading_line(kLineInputLimit);
    for (;;) {
        std::uint8_t c = read_key();
        if (c == 0) {
            read_key();  // the scan code of a key without a character: not part of a line
            continue;
        }
        if (c == control::kCarriageReturn)  // Enter
            break;
        if (c == control::kBackspace) {
            if (!line.empty()) {
                line.pop_back();
                erase_last_echoed();
            }
        } else if (c == control::kEscape) {
            while (!line.empty()) {
                line.pop_back();
                erase_last_echoed();
            }
        } else if (c >= 32 && line.size() < kLineInputLimit) {
            // Codes below 32 never get here, so each character kept is echoed as exactly one cell;
            // erasing relies on this to step back once per character removed. At the limit further
            // characters are dropped without echo.
            line += static_cast<char>(c);
            put(c);
        }
    }
    keys_.reading_line(0);
    write_line_break();
    // Cut only after Enter: with capacity 10, a line of 15 characters is echoed whole and its
    // first 10 are returned.
    if (line.size() > capacity)
        line.resize(capacity);
    return line;
}

std::string TextConsole::read_line_in(Attribute attribute, std::size_t capacity) {
    Attribute saved = attribute_;
    attribute_ = attribute;
    std::string line = read_line(capacity);
    attribute_ = saved;
    return line;
}

}  // namespace console
