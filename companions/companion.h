// What the companion programs share: texts placed on the screen by row and column, the one
// key that ends them, and the text screen they leave to the program that started them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/colours.h"

namespace companions {

// Text colours: a foreground on a background (black unless said).
constexpr console::Attribute colours(int foreground, int background = 0) {
    return console::Attribute::of(foreground, background);
}

// The colours of the text written next.
void set_colours(console::Attribute attribute);

// Column of a text that goes on right after the text before it, on the same row.
inline constexpr int kAfterPrevious = 0;

struct PlacedText {
    int row;
    int column;  // 1..80, or kAfterPrevious
    console::Attribute colours;
    std::string_view text;  // code page 866
};

// The row of a page's last line: its footer. A page keeps to rows 1 to 24 and leaves row 25
// blank, with the cursor on this row, so that a terminal of 24 rows shows it whole, title and
// footer; one of 25 shows it as it is.
inline constexpr int kFooterRow = 24;

// 80 x 25 colour text, cleared to black, the cursor hidden.
void begin_text_screen();

// Writes the texts in order. None may reach the bottom right cell, which would scroll.
void show(std::span<const PlacedText> texts);

// Waits for one key. A key without a character brings its scan code too; it is taken here,
// so that it does not reach the program that reads keys next.
void wait_for_key();

// Takes a key if one was pressed within `ms` milliseconds; false if none was.
bool wait_for_key_within(int ms);

// The normal colours again, so that whatever is drawn next starts from light grey on black.
void end_text_screen();

}  // namespace companions
