// A run's memory handed down from a starting program is checked before a program starts on
// it: a field no program of the package writes refuses the memory, with a clear message and
// the terminal untouched; a sound one, even at the edges of every range, is taken.
#include <gtest/gtest.h>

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
    std::memcpy(&flag, &byte, 1);
}

struct Damage {
    const char* name;
    std::function<void(RunMemory&)> apply;
    const char* said;  // in the message
};

const Damage kDamages[] = {
    {"program drawing", [](RunMemory& m) { m.front.program.fill('\x7f'); },
     "the program drawing named with bytes no name has"},
    {"cursor column", [](RunMemory& m) { m.screen.cursor_x = 80; }, "the cursor at column 81"},
    {"cursor row", [](RunMemory& m) { m.screen.cursor_y = 200; }, "row 201"},
    {"cursor shown", [](RunMemory& m) { set_byte(m.screen.cursor_visible, 2); }, "cursor"},
    {"video mode", [](RunMemory& m) { m.screen.mode = static_cast<console::VideoMode>(4); },
     "video mode 4"},
    {"next lettering mark", [](RunMemory& m) { m.screen.lettering.next = 256; },
     "lettering mark 256"},
    {"lettering length",
     [](RunMemory& m) {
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
         m.screen.lettering.marks[9] = {
             .length = 2, .left = 600, .right = 640, .bottom = 5, .text = {}};
     },
     "lettering mark 9 in a box off the frame"},
    {"lettering box upside down",
     [](RunMemory& m) {
         m.screen.lettering.marks[9] = {
             .length = 2, .top = 30, .right = 5, .bottom = 20, .text = {}};
     },
     "off the frame"},
    {"terminal probed", [](RunMemory& m) { set_byte(m.presentation.terminal.probed, 7); },
     "probed"},
    {"colour depth",
     [](RunMemory& m) { m.presentation.terminal.colours = static_cast<console::ColourDepth>(3); },
     "colour depth 3"},
    {"picture protocol",
     [](RunMemory& m) { m.presentation.terminal.pixels = static_cast<console::PixelProtocol>(3); },
     "picture protocol 3"},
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
         std::memcpy(queue + console::term::TypedAhead::kCapacity, &start, sizeof start);
     },
     "typed keys"},
    {"glass lettering",
     [](RunMemory& m) {
         m.presentation.glass.lettering[29][79] = {'A', 200};
     },
     "colour 200"},
};

}  // namespace

TEST(InheritedMemory, ADamagedOneIsRefusedWithAMessageAndNothingShown) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        HandedMemory handed;
        damage.apply(handed.memory());
        EXPECT_NE(console::run_memory_fault(handed.memory()), "");
        RunOptions options;
        options.environment = {handed.variable()};
        RunResult run = run_headless("console_probe", "", options);
        EXPECT_EQ(run.exit_code, kRefusedExitCode);
        EXPECT_NE(run.error_output.find("console_probe: the screen handed down by the program "
                                        "that started it is damaged"),
                  std::string::npos)
            << run.error_output;
        EXPECT_NE(run.error_output.find(damage.said), std::string::npos) << run.error_output;
        EXPECT_TRUE(run.snapshots.empty()) << "it drew on the screen";
    }
}

TEST(InheritedMemory, ASoundOneIsTakenAtTheEdgesOfEveryRange) {
    HandedMemory handed;
    RunMemory& m = handed.memory();
    m.screen.cursor_x = 79;
    m.screen.cursor_y = 24;
    m.screen.mode = console::VideoMode::Graphics;
    m.screen.lettering.next = 255;
    m.screen.lettering.marks[255] = {
        .length = 80, .colour = 15, .right = 639, .bottom = 479, .text = {}};
    m.presentation.terminal.pixels = console::PixelProtocol::Sixel;
    m.presentation.terminal.colours = console::ColourDepth::Direct;
    m.presentation.glass.cursor_x = 80;  // where writing a whole row leaves it
    m.presentation.glass.cursor_y = 24;
    m.presentation.glass.lettering[29][79] = {'A', 15};
    EXPECT_EQ(console::run_memory_fault(m), "");
    RunOptions options;
    options.environment = {handed.variable()};
    RunResult run = run_headless("console_probe", "", options);
    EXPECT_EQ(run.exit_code, 100) << run.error_output;  // its input ended at its first read
    ASSERT_EQ(run.snapshots.size(), 1u);
    EXPECT_EQ(run.last().row_trimmed(1), "Проверка консоли: жёлтый на синем");
}

TEST(InheritedMemory, ARefusedOneLeavesTheTerminalAsItWas) {
    HandedMemory handed;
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
    EXPECT_EQ(shown.find('\x1b'), std::string_view::npos) << "it wrote to the terminal";
    termios after = terminal.mode();
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
}
