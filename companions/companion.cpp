/*
 * Draws coloured texts on a text screen and waits for a key, with or without a time limit, reading
 * the key that ends the wait.
 */
#include "companions/companion.h"

#include "console/console.h"

namespace companions {

void set_colours(console::Attribute attribute) {
    console::TextBackground(attribute.background());
    console::TextColor(attribute.foreground());
}

void begin_text_screen() {
    console::TextMode(3);
    set_colours(colours(7));
    console::ClrScr();
    console::HIDECURSOR();
}

void show(std::span<const PlacedText> texts) {
    for (const PlacedText& text : texts) {
        // Otherwise the text continues at the cursor.
        if (text.column != kAfterPrevious)
            console::GotoXY(text.column, text.row);
        set_colours(text.colours);
        console::Write(text.text);
    }
}

void wait_for_key() {
    // An extended key reads as 0 followed by a second code, so both are taken.
    if (console::ReadKey() == 0)
        console::ReadKey();
}

bool wait_for_key_within(int ms) {
    constexpr int kStep = 50;
    // The limit rounds up to whole steps: 120 ms waits 150.
    for (int waited = 0; waited < ms; waited += kStep) {
        if (console::KeyPressed()) {
            wait_for_key();
            return true;
        }
        console::Delay(kStep);
    }
    // Catches a key pressed during the last delay.
    if (!console::KeyPressed())
        return false;
    wait_for_key();
    return true;
}

void end_text_screen() {
    set_colours(colours(7));
}

}  // namespace companions
