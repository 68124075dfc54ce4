// What a terminal can do, as the start-up probe would have found it: for the tests and the
// benchmarks that show screens on a terminal of a given kind without asking one.
#pragma once

#include <cstdint>

#include "console/present/glass/glass.h"

namespace tutor_test {

inline console::TerminalAbilities abilities_of(console::PixelProtocol pixels, int cell_width,
                                               int cell_height) {
    console::TerminalAbilities abilities;
    abilities.probed = true;
    abilities.pixels = pixels;
    abilities.cell_width_px = static_cast<std::uint16_t>(cell_width);
    abilities.cell_height_px = static_cast<std::uint16_t>(cell_height);
    return abilities;
}

}  // namespace tutor_test
