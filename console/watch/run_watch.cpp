#include "console/watch/run_watch.h"

#include <cstring>
#include <memory>
#include <utility>

#include "console/graphics/png.h"
#include "console/screen/cell_drawing.h"
#include "console/screen/run_front.h"
#include "console/screen/screen_fault.h"

namespace console {
namespace {

constexpr int kTextHeight = kRows * kCellHeight;  // 400
// All 16 colours in the order of their numbers: for these screens as small as a palette of the
// colours used, and cheaper to make (bench/watch_bench).
constexpr PngPalette kPalette = PngPalette::Numbered;

const SharedScreen& shared_in(std::span<const std::byte> memory) {
    return *reinterpret_cast<const SharedScreen*>(memory.data());
}

// A copy, each byte read once: what is checked or used is then one state of it, however the
// run writes meanwhile.
template <typename T>
T copy_of(const T& in_memory) {
    T copy;
    std::memcpy(&copy, &in_memory, sizeof copy);
    return copy;
}

std::string text_screen_png(const CellGrid& cells) {
    auto pixels = std::make_unique_for_overwrite<Frame>();  // only the band of text is drawn
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            draw_cell(*pixels, column, row, cells[row][column]);
    }
    return encode_frame_png(*pixels, 0, 0, kFrameWidth, kTextHeight, kPalette);
}

}  // namespace

std::string watch_fault(std::span<const std::byte> memory) {
    if (memory.size() < sizeof(SharedScreen))
        return "a memory of " + std::to_string(memory.size()) + " bytes, too small for a run's";
    if (reinterpret_cast<std::uintptr_t>(memory.data()) % alignof(SharedScreen) != 0)
        return "a run's memory out of alignment";
    const SharedScreen& shared = shared_in(memory);
    const RunFront front = copy_of(shared.front);
    if (front.magic != RunFront::kMagic)
        return "no run's memory";
    if (front.version != RunFront::kVersion) {
        return "a run's memory of layout " + std::to_string(front.version) + ", not " +
               std::to_string(RunFront::kVersion);
    }
    if (front.size != memory.size()) {
        return "a run's memory that says it has " + std::to_string(front.size) + " bytes, not " +
               std::to_string(memory.size());
    }
    if (std::string fault = run_front_fault(front); !fault.empty())
        return fault;
    // Each field is compared as it is read: one changed meanwhile gives a wrong word, never a
    // wrong reading.
    return screen_fault(shared.screen);
}

OpenedWatch RunWatch::open(pid_t pid) {
    std::string fault;
    std::optional<ReadOnlyBlock> block = ReadOnlyBlock::of_process(pid, fault);
    if (!block)
        return {std::nullopt, fault};
    std::span<const std::byte> memory = block->bytes();
    return checked(std::move(block), memory);
}

OpenedWatch RunWatch::over(std::span<const std::byte> memory) {
    return checked(std::nullopt, memory);
}

OpenedWatch RunWatch::checked(std::optional<ReadOnlyBlock> block,
                              std::span<const std::byte> memory) {
    if (std::string fault = watch_fault(memory); !fault.empty())
        return {std::nullopt, fault};
    return {RunWatch(std::move(block), memory), ""};
}

bool RunWatch::changed() const {
    return !pictured_ || shown_count(shared_in(memory_).front) != *pictured_;
}

std::string RunWatch::program() const {
    return program_named(shared_in(memory_).front);
}

std::optional<ScreenPicture> RunWatch::picture() {
    const SharedScreen& shared = shared_in(memory_);
    // Read first: whatever the run writes from now on, a later showing tells.
    pictured_ = shown_count(shared.front);
    ScreenPicture picture;
    picture.program = program_named(shared.front);
    const VideoMode mode = copy_of(shared.screen.mode);
    if (mode == VideoMode::Text) {
        picture.png = text_screen_png(copy_of(shared.screen.cells));
        picture.height = kTextHeight;
    } else if (mode == VideoMode::Graphics) {
        // Every pixel is taken modulo 16, as read: a torn frame is a picture still.
        picture.png =
            encode_frame_png(shared.screen.frame, 0, 0, kFrameWidth, kFrameHeight, kPalette);
        picture.height = kFrameHeight;
        picture.graphics = true;
    } else {
        return std::nullopt;
    }
    picture.width = kFrameWidth;
    return picture;
}

}  // namespace console
