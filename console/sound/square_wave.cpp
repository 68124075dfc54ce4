#include <cstdint>
#include <span>

#include "console/sound/tone.h"

namespace console {

void fill_square_wave(std::span<std::int16_t> samples, int hz, int sample_rate,
                      std::uint32_t& phase) {
    constexpr std::int16_t kLoudness = 6000;  // about a fifth of full scale
    // Fixed-point phase: a period is 2^32.
    auto step = static_cast<std::uint32_t>((static_cast<std::uint64_t>(hz) << 32) /
                                           static_cast<std::uint64_t>(sample_rate));
    for (std::int16_t& sample : samples) {
        sample = (phase & 0x80000000u) ? static_cast<std::int16_t>(-kLoudness) : kLoudness;
        phase += step;
    }
}

}  // namespace console
