// The headless presenter: no device. Keys are the bytes of standard input, and with
// TUTOR_SNAPSHOT=DIR the screen is written to files whenever a key is wanted after the input
// has ended, and when the program ends.
#pragma once

#include <memory>

#include "console/present/presenter.h"

namespace console {

std::unique_ptr<Presenter> make_headless_presenter(PresenterMemory& memory);

}  // namespace console
