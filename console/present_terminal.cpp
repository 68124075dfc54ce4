// The terminal presenter. Until it is written, programs on a terminal run headless.
#include "console/presenter.h"

namespace console {

std::unique_ptr<Presenter> make_terminal_presenter(Screen&) { return nullptr; }

}  // namespace console
