// The graphics screen in the kitty graphics protocol: the whole picture once, then the
// tiles that changed, each a picture of its own laid over it.
#pragma once

#include <string>

#include "console/present/terminal/glass.h"
#include "console/screen/screen.h"

namespace console::pictures {

void append_kitty(std::string& out, const Screen& screen, const Glass& glass,
                  const TerminalAbilities& abilities, bool full);

}  // namespace console::pictures
