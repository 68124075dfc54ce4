// A run's memory handed down by a starting program, with any bytes in every field after a
// sound header: the check must refuse it, or the console must take it without undefined
// behaviour. A memory the check takes is used the way a started program uses it: a text
// console on its screen, writing, and the terminal presenter's bytes for the screen in its mode
// from what the glass says the terminal shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/present/pictures/pictures.h"
#include "console/present/terminal/text_frame.h"
#include "console/run_memory.h"
#include "console/text/text_console.h"
#include "tests/fuzz/stretches.h"

namespace {

using console::RunMemory;

struct NoKeys final : console::KeySupply {
    console::Key next_key() override { return {console::Key::Kind::Character, 13}; }
};

// The memory's bytes that the fuzzer fills: all after the header but the two frames, whose
// pixels every use takes modulo 16 (they get one pattern of the input's bytes instead, the
// same in both, so that only what the console writes is sent: a whole picture would take far
// longer and read nothing more of the memory). The
// fields that index and choose come first, then the lettering, then the cells: a short input
// reaches what matters most.
using tutor_fuzz::Stretch;
constexpr std::size_t kScreen = offsetof(RunMemory, screen);
constexpr std::size_t kPresentation = offsetof(RunMemory, presentation);
constexpr std::size_t kGlass = kPresentation + offsetof(console::PresenterMemory, glass);
constexpr std::size_t kMarks = kScreen + offsetof(console::Screen, lettering);
constexpr Stretch kFilled[] = {
    {kScreen + offsetof(console::Screen, cursor_x), kScreen + offsetof(console::Screen, frame)},
    {kMarks + offsetof(console::LetteringMarks, next), kScreen + sizeof(console::Screen)},
    {kPresentation, kGlass + offsetof(console::Glass, cells)},
    {kGlass + offsetof(console::Glass, cursor_x), kGlass + offsetof(console::Glass, frame)},
    {kMarks, kMarks + offsetof(console::LetteringMarks, next)},
    {kGlass + offsetof(console::Glass, lettering), sizeof(RunMemory)},
    {kScreen, kScreen + offsetof(console::Screen, cursor_x)},
    {kGlass + offsetof(console::Glass, cells), kGlass + offsetof(console::Glass, cursor_x)},
};

void fill(RunMemory& memory, const std::uint8_t* data, std::size_t size) {
    tutor_fuzz::fill_stretches(&memory, kFilled, data, size);
    for (console::Frame* frame : {&memory.screen.frame, &memory.presentation.glass.frame}) {
        for (std::size_t y = 0; y < frame->size(); ++y)
            for (std::size_t x = 0; x < (*frame)[y].size(); x += 97)
                (*frame)[y][x] = data[(x + y) % size];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static auto* memory = new RunMemory;  // a megabyte: made once, filled afresh each time
    new (memory) RunMemory;
    fill(*memory, data, size);
    if (!console::run_memory_fault(*memory).empty())
        return 0;

    console::Screen& screen = memory->screen;
    console::Glass& glass = memory->presentation.glass;
    const console::TerminalAbilities& abilities = memory->presentation.terminal;
    NoKeys keys;
    console::TextConsole text(screen, keys);
    text.write("\xc0\xe1\r\n\x07\x08 text\n");
    std::string out;
    console::term::Pen pen;
    // A terminal of 80 columns and 24 to 31 rows, as the input says.
    const int rows = 24 + data[0] % 8;
    if (screen.mode == console::VideoMode::Graphics) {
        if (auto layout = console::pictures::graphics_layout(abilities, console::kColumns, rows))
            console::pictures::append_graphics(out, screen, glass, abilities, *layout, false);
    } else {
        console::term::append_text_frame(out, screen, glass, pen, abilities.colours, rows);
    }
    return 0;
}
