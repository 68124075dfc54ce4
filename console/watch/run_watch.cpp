#include "console/watch/run_watch.h"

#include <array>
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

// What a picture shows, digested: the mode, the program's name, and the cells or the frame,
// as they are read. Every step is one-to-one in the digest so far, so a change of any one word
// always changes the digest. Four lanes, taking four words at a time, so that their
// multiplications do not wait on each other; they are digested together at the end.
class Digest {
  public:
    void add(const void* bytes, std::size_t size) {
        const auto* at = static_cast<const unsigned char*>(bytes);
        std::size_t i = 0;
        for (; i + sizeof(Words) <= size; i += sizeof(Words)) {
            Words words;
            std::memcpy(words.data(), at + i, sizeof words);
            step(words);
        }
        Words rest{};
        std::memcpy(rest.data(), at + i, size - i);
        step(rest);
    }
    std::uint64_t value() const {
        std::uint64_t all = kBasis;
        for (std::uint64_t lane : lanes_)
            all = (all ^ lane) * kPrime;
        return all;
    }

  private:
    using Words = std::array<std::uint64_t, 4>;
    static constexpr std::uint64_t kBasis = 0xCBF29CE484222325;  // FNV's
    static constexpr std::uint64_t kPrime = 0x100000001B3;
    void step(const Words& words) {
        lanes_[0] = (lanes_[0] ^ words[0]) * kPrime;
        lanes_[1] = (lanes_[1] ^ words[1]) * kPrime;
        lanes_[2] = (lanes_[2] ^ words[2]) * kPrime;
        lanes_[3] = (lanes_[3] ^ words[3]) * kPrime;
    }
    Words lanes_{kBasis, kBasis, kBasis, kBasis};
};

std::uint64_t digest_of(const SharedScreen& shared) {
    Digest digest;
    const VideoMode mode = copy_of(shared.screen.mode);
    digest.add(&mode, sizeof mode);
    digest.add(shared.front.program.data(), shared.front.program.size());
    if (mode == VideoMode::Text)
        digest.add(&shared.screen.cells, sizeof shared.screen.cells);
    else if (mode == VideoMode::Graphics)
        digest.add(&shared.screen.frame, sizeof shared.screen.frame);
    return digest.value();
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

bool RunWatch::changed() {
    if (!pictured_)
        return true;
    const SharedScreen& shared = shared_in(memory_);
    const std::uint32_t count = shown_count(shared.front);
    if (count == pictured_->count)
        return false;
    // Shown again; but a program that waits in steps (Delay) shows an unchanged screen over
    // and over, and that is no change to picture.
    if (digest_of(shared) != pictured_->digest)
        return true;
    pictured_->count = count;
    return false;
}

std::string RunWatch::program() const {
    return program_named(shared_in(memory_).front);
}

std::optional<ScreenPicture> RunWatch::picture() {
    const SharedScreen& shared = shared_in(memory_);
    // Read first: whatever the run writes from now on, a later showing tells.
    const std::uint32_t count = shown_count(shared.front);
    pictured_ = Pictured{count, digest_of(shared)};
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
