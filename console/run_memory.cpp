#include "console/run_memory.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "console/screen/screen_fault.h"
#include "console/system/shared_memory.h"

namespace console {
namespace {

// The variables that hand the memory down: its descriptor, or its System V segment where no
// memfd can be had.
constexpr BlockNames kMemoryNames{"TUTOR_SCREEN_FD", "TUTOR_SCREEN_SHM"};
// A program refuses a damaged memory and does not start, as sysexits' EX_DATAERR says; one
// that can have no shared memory, as its EX_OSERR says.
constexpr int kDamagedMemoryExitCode = 65;
constexpr int kNoMemoryExitCode = 71;

// The first of the named bools that is neither, said with what it belongs to.
struct NamedBool {
    const bool& flag;
    const char* name;
};
std::string bool_fault(const char* record, std::initializer_list<NamedBool> flags) {
    for (const NamedBool& named : flags) {
        if (!sound_bool(named.flag))
            return std::string(record) + ": \"" + named.name + "\" is neither yes nor no";
    }
    return "";
}

std::string abilities_fault(const TerminalAbilities& terminal) {
    const std::string record = "what the terminal can do";
    if (std::string fault = bool_fault(record.c_str(), {{terminal.probed, "asked"}});
        !fault.empty())
        return fault;
    if (terminal.colours > ColourDepth::Direct)
        return record + ": colour depth " + std::to_string(static_cast<int>(terminal.colours));
    if (terminal.pixels > PixelProtocol::InlineImage) {
        return record + ": picture protocol " + std::to_string(static_cast<int>(terminal.pixels));
    }
    constexpr PixelProtocols kAll = protocol_bit(PixelProtocol::Kitty) |
                                    protocol_bit(PixelProtocol::Sixel) |
                                    protocol_bit(PixelProtocol::InlineImage);
    if ((terminal.offered & ~kAll) != 0)
        return record + ": picture protocols " + std::to_string(terminal.offered);
    if (terminal.kind > TerminalKind::Other)
        return record + ": terminal kind " + std::to_string(static_cast<int>(terminal.kind));
    bool cells_unknown = terminal.cell_width_px == 0 && terminal.cell_height_px == 0;
    if (!cells_unknown && !sound_cell_size(terminal.cell_width_px, terminal.cell_height_px)) {
        return record + ": cells of " + std::to_string(terminal.cell_width_px) + " x " +
               std::to_string(terminal.cell_height_px) + " pixels";
    }
    return "";
}

std::string glass_fault(const Glass& glass) {
    const std::string record = "what the terminal shows";
    std::string fault = bool_fault(record.c_str(), {{glass.valid, "known"},
                                                    {glass.alternate_screen, "alternate screen"},
                                                    {glass.graphics_shown, "graphics shown"},
                                                    {glass.cursor_visible, "cursor shown"},
                                                    {glass.layout.scaled_by_terminal, "scaled"},
                                                    {glass.layout.cells_known, "cells known"}});
    if (!fault.empty())
        return fault;
    // A terminal of 24 rows shows the screen from its first or its second row.
    if (glass.first_row > 1)
        return "the terminal showing the screen from row " + std::to_string(glass.first_row + 1);
    if (glass.layout.shape != GraphicsShape::Cells && glass.layout.shape != GraphicsShape::Picture)
        return "graphics shown as " + std::to_string(static_cast<int>(glass.layout.shape));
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

std::string presenter_fault(const PresenterMemory& presenter) {
    if (std::string fault = abilities_fault(presenter.terminal); !fault.empty())
        return fault;
    if (std::string fault = glass_fault(presenter.glass); !fault.empty())
        return fault;
    if (!presenter.typed_ahead.sound())
        return "the queue of typed keys";
    if (!presenter.probe.sound())
        return "the terminal's answers awaited";
    return "";
}

[[noreturn]] void refuse(const char* what, const std::string& fault, int exit_code,
                         const std::string& advice = "") {
    std::fprintf(stderr, "%s: %s (%s); it does not start%s\n", program_invocation_short_name, what,
                 fault.c_str(), advice.c_str());
    std::exit(exit_code);
}

// What the one who runs a program can do about a screen handed down that is none.
std::string unusable_advice() {
    return std::string(". Start it from tutor, or on its own with ") + kMemoryNames.descriptor +
           " and " + kMemoryNames.segment + " unset";
}

// What is wrong with the header of a block handed down as a run's memory: its magic number,
// version and size, which say that it is one of this build.
std::string header_fault(const RunMemory& memory) {
    const RunFront& front = memory.front;
    if (front.magic != RunFront::kMagic)
        return "its first bytes are not those of a run's screen";
    if (front.version != RunFront::kVersion) {
        return "it is the screen of another build of the package (version " +
               std::to_string(front.version) + ", this one's is " +
               std::to_string(RunFront::kVersion) + ")";
    }
    if (front.size != sizeof(RunMemory))
        return "its header says " + std::to_string(front.size) + " bytes, not " +
               std::to_string(sizeof(RunMemory));
    return "";
}

// The memory a starting program handed down, if one was. One that cannot be used, or holds
// what no program of the package writes, is refused: nothing starts on it.
RunMemory* attach_inherited() {
    SharedBlock block = map_inherited_block(kMemoryNames, sizeof(RunMemory));
    if (!block.fault.empty()) {
        refuse("cannot use the screen handed down by the program that started it", block.fault,
               kDamagedMemoryExitCode, unusable_advice());
    }
    if (block.memory == nullptr)
        return nullptr;
    auto* memory = static_cast<RunMemory*>(block.memory);
    if (std::string fault = header_fault(*memory); !fault.empty()) {
        unmap_block(block, sizeof(RunMemory));
        refuse("cannot use the screen handed down by the program that started it", fault,
               kDamagedMemoryExitCode, unusable_advice());
    }
    if (std::string fault = run_memory_fault(*memory); !fault.empty())
        refuse("the screen handed down by the program that started it is damaged", fault,
               kDamagedMemoryExitCode);
    return memory;
}

struct Attached {
    RunMemory* memory;
    bool inherited;
};

Attached attach() {
    if (RunMemory* inherited = attach_inherited())
        return {inherited, true};
    SharedBlock block = create_inherited_block(kMemoryNames, sizeof(RunMemory));
    if (block.memory == nullptr) {
        // The programs of a run share one screen and one queue of keys: without it, a
        // started program would take keys the shell never sees again.
        refuse("cannot have the memory its screen is shared in", block.fault, kNoMemoryExitCode);
    }
    // Default-initialised: the frames keep the zeros of fresh shared memory untouched, so the
    // screen's frame is black.
    auto* memory = new (block.memory) RunMemory;
    memory->screen.frame_black = true;
    return {memory, false};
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
