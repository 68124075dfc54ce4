#include "console/run_memory.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "console/screen/screen_fault.h"
#include "console/system/shared_memory.h"

namespace console {
namespace {

constexpr const char* kMemoryVariable = "TUTOR_SCREEN_FD";
// A program refuses a damaged memory and does not start, as sysexits' EX_DATAERR says.
constexpr int kDamagedMemoryExitCode = 65;

std::string presenter_fault(const PresenterMemory& presenter) {
    const TerminalAbilities& terminal = presenter.terminal;
    if (!sound_bool(terminal.probed))
        return "the terminal neither probed nor not";
    if (terminal.colours != ColourDepth::Ansi16 && terminal.colours != ColourDepth::Palette256 &&
        terminal.colours != ColourDepth::Direct) {
        return "colour depth " + std::to_string(static_cast<int>(terminal.colours));
    }
    if (terminal.pixels != PixelProtocol::None && terminal.pixels != PixelProtocol::Kitty &&
        terminal.pixels != PixelProtocol::Sixel) {
        return "picture protocol " + std::to_string(static_cast<int>(terminal.pixels));
    }
    const Glass& glass = presenter.glass;
    if (!sound_bool(glass.valid) || !sound_bool(glass.alternate_screen) ||
        !sound_bool(glass.graphics_shown) || !sound_bool(glass.cursor_visible) ||
        !sound_bool(glass.size_asked) || !sound_bool(glass.layout.scaled_by_terminal) ||
        !sound_bool(glass.layout.cells_known)) {
        return "what the terminal shows neither so nor not";
    }
    // A terminal of 24 rows shows the screen from its first or its second row.
    if (glass.first_row > 1)
        return "the terminal showing the screen from row " + std::to_string(glass.first_row + 1);
    if (glass.layout.shape != GraphicsShape::Cells && glass.layout.shape != GraphicsShape::Picture)
        return "graphics shown as " + std::to_string(static_cast<int>(glass.layout.shape));
    if (!presenter.typed_ahead.sound())
        return "the queue of typed keys";
    // Past the last column is where the writing of a whole row leaves the cursor.
    if (glass.cursor_x > kColumns || glass.cursor_y >= kRows)
        return "the terminal's cursor at " + cell_at(glass.cursor_x, glass.cursor_y);
    for (const auto& row : glass.lettering) {
        for (const LetteringCell& cell : row) {
            if (cell.colour > 15)
                return "lettering on the terminal in colour " + std::to_string(cell.colour);
        }
    }
    return "";
}

[[noreturn]] void refuse(const std::string& fault) {
    std::fprintf(stderr,
                 "%s: the screen handed down by the program that started it is damaged (%s); it "
                 "does not start\n",
                 program_invocation_short_name, fault.c_str());
    std::exit(kDamagedMemoryExitCode);
}

// The memory a starting program handed down, if it is a run's memory of this build. One that
// is, but holds what no program of the package writes, is refused: nothing starts on it.
RunMemory* attach_inherited() {
    void* block = map_inherited_block(kMemoryVariable, sizeof(RunMemory));
    if (block == nullptr)
        return nullptr;
    auto* memory = static_cast<RunMemory*>(block);
    if (memory->front.magic != RunFront::kMagic || memory->front.version != RunFront::kVersion ||
        memory->front.size != sizeof(RunMemory)) {
        unmap_block(block, sizeof(RunMemory));
        return nullptr;
    }
    if (std::string fault = run_memory_fault(*memory); !fault.empty())
        refuse(fault);
    return memory;
}

struct Attached {
    RunMemory* memory;
    bool inherited;
};

Attached attach() {
    if (RunMemory* inherited = attach_inherited())
        return {inherited, true};
    if (void* block = create_inherited_block(kMemoryVariable, sizeof(RunMemory))) {
        // Default-initialised: the frames keep the zeros of fresh shared memory untouched.
        return {new (block) RunMemory, false};
    }
    static auto private_memory = std::make_unique<RunMemory>();
    return {private_memory.get(), false};
}

const Attached& attached() {
    static const Attached kAttached = attach();
    return kAttached;
}

}  // namespace

std::string run_memory_fault(const RunMemory& memory) {
    if (std::string fault = run_front_fault(memory.front); !fault.empty())
        return fault;
    if (std::string fault = screen_fault(memory.screen); !fault.empty())
        return fault;
    return presenter_fault(memory.presentation);
}

RunMemory& run_memory() {
    return *attached().memory;
}

bool run_memory_inherited() {
    return attached().inherited;
}

}  // namespace console
