// Huffman codes for deflate (RFC 1951): the lengths of a code made for the symbols'
// frequencies, and the canonical codes those lengths give.
#pragma once

#include <cstdint>
#include <vector>

namespace console {

// Huffman code lengths for the frequencies, none longer than `max_bits`; 0 for a symbol that
// does not occur. A lone symbol gets a code of 1 bit.
std::vector<std::uint8_t> code_lengths(std::vector<std::uint32_t> frequencies, int max_bits);

// The canonical codes of the lengths (RFC 1951, 3.2.2), bit-reversed, as deflate packs bits
// from the least significant first.
std::vector<std::uint16_t> canonical_codes(const std::vector<std::uint8_t>& lengths);

}  // namespace console
