// The notice shown instead of the screen while the terminal is too small for it.
#pragma once

#include <string>

namespace console::term {

// Clears the terminal and lays the notice out within its `columns` x `rows`, words wrapped:
// the screen needs `needed_columns` x `needed_rows` cells. The notice names only what is
// short, and says that keys do nothing while it stands.
void append_size_notice(std::string& out, int columns, int rows, int needed_columns,
                        int needed_rows);

}  // namespace console::term
