#include "console/graphics/checksums.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace console {

std::uint32_t adler32(std::span<const std::uint8_t> data) {
    constexpr std::uint32_t kModulus = 65521;
    constexpr std::size_t kBeforeOverflow = 5552;  // bytes summed before b can overflow
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t end = std::min(data.size(), i + kBeforeOverflow);
        for (; i + 8 <= end; i += 8) {  // eight at a time: the loop's own work, once
            a += data[i];
            b += a;
            a += data[i + 1];
            b += a;
            a += data[i + 2];
            b += a;
            a += data[i + 3];
            b += a;
            a += data[i + 4];
            b += a;
            a += data[i + 5];
            b += a;
            a += data[i + 6];
            b += a;
            a += data[i + 7];
            b += a;
        }
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return b << 16 | a;
}

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    static constexpr auto kTable = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    crc = ~crc;
    for (std::uint8_t byte : data)
        crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace console
