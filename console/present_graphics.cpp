#include "console/present_graphics.h"

namespace console {

// Placeholder until the graphics presentation is written: nothing is shown.
GraphicsArea graphics_area(const TerminalAbilities&) { return {}; }

void append_graphics(std::string&, const Screen&, Glass&, const TerminalAbilities&, bool) {}

}  // namespace console
