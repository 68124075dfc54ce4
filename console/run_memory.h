// The memory a run's programs share: the screen, and what the presenters keep beside it. The
// run's first program creates it; every program it starts inherits it (its descriptor is
// named in TUTOR_SCREEN_FD), so a started program writes into the same screen and goes on
// from what is really on the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/present/presenter.h"
#include "console/screen/run_front.h"
#include "console/screen/screen.h"

namespace console {

// A change of its layout, in any part, is a new RunFront::kVersion.
struct RunMemory {
    RunFront front{.size = sizeof(RunMemory)};
    Screen screen;
    PresenterMemory presentation;
};
// It begins as an onlooker reads it.
static_assert(offsetof(RunMemory, screen) == offsetof(SharedScreen, screen));

// The memory of this run: inherited from the starting program when there is one, otherwise
// created here and handed down to every program this one starts. A handed-down memory that
// cannot be used (no such descriptor or segment, not a run's screen, another build's) or that
// has a fault (run_memory_fault) is refused: the program says so on standard error and ends
// with exit code 65 before it touches the terminal. Where no shared memory can be had, it says
// why and ends with exit code 71.
RunMemory& run_memory();
// Whether the memory of this run was handed down by the program that started this one.
bool run_memory_inherited();

// What is wrong with a run's memory handed down from another program: a field that no program
// of the package writes (a cursor off the screen, an unknown mode, a lettering box off the
// frame, a bool that is neither, a program's name that is none), said for a learner's eyes; ""
// when nothing is. The pixels of the frames are not looked at: every use takes them modulo 16.
std::string run_memory_fault(const RunMemory& memory);

}  // namespace console
