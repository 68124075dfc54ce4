// The checksums of the picture encoding: Adler-32 ends a zlib stream, CRC-32 ends every PNG
// chunk.
#pragma once

#include <cstdint>
#include <span>

namespace console {

// Adler-32 (RFC 1950) and CRC-32 (ISO 3309, as PNG uses it).
std::uint32_t adler32(std::span<const std::uint8_t> data);
std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

}  // namespace console
