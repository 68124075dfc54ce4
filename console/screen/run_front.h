// The front of a run's memory (console/run_memory.h), before its screen: the marks that tell
// its layout, and what an onlooker of the run (console/watch/) reads beside the screen: how
// many times the screen has been shown, and which program of the run is drawing on it. An
// onlooker needs nothing of the memory past the screen, so it needs none of the presenters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/screen.h"

namespace console {

struct RunFront {
    static constexpr std::uint32_t kMagic = 0x53594E54;  // "TNYS"
    // The layout of the whole memory, the presenters' part included. 5: the graphics layout
    // in the glass; 6: the queue of typed keys; 7: the count of shows and the program drawing;
    // 8: the terminal's answers awaited and its kind, the size the window grew to, whether
    // the terminal was given back after the first program died; 9: whether the frame is known
    // to be black
    static constexpr std::uint32_t kVersion = 9;
    static constexpr std::size_t kMaxProgramName = 31;

    std::uint32_t magic = kMagic;
    std::uint32_t version = kVersion;
    std::uint32_t size = 0;  // of the whole memory
    // One more each time a program of the run shows the screen: a count an onlooker saw before
    // says nothing has been shown since. Read and written only through the calls below.
    std::uint32_t shown = 0;
    // The program drawing on the screen now, as its name, padded with zero bytes.
    std::array<char, kMaxProgramName + 1> program{};
};

// How a run's memory begins: all that an onlooker reads of it.
struct SharedScreen {
    RunFront front;
    Screen screen;
};

// The screen as it is now is being shown: everything written into it before this is seen by
// whoever reads a later count (a release).
void count_shown(RunFront& front);
// The count, and everything written into the screen before it (an acquire). It only reads:
// `front` may lie in memory mapped read-only.
std::uint32_t shown_count(const RunFront& front);

// The program drawing from now on: its name, cut to kMaxProgramName characters.
void name_program(RunFront& front, std::string_view name);
// The name of the program drawing, "" when none is named or the name is damaged.
std::string program_named(const RunFront& front);

// What is wrong with the front of a memory another program wrote, past its layout marks (the
// caller compares those): "" when nothing is.
std::string run_front_fault(const RunFront& front);

}  // namespace console
