// Snapshots of the screen for tests and scripts: NNN-PROGRAM.txt (the 25 rows in UTF-8),
// .attr (the attribute of every cell, a row a line, two hex digits a cell) and, while
// graphics is on, .png (the frame) and .draw (the texts drawn, a line each).
#pragma once

#include <string>

#include "console/presenter.h"
#include "console/screen.h"

namespace console {

// Writes the snapshot numbered by the screen's count into `directory`; false on failure.
bool write_snapshot(const std::string& directory, Screen& screen, const ProgramRecord& record);

// The 25 rows as UTF-8, 80 characters each.
std::string screen_text(const Screen& screen);
std::string screen_attributes(const Screen& screen);

}  // namespace console
