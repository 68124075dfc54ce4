/*
 * Builds the cursor and window sequences that take numbers, appending each to the caller's string.
 */
#include "console/present/glass/escapes.h"

namespace console::escapes {

void append_move(std::string& out, int row, int column) {
    out += kCsi;
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

void append_forward(std::string& out, int columns) {
    out += kCsi;
    // A count of 1 is the terminal's default and is omitted; 0 would move one column too.
    if (columns > 1)
        out += std::to_string(columns);
    out += 'C';
}

void append_window_size(std::string& out, int rows, int columns) {
    out += kCsi;
    out += "8;";
    out += std::to_string(rows);
    out += ';';
    out += std::to_string(columns);
    out += 't';
}

}  // namespace console::escapes
