// Memory shared with the programs this one starts, its name handed down in an environment
// variable: an anonymous shared-memory file whose descriptor is inherited, or where none can
// be had (no memfd_create, or a file-size limit below the block's size), a System V segment
// that is removed once the last program of the run has left it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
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

// A block that another process of this user made with create_inherited_block, mapped here
// through a descriptor opened read-only: nothing done here can write to it, and it stays
// mapped, the last state it was left in, after the process has ended. Blocks are sealed
// against shrinking when they are made, so a reading of its bytes never faults.
class ReadOnlyBlock {
  public:
    // The block process `pid` holds, found among its descriptors by the name blocks are made
    // with (a run that shares a System V segment, having had no memory file, holds none);
    // nothing when it holds none, or it cannot be opened (the process has gone, or is
    // another user's), or it could shrink, `fault` saying why.
    static std::optional<ReadOnlyBlock> of_process(pid_t pid, std::string& fault);

    ReadOnlyBlock(ReadOnlyBlock&& other) noexcept;
    ReadOnlyBlock& operator=(ReadOnlyBlock&& other) noexcept;
    ReadOnlyBlock(const ReadOnlyBlock&) = delete;
    ReadOnlyBlock& operator=(const ReadOnlyBlock&) = delete;
    ~ReadOnlyBlock();

    std::span<const std::byte> bytes() const { return {at_, size_}; }

  private:
    ReadOnlyBlock(const std::byte* at, std::size_t size) : at_(at), size_(size) {}
    const std::byte* at_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace console
