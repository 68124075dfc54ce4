// The memory a run's programs share: the screen, and what the presenters keep beside it. The
// run's first program creates it; every program it starts inherits it (its descriptor is
// named in TUTOR_SCREEN_FD), so a started program writes into the same screen and goes on
// from what is really on the terminal.
#pragma once

#include <cstdint>

#include "console/present/presenter.h"
#include "console/screen/screen.h"

namespace console {

struct RunMemory {
    static constexpr std::uint32_t kMagic = 0x53594E54;  // "TNYS"
    static constexpr std::uint32_t kVersion = 4;
    std::uint32_t magic = kMagic;
    std::uint32_t version = kVersion;
    std::uint32_t size = sizeof(RunMemory);

    Screen screen;
    PresenterMemory presentation;
};

// The memory of this run: inherited from the starting program when there is one, otherwise
// created here and handed down to every program this one starts. Never fails: when shared
// memory cannot be had, the memory is private to this program.
RunMemory& run_memory();

}  // namespace console
