/*
 * Goes through a screen's fields in a fixed order, the cursor, flags and mode before the lettering
 * marks, and returns a message for the first fault met. Later faults stay unreported until that
 * one is gone. The screen is only read, never repaired.
 */
#include "console/screen/screen_fault.h"

#include <cstdint>
#include <cstring>

namespace console {

bool sound_bool(const bool& flag) {
    std::uint8_t byte = 0;
    // The byte is copied out because using a bool that holds, say, 2 is undefined, and the
    // compiler could assume the test true.
    std::memcpy(&byte, &flag, 1);
    return byte <= 1;
}

std::string cell_at(int x, int y) {
    return "column " + std::to_string(x + 1) + ", row " + std::to_string(y + 1);
}

std::string screen_fault(const Screen& screen) {
    // Both are unsigned, so only the upper end is tested; cursor_x 80 is reported as column 81.
    if (screen.cursor_x >= kColumns || screen.cursor_y >= kRows)
        return "the cursor at " + cell_at(screen.cursor_x, screen.cursor_y);
    if (!sound_bool(screen.cursor_visible))
        return "the cursor neither shown nor hidden";
    if (!sound_bool(screen.frame_black))
        return "the frame neither known black nor not";
    if (screen.mode != VideoMode::Text && screen.mode != VideoMode::Graphics)
        return "video mode " + std::to_string(static_cast<int>(screen.mode));
    const LetteringMarks& lettering = screen.lettering;
    if (lettering.next >= LetteringMarks::kCount)
        return "lettering mark " + std::to_string(lettering.next) + " taken next";
    for (std::size_t i = 0; i < LetteringMarks::kCount; ++i) {
        const LetteringMark& mark = lettering.marks[i];
        if (mark.length == 0)
            continue;  // unused: nothing else of it is read
        std::string which = "lettering mark " + std::to_string(i);
        if (mark.length > LetteringMark::kMaxText)
            return which + " of " + std::to_string(mark.length) + " characters";
        if (mark.colour > 15)
            return which + " in colour " + std::to_string(mark.colour);
        // Edges are inclusive: right may be 639 and bottom 479, and left may equal right.
        if (mark.left < 0 || mark.left > mark.right || mark.right >= kFrameWidth || mark.top < 0 ||
            mark.top > mark.bottom || mark.bottom >= kFrameHeight) {
            return which + " in a box off the frame";
        }
    }
    return "";
}

}  // namespace console
