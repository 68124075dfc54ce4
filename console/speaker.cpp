#include "console/speaker.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace console {
namespace {

// The few declarations of the sound server's simple playback interface (libpulse-simple,
// which PipeWire's pulse server answers too). The library is loaded when the first tone is
// asked for, so a program that never sounds does not pay for it, and a machine without it
// is simply silent.
struct PaSampleFormat {
    int format;
    std::uint32_t rate;
    std::uint8_t channels;
};
struct PaBufferAttr {
    std::uint32_t maxlength, tlength, prebuf, minreq, fragsize;
};
constexpr int kPaSampleS16le = 3;
constexpr int kPaStreamPlayback = 1;
constexpr std::uint32_t kPaDefault = static_cast<std::uint32_t>(-1);

struct SoundServer {
    using New = void* (*)(const char*, const char*, int, const char*, const char*,
                          const PaSampleFormat*, const void*, const PaBufferAttr*, int*);
    using Write = int (*)(void*, const void*, std::size_t, int*);
    using Flush = int (*)(void*, int*);
    using Free = void (*)(void*);
    New open = nullptr;
    Write write = nullptr;
    Flush flush = nullptr;
    Free close = nullptr;

    bool load() {
        void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        open = reinterpret_cast<New>(dlsym(library, "pa_simple_new"));
        write = reinterpret_cast<Write>(dlsym(library, "pa_simple_write"));
        flush = reinterpret_cast<Flush>(dlsym(library, "pa_simple_flush"));
        close = reinterpret_cast<Free>(dlsym(library, "pa_simple_free"));
        return open != nullptr && write != nullptr && flush != nullptr && close != nullptr;
    }
};

constexpr int kSampleRate = 22050;
constexpr int kChunkMs = 10;              // what is written at a time
constexpr std::uint32_t kLatencyMs = 30;  // how long a tone may go on after it is stopped
constexpr int kHighestTone = kSampleRate / 2;
constexpr int kBeepHz = 800;
constexpr auto kBeepLength = std::chrono::milliseconds(150);

}  // namespace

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

// Shared by the speaker and its player thread, which may outlive it while the sound server
// is slow to answer.
struct Speaker::Impl {
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable changed;
    int hz = 0;  // the tone asked for; 0: silence
    Clock::time_point until = Clock::time_point::max();
    bool quit = false;
    bool player_started = false;
    bool unavailable = false;  // no library or no server: silence from now on

    void set_tone(int new_hz, Clock::time_point new_until) {
        std::lock_guard lock(mutex);
        if (unavailable)
            return;
        hz = new_hz;
        until = new_until;
        if (hz > 0 && !player_started) {
            player_started = true;
            try {
                std::thread(play, self.lock()).detach();
            } catch (...) {
                unavailable = true;  // no thread to be had: silence, never a failure
            }
        }
        changed.notify_all();
    }

    static void play(std::shared_ptr<Impl> state);

    std::weak_ptr<Impl> self;
};

void Speaker::Impl::play(std::shared_ptr<Impl> state) {
    SoundServer server;
    int error = 0;
    void* stream = nullptr;
    if (server.load()) {
        PaSampleFormat format{kPaSampleS16le, kSampleRate, 1};
        auto bytes_of = [](std::uint32_t ms) { return kSampleRate * 2 * ms / 1000; };
        PaBufferAttr attributes{kPaDefault, bytes_of(kLatencyMs), kPaDefault, bytes_of(kChunkMs),
                                kPaDefault};
        stream = server.open(nullptr, "tutor", kPaStreamPlayback, nullptr, "speaker", &format,
                             nullptr, &attributes, &error);
    }
    if (stream == nullptr) {
        std::lock_guard lock(state->mutex);
        state->unavailable = true;
        return;
    }
    std::vector<std::int16_t> chunk(kSampleRate * kChunkMs / 1000);
    std::uint32_t phase = 0;
    bool sounding = false;
    for (;;) {
        int hz = 0;
        {
            std::unique_lock lock(state->mutex);
            auto tone_on = [&] { return state->hz > 0 && Clock::now() < state->until; };
            if (sounding && !tone_on()) {
                lock.unlock();
                server.flush(stream, &error);  // what is queued stops now
                sounding = false;
                continue;
            }
            if (!sounding)
                state->changed.wait(lock, [&] { return state->quit || tone_on(); });
            if (state->quit)
                break;
            hz = state->hz;
        }
        // The write waits while the server's short queue is full: that paces the loop.
        fill_square_wave(chunk, hz, kSampleRate, phase);
        sounding = true;
        if (server.write(stream, chunk.data(), chunk.size() * sizeof chunk[0], &error) < 0) {
            std::lock_guard lock(state->mutex);
            state->unavailable = true;
            break;
        }
    }
    server.close(stream);
}

Speaker::Speaker() {
    auto state = std::make_shared<Impl>();
    state->self = state;
    impl_ = std::move(state);
}

Speaker::~Speaker() {
    // The player, if any, holds its own share of the state and ends at its next look.
    std::lock_guard lock(impl_->mutex);
    impl_->quit = true;
    impl_->changed.notify_all();
}

void Speaker::sound(int hz) {
    if (hz <= 18) {
        no_sound();
        return;
    }
    impl_->set_tone(std::min(hz, kHighestTone), Impl::Clock::time_point::max());
}

void Speaker::no_sound() {
    impl_->set_tone(0, Impl::Clock::time_point::max());
}

void Speaker::beep() {
    impl_->set_tone(kBeepHz, Impl::Clock::now() + kBeepLength);
}

}  // namespace console
