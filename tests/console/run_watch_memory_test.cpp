// The face's own checks, on memories made here: it opens only a sealed run's memory of this
// build, read-only; it refuses a damaged one, saying what is wrong; and a memory that changes
// under the reading, into anything at all, never makes it fail but by giving no picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>

#include "console/run_memory.h"
#include "console/screen/fonts.h"
#include "console/watch/run_watch.h"
#include "tests/support/deadline.h"
#include "tests/support/png_read.h"

using namespace tutor_test;
using console::RunMemory;
using console::RunWatch;

namespace {

std::span<const std::byte> bytes_of(const RunMemory& memory) {
    return {reinterpret_cast<const std::byte*>(&memory), sizeof memory};
}

std::unique_ptr<RunMemory> sound_memory() {
    auto memory = std::make_unique<RunMemory>();  // zeroed: the frames of fresh shared memory
    console::name_program(memory->front, "tutor");
    return memory;
}

struct Damage {
    const char* name;
    std::function<void(RunMemory&)> apply;
    const char* said;
};

const Damage kDamages[] = {
    {"magic", [](RunMemory& m) { m.front.magic = 0x54594E53; }, "no run's memory"},
    {"version", [](RunMemory& m) { m.front.version = 6; }, "layout 6, not "},
    {"size", [](RunMemory& m) { m.front.size = 1000; }, "says it has 1000 bytes"},
    {"name unended", [](RunMemory& m) { m.front.program.fill('x'); }, "the program drawing"},
    {"name of a control byte", [](RunMemory& m) { m.front.program[2] = '\x01'; },
     "the program drawing"},
    {"video mode", [](RunMemory& m) { m.screen.mode = static_cast<console::VideoMode>(4); },
     "video mode 4"},
    {"cursor", [](RunMemory& m) { m.screen.cursor_x = 80; }, "the cursor at column 81"},
    {"lettering", [](RunMemory& m) { m.screen.lettering.marks[3] = {.length = 2, .text = {}}; },
     "lettering mark 3 in a box off the frame"},
};

// A block named as a run's memory is, held by this process for as long as it lives.
class Block {
  public:
    Block(std::size_t size, bool sealed) : size_(size) {
        fd_ = memfd_create("tutor-screen", sealed ? MFD_ALLOW_SEALING : 0);
        EXPECT_EQ(ftruncate(fd_, static_cast<off_t>(size)), 0);
        if (sealed) {
            EXPECT_EQ(fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
        }
        void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        EXPECT_NE(at, MAP_FAILED);
        at_ = static_cast<std::byte*>(at);
    }
    ~Block() {
        munmap(at_, size_);
        close(fd_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    RunMemory& memory() { return *reinterpret_cast<RunMemory*>(at_); }

  private:
    std::size_t size_;
    int fd_ = -1;
    std::byte* at_ = nullptr;
};

// How this process maps the run's memory: the permissions of each mapping of it.
std::vector<std::string> mappings_of_run_memory() {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> permissions;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/memfd:tutor-screen") != std::string::npos)
            permissions.push_back(line.substr(line.find(' ') + 1, 4));
    }
    return permissions;
}

pid_t an_ended_process() {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST(RunWatchMemory, ADamagedMemoryIsRefusedSayingWhatIsWrong) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        std::unique_ptr<RunMemory> memory = sound_memory();
        damage.apply(*memory);
        console::OpenedWatch opened = RunWatch::over(bytes_of(*memory));
        EXPECT_FALSE(opened.watch);
        EXPECT_NE(opened.fault.find(damage.said), std::string::npos) << opened.fault;
    }
    std::unique_ptr<RunMemory> memory = sound_memory();
    EXPECT_NE(RunWatch::over(bytes_of(*memory).first(1000)).fault.find("too small"),
              std::string::npos);
    auto shifted = std::make_unique<std::byte[]>(sizeof(RunMemory) + 8);
    std::memcpy(shifted.get() + 1, memory.get(), sizeof(RunMemory));
    EXPECT_NE(RunWatch::over({shifted.get() + 1, sizeof(RunMemory)}).fault.find("alignment"),
              std::string::npos);
}

TEST(RunWatchMemory, ASoundMemoryIsTakenAtTheEdges) {
    std::unique_ptr<RunMemory> memory = sound_memory();
    const std::string longest(console::RunFront::kMaxProgramName, 'z');
    console::name_program(memory->front, longest + "cut");
    memory->front.shown = 0xFFFFFFFF;
    memory->screen.mode = console::VideoMode::Graphics;
    console::OpenedWatch opened = RunWatch::over(bytes_of(*memory));
    ASSERT_TRUE(opened.watch) << opened.fault;
    EXPECT_EQ(opened.watch->program(), longest);
    ASSERT_TRUE(opened.watch->picture());
    memory->screen.frame[479][639] = 15;
    console::count_shown(memory->front);  // the count goes round
    EXPECT_TRUE(opened.watch->changed());

    console::name_program(memory->front, "");
    EXPECT_EQ(RunWatch::over(bytes_of(*memory)).fault, "");
}

// The glance sees what a picture would show differently, once the run has shown it; a program
// waiting in steps shows its unchanged screen over and over, which is no change.
TEST(RunWatchMemory, TheGlanceSeesAShowingOfWhatLooksOther) {
    struct Case {
        const char* name;
        console::VideoMode mode;
        std::function<void(RunMemory&)> change;
        bool shown;
        bool changed;
    };
    const auto text = console::VideoMode::Text;
    const auto graphics = console::VideoMode::Graphics;
    const Case cases[] = {
        {"shown again as it was", text, [](RunMemory&) {}, true, false},
        {"shown again as it was, graphics", graphics, [](RunMemory&) {}, true, false},
        {"a cell", text, [](RunMemory& m) { m.screen.cells[24][79].ch = 'x'; }, true, true},
        {"a cell's colours", text, [](RunMemory& m) { m.screen.cells[0][0].attr = 0x1E; }, true,
         true},
        {"a cell not shown yet", text, [](RunMemory& m) { m.screen.cells[3][3].ch = 'x'; }, false,
         false},
        {"a pixel", graphics, [](RunMemory& m) { m.screen.frame[479][639] = 4; }, true, true},
        {"a pixel under the text screen", text, [](RunMemory& m) { m.screen.frame[479][0] = 4; },
         true, false},
        {"the program", text, [](RunMemory& m) { console::name_program(m.front, "help"); }, true,
         true},
        {"the mode", text, [](RunMemory& m) { m.screen.mode = console::VideoMode::Graphics; }, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RunMemory> memory = sound_memory();
        memory->screen.mode = c.mode;
        console::OpenedWatch opened = RunWatch::over(bytes_of(*memory));
        ASSERT_TRUE(opened.watch) << opened.fault;
        EXPECT_TRUE(opened.watch->changed());  // no picture yet
        ASSERT_TRUE(opened.watch->picture());
        c.change(*memory);
        if (c.shown)
            console::count_shown(memory->front);
        EXPECT_EQ(opened.watch->changed(), c.changed);
        EXPECT_EQ(opened.watch->changed(), c.changed);  // and so it stays
    }
}

TEST(RunWatchMemory, OpensOnlyASealedRunMemoryOfAProcessAndOnlyToRead) {
    EXPECT_NE(RunWatch::open(getpid()).fault.find("holds no run's memory"), std::string::npos);
    EXPECT_NE(RunWatch::open(an_ended_process()).fault.find("descriptors of process"),
              std::string::npos);
    EXPECT_NE(RunWatch::open(0).fault, "");
    {
        Block unsealed(sizeof(RunMemory), false);
        new (&unsealed.memory()) RunMemory;
        EXPECT_NE(RunWatch::open(getpid()).fault.find("could shrink"), std::string::npos);
    }
    {
        Block zeros(sizeof(RunMemory), true);
        EXPECT_EQ(RunWatch::open(getpid()).fault, "no run's memory");
    }
    Block block(sizeof(RunMemory), true);
    RunMemory& memory = *new (&block.memory()) RunMemory;
    console::OpenedWatch opened = RunWatch::open(getpid());
    ASSERT_TRUE(opened.watch) << opened.fault;
    // The watch's mapping can only read, and is its only hold on the memory.
    std::vector<std::string> mappings = mappings_of_run_memory();
    std::sort(mappings.begin(), mappings.end());
    EXPECT_EQ(mappings, (std::vector<std::string>{"r--s", "rw-s"}));
    ASSERT_TRUE(opened.watch->picture());
    EXPECT_FALSE(opened.watch->changed());
    console::name_program(memory.front, "dechex");
    console::count_shown(memory.front);
    EXPECT_TRUE(opened.watch->changed());
    EXPECT_EQ(opened.watch->picture()->program, "dechex");
}

// The run writes while the face reads; here anything at all is written, everywhere the face
// reads, as fast as it can. Every picture is a picture or none; once the writing stops and the
// screen is shown, the next one is whole.
TEST(RunWatchMemory, AMemoryChangingUnderTheReadingNeverFailsIt) {
    std::unique_ptr<RunMemory> memory = sound_memory();
    console::OpenedWatch opened = RunWatch::over(bytes_of(*memory));
    ASSERT_TRUE(opened.watch) << opened.fault;
    RunWatch& watch = *opened.watch;

    std::atomic<bool> stop{false};
    std::thread scribbler([&] {
        std::mt19937 random(20);
        auto* raw = reinterpret_cast<volatile unsigned char*>(memory.get());
        const std::size_t mode_at = offsetof(RunMemory, screen) + offsetof(console::Screen, mode);
        while (!stop.load(std::memory_order_relaxed)) {
            // Now and then a mode that is none, among the rest; then a screen's mode again.
            for (int i = 0; i < 4096; ++i)
                raw[random() % sizeof(console::SharedScreen)] =
                    static_cast<unsigned char>(random());
            raw[mode_at] = random() % 2 == 0 ? 3 : 18;
        }
    });
    // Pictures until 40 have come: a mode that is none meanwhile gives none.
    int pictures = 0;
    for (Deadline deadline(30000); pictures < 40 && !deadline.passed();) {
        watch.changed();
        watch.program();
        if (std::optional<console::ScreenPicture> picture = watch.picture()) {
            IndexedImage image = decode_png(picture->png);
            EXPECT_EQ(image.height, picture->graphics ? 480 : 400);
            ++pictures;
        }
    }
    stop = true;
    scribbler.join();
    EXPECT_EQ(pictures, 40);
    memory->screen.mode = static_cast<console::VideoMode>(0);
    EXPECT_FALSE(watch.picture());

    for (auto& row : memory->screen.cells)
        row.fill({'A', 0x1E});
    memory->screen.mode = console::VideoMode::Text;
    console::name_program(memory->front, "octbin");
    console::count_shown(memory->front);
    ASSERT_TRUE(watch.changed());
    std::optional<console::ScreenPicture> whole = watch.picture();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->program, "octbin");
    IndexedImage image = decode_png(whole->png);
    int wrong = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool lit = (console::kCellFont['A'][y % 16] >> (7 - x % 8) & 1) != 0;
            wrong += image.at(x, y) != (lit ? 14 : 1);
        }
    }
    EXPECT_EQ(wrong, 0);
}
