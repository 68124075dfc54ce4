// Memory shared with the programs this one starts: an anonymous shared-memory file whose
// descriptor is inherited, its number handed down in an environment variable.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace console {

// The block whose descriptor the variable names, mapped, if there is one of exactly `size`
// bytes; null otherwise.
void* map_inherited_block(const char* variable, std::size_t size);

// A new block of `size` zero bytes, its descriptor named in the variable for the programs
// started from now on; null when shared memory cannot be had.
void* create_inherited_block(const char* variable, std::size_t size);

// Gives back a mapping of map_inherited_block that turned out unusable.
void unmap_block(void* block, std::size_t size);

// A block that another process of this user made with create_inherited_block, mapped here
// through a descriptor opened read-only: nothing done here can write to it, and it stays
// mapped, the last state it was left in, after the process has ended. Blocks are sealed
// against shrinking when they are made, so a reading of its bytes never faults.
class ReadOnlyBlock {
  public:
    // The block process `pid` holds, found among its descriptors by the name blocks are made
    // with; nothing when it holds none, or it cannot be opened (the process has gone, or is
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
