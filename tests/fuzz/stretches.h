// A fuzzer's input laid into stretches of a memory's bytes, in the order given, as far as the
// input goes: the fields a short input reaches first are those the stretches list first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tutor_fuzz {

struct Stretch {
    std::size_t begin, end;
};

inline void fill_stretches(void* memory, std::span<const Stretch> stretches,
                           const std::uint8_t* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(memory);
    std::size_t taken = 0;
    for (Stretch s : stretches) {
        std::size_t n = std::min(s.end - s.begin, size - taken);
        std::memcpy(bytes + s.begin, data + taken, n);
        taken += n;
    }
}

}  // namespace tutor_fuzz
