// Memory shared with the programs this one starts, its name handed down in an environment
// variable: an anonymous shared-memory file whose descriptor is inherited, or where none can
// be had (no memfd_create, or a file-size limit below the block's size), a System V segment
// that is removed once the last program of the run has left it.
#pragma once

#include <cstddef>
#include <string>

namespace console {

// The environment variables that name a block: by its descriptor, or by its segment.
struct BlockNames {
    const char* descriptor;
    const char* segment;
};

// A block of shared memory, or why there is none.
struct SharedBlock {
    void* memory = nullptr;
    bool segment = false;  // a System V segment, not a mapped file
    // Why the block cannot be had or used, in words for the one who runs the program.
    std::string fault;
};

// The block a variable of `names` names, mapped, when it is one of exactly `size` bytes.
// Neither variable set: no memory and no fault. Set, but naming no such block: the fault.
SharedBlock map_inherited_block(BlockNames names, std::size_t size);

// A new block of `size` zero bytes, named in one of the variables for the programs started
// from now on (the other unset); when no shared memory can be had, the fault.
SharedBlock create_inherited_block(BlockNames names, std::size_t size);

// Gives back a block of map_inherited_block that turned out unusable.
void unmap_block(const SharedBlock& block, std::size_t size);

}  // namespace console
