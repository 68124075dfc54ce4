// The terminal presenter: the screen shown on the terminal the program runs in, and the keys
// read from it.
#pragma once

#include <memory>

#include "console/present/presenter.h"

namespace console {

// Null when standard output is not a terminal that can be used.
std::unique_ptr<Presenter> make_terminal_presenter(Screen& screen, PresenterMemory& memory);

// A signal is ending the program: undoes what the presenter has done to the terminal so far,
// with async-signal-safe calls only; nothing when it has done nothing (or is being made still).
void restore_device_from_signal();

}  // namespace console
