// The console's read-only face over a run's memory holding any bytes where it reads: in the
// front (the count of showings, the program's name) and the screen (cursor, mode, lettering,
// cells). Its check must refuse such a memory or take it without undefined behaviour; and a
// watch taken on a sound memory that then turns into these bytes, as a run's memory changes
// under an onlooker, must read it safely: a name of printable characters or none, and a
// picture of the screen's size, or none for a mode no screen has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/run_memory.h"
#include "console/watch/run_watch.h"
#include "tests/fuzz/stretches.h"

namespace {

using console::RunMemory;

using tutor_fuzz::Stretch;
constexpr std::size_t kScreen = offsetof(RunMemory, screen);
// What choose and name first, then the lettering and the cells; not the frame, whose pixels
// every use takes modulo 16.
constexpr Stretch kFilled[] = {
    {offsetof(console::RunFront, shown), sizeof(console::RunFront)},
    {kScreen + offsetof(console::Screen, cursor_x), kScreen + offsetof(console::Screen, frame)},
    {kScreen + offsetof(console::Screen, lettering), kScreen + sizeof(console::Screen)},
    {kScreen, kScreen + offsetof(console::Screen, cursor_x)},
};

void read_safely(console::RunWatch& watch) {
    watch.changed();
    for (char c : watch.program()) {
        if (c <= ' ' || c > '~')
            std::abort();
    }
    const auto picture = watch.picture();
    if (!picture)
        return;
    if (picture->png.empty() || picture->width != 640 ||
        picture->height != (picture->graphics ? 480 : 400)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* memory = new RunMemory();  // a megabyte: made once, filled afresh each time
    new (memory) RunMemory;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(memory),
                                           sizeof(RunMemory));
    console::OpenedWatch opened = console::RunWatch::over(bytes);
    if (!opened.watch)
        std::abort();  // a fresh memory is sound

    tutor_fuzz::fill_stretches(memory, kFilled, data, size);
    if (console::watch_fault(bytes).empty()) {
        if (!console::RunWatch::over(bytes).watch)
            std::abort();
    }
    read_safely(*opened.watch);
    return 0;
}
