// Snapshots of the screen for tests and scripts: NNN-PROGRAM.txt (the 25 rows in UTF-8),
// .attr (the attribute of every cell, a row a line, two hex digits a cell) and, while
// graphics is on, .png (the frame) and .draw (the texts drawn, a line each).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/screen/screen.h"

namespace console {

// What a snapshot holds besides the screen: the texts drawn on the graphics screen so far,
// one line each ("x y colour font size text", the text in UTF-8).
struct ProgramRecord {
    std::string program_name;
    std::span<const std::string> drawing_log;
};

// Writes the snapshot numbered `number` into `directory`; false on failure.
bool write_snapshot(const std::string& directory, std::uint32_t number, const Screen& screen,
                    const ProgramRecord& record);

// The 25 rows as UTF-8, 80 characters each.
std::string screen_text(const Screen& screen);
std::string screen_attributes(const Screen& screen);

}  // namespace console
