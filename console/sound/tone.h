// The tones of the speaker, as the program sends them to its player and as the player makes
// them.
#pragma once

#include <cstdint>
#include <span>

namespace console {

// What the program tells the player: a tone of `hz` (0: silence) for `milliseconds` (0: until
// told otherwise). Small enough to go through a pipe in one piece.
struct ToneCommand {
    std::int32_t hz = 0;
    std::int32_t milliseconds = 0;
};

// Square-wave samples of a tone, going on from `phase` (a period is 2^32) and updating it.
void fill_square_wave(std::span<std::int16_t> samples, int hz, int sample_rate,
                      std::uint32_t& phase);

}  // namespace console
