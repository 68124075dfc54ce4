// A run's memory handed down from a starting program is checked before a program starts on
// it: a field no program of the package writes refuses the memory, with a clear message and
// the terminal untouched; a sound one, even at the edges of every range, is taken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "console/run_memory.h"
#include "tests/support/handed_memory.h"
#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"

using namespace tutor_test;
using console::RunMemory;

namespace {

constexpr int kRefusedExitCode = 65;

// Puts a byte where a bool of the memory is: what another program's fault could leave.
void set_byte(bool& flag, std::uint8_t byte) {
    // Assigning 2 or 255 to a bool would store plain true; copying the byte leaves a value that is
    // neither true nor false, which is what the check has to notice.
    std::memcpy(&flag, &byte, 1);
}

// One way to spoil a sound memory. Only a fragment of the message is kept in `said`, so an entry
// can pin down the field and its number without repeating the whole sentence.
struct Damage {
    const char* name;
    std::function<void(RunMemory&)> apply;
    const char* said;  // in the message
};

// The program refused the memory: one line on standard error that says `what` and `said`, its
// exit code, and nothing drawn.
void expect_refused(const RunResult& run, std::string_view what, std::string_view said) {
    EXPECT_EQ(run.exit_code, kRefusedExitCode);
    EXPECT_NE(run.error_output.find("console_probe: " + std::string(what)), std::string::npos)
        << run.error_output;
    EXPECT_NE(run.error_output.find(said), std::string::npos) << run.error_output;
    // The first line break must also be the last character. Empty output would pass this line,
    // since npos equals 0 - 1 in size_t, but the two searches above already fail on it.
    EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1) << "one line";
    EXPECT_TRUE(run.snapshots.empty()) << "it drew a screen";
}

// Where an entry can, it sits just past the last good value, so that a bound moved by one shows
// up. The memory counts columns and rows from 0 and the messages from 1: cursor_x 80 is reported
// as column 81, cursor_y 200 as row 201.
const Damage kDamages[] = {
    {"program drawing", [](RunMemory& m) { m.front.program.fill('\x7f'); },
     "the program drawing named with bytes no name has"},
    {"cursor column", [](RunMemory& m) { m.screen.cursor_x = 80; }, "the cursor at column 81"},
    {"cursor row", [](RunMemory& m) { m.screen.cursor_y = 200; }, "row 201"},
    {"cursor shown", [](RunMemory& m) { set_byte(m.screen.cursor_visible, 2); }, "cursor"},
    {"frame black", [](RunMemory& m) { set_byte(m.screen.frame_black, 3); },
     "the frame neither known black nor not"},
    {"video mode", [](RunMemory& m) { m.screen.mode = static_cast<console::VideoMode>(4); },
     "video mode 4"},
    {"next lettering mark", [](RunMemory& m) { m.screen.lettering.next = 256; },
     "lettering mark 256"},
    {"lettering length",
     [](RunMemory& m) {
         // The box is a good one, so the length alone, one over the 80 that the sound memory below
         // uses, has to cause the refusal.
         m.screen.lettering.marks[3] = {.length = 81, .right = 10, .bottom = 10, .text = {}};
     },
     "lettering mark 3 of 81 characters"},
    {"lettering colour",
     [](RunMemory& m) {
         m.screen.lettering.marks[0] = {
             .length = 1, .colour = 16, .right = 10, .bottom = 10, .text = {}};
     },
     "colour 16"},
    {"lettering box",
     [](RunMemory& m) {
         // Right edges are inclusive: 639 is taken in the sound memory below, and 640 is the first
         // column off the frame.
         m.screen.lettering.marks[9] = {
             .length = 2, .left = 600, .right = 640, .bottom = 5, .text = {}};
     },
     "lettering mark 9 in a box off the frame"},
    {"lettering box upside down",
     [](RunMemory& m) {
         // Top 30 and bottom 20 both lie on the frame; it is their order that makes the box bad,
         // so testing each edge by itself would not be enough.
         m.screen.lettering.marks[9] = {
             .length = 2, .top = 30, .right = 5, .bottom = 20, .text = {}};
     },
     "off the frame"},
    {"terminal probed", [](RunMemory& m) { set_byte(m.presentation.terminal.probed, 7); },
     "what the terminal can do: \"asked\" is neither yes nor no"},
    {"colour depth",
     [](RunMemory& m) { m.presentation.terminal.colours = static_cast<console::ColourDepth>(3); },
     "colour depth 3"},
    {"picture protocol",
     [](RunMemory& m) { m.presentation.terminal.pixels = static_cast<console::PixelProtocol>(4); },
     "picture protocol 4"},
    {"picture protocols offered", [](RunMemory& m) { m.presentation.terminal.offered = 0x10; },
     "picture protocols 16"},
    {"glass shown", [](RunMemory& m) { set_byte(m.presentation.glass.graphics_shown, 255); },
     "terminal shows"},
    {"glass cursor", [](RunMemory& m) { m.presentation.glass.cursor_y = 25; },
     "the terminal's cursor at column 1, row 26"},
    {"glass first row", [](RunMemory& m) { m.presentation.glass.first_row = 2; }, "from row 3"},
    {"graphics shape",
     [](RunMemory& m) {
         m.presentation.glass.layout.shape = static_cast<console::GraphicsShape>(2);
     },
     "graphics shown as 2"},
    {"typed keys",
     [](RunMemory& m) {
         // The queue's start, just past its bytes, off their end.
         auto* queue = reinterpret_cast<unsigned char*>(&m.presentation.typed_ahead);
         const std::uint16_t start = console::term::TypedAhead::kCapacity;
         // This leans on the queue's layout: kCapacity bytes first, then its 16-bit start. If the
         // fields are reordered or the start changes its width, the write lands elsewhere and the
         // entry no longer tests what it says.
         std::memcpy(queue + console::term::TypedAhead::kCapacity, &start, sizeof start);
     },
     "typed keys"},
    {"glass lettering",
     [](RunMemory& m) {
         // The sound memory below has the same cell and letter with colour 15, so the colour is
         // what gets refused here.
         m.presentation.glass.lettering[29][79] = {'A', 200};
     },
     "colour 200"},
};

}  // namespace

TEST(InheritedMemory, ADamagedOneIsRefusedWithAMessageAndNothingShown) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // A fresh memory for each entry: damages must not pile up, or an earlier fault could be
        // reported in place of the one being tried.
        HandedMemory handed;
        damage.apply(handed.memory());
        // The check is first called directly, then met again through a real start. If this line
        // passes and the next expectation fails, the fault lies in how the program takes or
        // reports the memory, not in the check.
        EXPECT_NE(console::run_memory_fault(handed.memory()), "");
        RunOptions options;
        options.environment = {handed.variable()};
        // No keys are given, so a program that wrongly took the memory would end at its first read
        // with code 100 instead of waiting, and the exit code would give it away.
        expect_refused(run_headless("console_probe", "", options),
                       "the screen handed down by the program that started it is damaged",
                       damage.said);
    }
}

TEST(InheritedMemory, ASoundOneIsTakenAtTheEdgesOfEveryRange) {
    HandedMemory handed;
    RunMemory& m = handed.memory();
    // Column 79 and row 24, counted from 0, are the last cell of the 80 by 25 text screen.
    m.screen.cursor_x = 79;
    m.screen.cursor_y = 24;
    m.screen.mode = console::VideoMode::Graphics;
    m.screen.lettering.next = 255;
    // Every number here has a refused neighbour in kDamages: length 81, colour 16, right edge 640.
    // Changing a limit means changing both places.
    m.screen.lettering.marks[255] = {
        .length = 80, .colour = 15, .right = 639, .bottom = 479, .text = {}};
    m.presentation.terminal.pixels = console::PixelProtocol::Sixel;
    m.presentation.terminal.colours = console::ColourDepth::Direct;
    // The terminal's cursor may stand at 80, though the screen's own cursor_x is refused at that
    // value.
    m.presentation.glass.cursor_x = 80;  // where writing a whole row leaves it
    m.presentation.glass.cursor_y = 24;
    m.presentation.glass.lettering[29][79] = {'A', 15};
    EXPECT_EQ(console::run_memory_fault(m), "");
    RunOptions options;
    options.environment = {handed.variable()};
    RunResult run = run_headless("console_probe", "", options);
    // Code 100 rather than 65 shows that the program accepted the memory and got as far as asking
    // for a key.
    EXPECT_EQ(run.exit_code, 100) << run.error_output;  // its input ended at its first read
    ASSERT_EQ(run.snapshots.size(), 1u);
    EXPECT_EQ(run.last().row_trimmed(1), "Проверка консоли: жёлтый на синем");
}

TEST(InheritedMemory, ARefusedOneLeavesTheTerminalAsItWas) {
    HandedMemory handed;
    // Both coordinates are bad, and the one message names them together, as column 201, row 201.
    handed.memory().screen.cursor_x = 200;
    handed.memory().screen.cursor_y = 200;
    handed.memory().presentation.terminal.probed = true;  // no start-up queries then
    PlayedTerminalOptions options;
    options.environment = {handed.variable()};
    PlayedTerminal terminal(program_path("console_probe"), options);
    ASSERT_TRUE(terminal.started());
    termios before = terminal.mode();
    EXPECT_EQ(terminal.wait_for_exit(), kRefusedExitCode);
    std::string_view shown = terminal.shown();
    EXPECT_NE(shown.find("the cursor at column 201, row 201"), std::string_view::npos) << shown;
    // Colours, cursor moves and mode switches all begin with an escape byte, so its absence means
    // that the message was plain text and no screen was set up.
    EXPECT_EQ(shown.find('\x1b'), std::string_view::npos) << "it wrote to the terminal";
    termios after = terminal.mode();
    // These two flag words hold echo, line-by-line input and the translation of typed bytes, which
    // a program reading single keys has to change.
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
}

TEST(InheritedMemory, OneThatIsNoScreenIsRefusedSayingWhatItIs) {
    // Descriptors the programs the test starts inherit: not close-on-exec.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    int directory = open("/", O_RDONLY | O_DIRECTORY);
    int small = memfd_create("tutor-test-small", 0);
    // The size must be 100, as the message is expected to quote it. It is far from a run's memory,
    // so the size alone is enough to refuse the block.
    ASSERT_EQ(ftruncate(small, 100), 0);
    // Both must live until the loop below is over, because the cases hold just the variables that
    // lead to them.
    HandedMemory not_ours, other_build;
    not_ours.memory().front.magic = 0x12345678;
    other_build.memory().front.version = console::RunFront::kVersion - 1;
    struct Case {
        const char* name;
        // The name and value put in the program's environment: TUTOR_SCREEN_FD carries a
        // descriptor's number, TUTOR_SCREEN_SHM a shared memory segment's.
        std::pair<std::string, std::string> variable;
        std::string said;
    };
    const Case cases[] = {
        {"not a number", {"TUTOR_SCREEN_FD", "screen"}, "which is no descriptor's number"},
        {"a closed descriptor", {"TUTOR_SCREEN_FD", "987"}, "descriptor 987 is not open"},
        {"a pipe", {"TUTOR_SCREEN_FD", std::to_string(pipe_ends[0])}, "is a pipe"},
        {"a directory", {"TUTOR_SCREEN_FD", std::to_string(directory)}, "is a directory"},
        {"a block of another size", {"TUTOR_SCREEN_FD", std::to_string(small)}, "holds 100 bytes"},
        {"not a run's screen", not_ours.variable(), "not those of a run's screen"},
        {"another build's", other_build.variable(), "another build of the package"},
        {"no such segment", {"TUTOR_SCREEN_SHM", "2147483646"}, "segment 2147483646 cannot be had"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.environment = {c.variable};
        // The wording differs from that for a damaged memory: here the thing handed down is not a
        // usable screen at all, so no field of it is blamed.
        expect_refused(run_headless("console_probe", "", options),
                       "cannot use the screen handed down by the program that started it", c.said);
    }
    // Closed after the last run, since the programs find these descriptors by the same numbers
    // they have here.
    for (int fd : {pipe_ends[0], pipe_ends[1], directory, small})
        close(fd);
}
