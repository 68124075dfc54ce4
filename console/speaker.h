// The speaker: a tone through the sound server when one can be reached, silence otherwise.
// Nothing here ever blocks the program or fails it: the tone is played by a thread of its
// own, which alone waits for the sound server.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace console {

class Speaker {
  public:
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void sound(int hz);  // no tone for hz <= 18
    void no_sound();
    void beep();  // code 7: a short tone that does not hold the program up

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Square-wave samples of a tone, going on from `phase` (a period is 2^32) and updating it.
void fill_square_wave(std::span<std::int16_t> samples, int hz, int sample_rate,
                      std::uint32_t& phase);

}  // namespace console
