#include "console/speaker.h"

namespace console {

// Silent for now: the sound-server output comes with the terminal presenter.
struct Speaker::Impl {};

Speaker::Speaker() = default;
Speaker::~Speaker() = default;
void Speaker::sound(int) {}
void Speaker::no_sound() {}
void Speaker::beep() {}

}  // namespace console
