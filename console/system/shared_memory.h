// Memory shared with the programs this one starts: an anonymous shared-memory file whose
// descriptor is inherited, its number handed down in an environment variable.
#pragma once

#include <cstddef>

namespace console {

// The block whose descriptor the variable names, mapped, if there is one of exactly `size`
// bytes; null otherwise.
void* map_inherited_block(const char* variable, std::size_t size);

// A new block of `size` zero bytes, its descriptor named in the variable for the programs
// started from now on; null when shared memory cannot be had.
void* create_inherited_block(const char* variable, std::size_t size);

// Gives back a mapping of map_inherited_block that turned out unusable.
void unmap_block(void* block, std::size_t size);

}  // namespace console
