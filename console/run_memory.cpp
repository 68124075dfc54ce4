#include "console/run_memory.h"

#include <memory>
#include <new>

#include "console/system/shared_memory.h"

namespace console {
namespace {

constexpr const char* kMemoryVariable = "TUTOR_SCREEN_FD";

// The memory a starting program handed down, if it is a run's memory of this build.
RunMemory* attach_inherited() {
    void* block = map_inherited_block(kMemoryVariable, sizeof(RunMemory));
    if (block == nullptr)
        return nullptr;
    auto* memory = static_cast<RunMemory*>(block);
    if (memory->magic != RunMemory::kMagic || memory->version != RunMemory::kVersion ||
        memory->size != sizeof(RunMemory)) {
        unmap_block(block, sizeof(RunMemory));
        return nullptr;
    }
    return memory;
}

RunMemory& attach() {
    if (RunMemory* inherited = attach_inherited())
        return *inherited;
    if (void* block = create_inherited_block(kMemoryVariable, sizeof(RunMemory))) {
        // Default-initialised: the frames keep the zeros of fresh shared memory untouched.
        return *new (block) RunMemory;
    }
    static auto private_memory = std::make_unique<RunMemory>();
    return *private_memory;
}

}  // namespace

RunMemory& run_memory() {
    static RunMemory& memory = attach();
    return memory;
}

}  // namespace console
