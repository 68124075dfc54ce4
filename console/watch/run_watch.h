// The console's read-only face, for an onlooker in another process (tutor-web's view of its
// sessions): what a run's learner sees now, as a picture, which program of the run is drawing
// it, and a glance that tells whether anything has been shown since the last picture.
//
// It reads the run's memory (console/run_memory.h) through a mapping that cannot write, and
// does nothing else: it never drives a presenter, starts a program's runtime, writes to the
// memory or takes the run's keys. The run goes on writing while it is read, so a picture may
// now and then be torn; every reading is safe whatever the bytes, and a torn picture is
// followed by the showing of the screen that was being written, which the glance sees and
// whose picture is whole. A watch keeps the memory mapped: once the run has ended, it still
// shows the run's last screen. A watch is for one thread at a time; any number of watches of
// one run may be open.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "console/system/shared_memory.h"

namespace console {

// The learner's screen: the text screen as 640 x 400 pixels (80 x 25 cells in the cell font),
// or the graphics screen's 640 x 480 frame, console text in its band as the frame holds it;
// in the PC's colours.
struct ScreenPicture {
    std::string png;
    int width = 0, height = 0;
    bool graphics = false;
    std::string program;  // the program drawing it ("" when the run names none)
};

struct OpenedWatch;

class RunWatch {
  public:
    // The memory of the run whose first program is process `pid` (the one that made the
    // memory; any program of the run holds it too). None, with the reason, until that program
    // has made it, when the process has gone or is another user's (or not dumpable), or when
    // the memory is not a sound one of this build: a caller may try again later. `pid` should
    // be a child of the caller not yet reaped, so that it cannot be another process's by then.
    static OpenedWatch open(pid_t pid);
    // A watch over a run's memory mapped by the caller, which must outlive the watch.
    static OpenedWatch over(std::span<const std::byte> memory);

    // The glance: whether the screen looks other than at the last picture (or there has been
    // none). While the run shows nothing, one load from its memory; when it has shown its
    // screen again, a digest of what a picture shows (the cells, or the frame) tells.
    bool changed();
    // The screen now; none when the memory holds a mode no screen has (damaged meanwhile).
    // Later glances compare with the run's showings up to this picture.
    std::optional<ScreenPicture> picture();
    // The program drawing now, "" when the run names none: a few bytes read.
    std::string program() const;

  private:
    RunWatch(std::optional<ReadOnlyBlock> block, std::span<const std::byte> memory)
        : block_(std::move(block)), memory_(memory) {}
    static OpenedWatch checked(std::optional<ReadOnlyBlock> block,
                               std::span<const std::byte> memory);

    std::optional<ReadOnlyBlock> block_;  // none when the caller maps the memory
    std::span<const std::byte> memory_;
    // At the last picture: the count of showings, and the digest of what it showed.
    struct Pictured {
        std::uint32_t count;
        std::uint64_t digest;
    };
    std::optional<Pictured> pictured_;
};

struct OpenedWatch {
    std::optional<RunWatch> watch;
    std::string fault;  // why there is none
};

// What is wrong with a run's memory for an onlooker: its size, its marks (magic, version,
// size), and the fields of its front and its screen checked as a program started on it checks
// them; "" when nothing is. The presenters' part is not read, nor looked at.
std::string watch_fault(std::span<const std::byte> memory);

}  // namespace console
