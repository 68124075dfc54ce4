/*
 * Appends cursor movements as control sequences; rows and columns count from 1.
 */
#include "console/present/terminal/escapes.h"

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
    // A missing count means one, which saves a byte.
    if (columns > 1)
        out += std::to_string(columns);
    out += 'C';
}

}  // namespace console::escapes
