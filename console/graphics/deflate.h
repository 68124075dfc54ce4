// Deflate (RFC 1951) in a zlib stream (RFC 1950): the compression of the PNG pictures of the
// frame, written here so that no program loads a compression library to start.
//
// Matches are found through hash chains over the last 32 KB; the whole input is one block,
// coded with the fixed Huffman codes or with codes made for it, whichever comes out shorter
// (the fixed ones for a small tile, whose own codes would cost more to send than they save).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace console {

std::string zlib_compress(std::span<const std::uint8_t> data);

}  // namespace console
