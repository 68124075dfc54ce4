#include "console/graphics/checksums.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace console {

namespace {

// Eight bytes d0 … d7 summed as Adler-32 steps them in: their sum, and 8·d0 + 7·d1 + … + 1·d7,
// what they add to the second sum beyond eight times the first. The bytes of a word are in
// memory order from its lowest; each sum is made in 16-bit lanes (the even bytes' and the odd
// bytes'), multiplied so that the top lane gathers the products, none of which carries.
struct EightSums {
    std::uint32_t plain, weighted;
};
EightSums eight_sums(const std::uint8_t* bytes) {
    constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t even = word & kLanes;        // d0, d2, d4, d6
    const std::uint64_t odd = (word >> 8) & kLanes;  // d1, d3, d5, d7
    const auto top = [](std::uint64_t lanes, std::uint64_t weights) {
        return static_cast<std::uint32_t>((lanes * weights) >> 48);
    };
    return {top(even + odd, 0x0001000100010001ull),
            top(even, 0x0008000600040002ull) + top(odd, 0x0007000500030001ull)};
}

}  // namespace

std::uint32_t adler32(std::span<const std::uint8_t> data) {
    constexpr std::uint32_t kModulus = 65521;
    constexpr std::size_t kBeforeOverflow = 5552;  // bytes summed before b can overflow
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t end = std::min(data.size(), i + kBeforeOverflow);
        for (; i + 8 <= end; i += 8) {
            const EightSums sums = eight_sums(data.data() + i);
            b += 8 * a + sums.weighted;
            a += sums.plain;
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
