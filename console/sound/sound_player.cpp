// tutor-sound: plays the speaker's tones for a program of the package, through the sound
// server (libpulse-simple, which PipeWire's pulse server answers too). It reads ToneCommands
// on its standard input and ends when that input ends, that is, with the program. Without the
// library or a server it ends at once, and the program's speaker goes silent.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include "console/sound/tone.h"

namespace {

using Clock = std::chrono::steady_clock;

// The few declarations of the sound server's simple playback interface. The library is
// loaded at run time, so a machine without it is simply silent.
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
    New open = nullptr;
    Write write = nullptr;
    Flush flush = nullptr;

    bool load() {
        void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return false;
        open = reinterpret_cast<New>(dlsym(library, "pa_simple_new"));
        write = reinterpret_cast<Write>(dlsym(library, "pa_simple_write"));
        flush = reinterpret_cast<Flush>(dlsym(library, "pa_simple_flush"));
        return open != nullptr && write != nullptr && flush != nullptr;
    }
};

constexpr int kSampleRate = 22050;
constexpr int kChunkMs = 10;              // what is written at a time
constexpr std::uint32_t kLatencyMs = 30;  // how long a tone may go on after it is stopped

// The next command, waiting at most `timeout_ms` (forever when negative); false when the
// input has ended.
bool next_command(console::ToneCommand& command, int timeout_ms, bool& got) {
    got = false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, timeout_ms);
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    ssize_t n = read(STDIN_FILENO, &command, sizeof command);
    if (n == static_cast<ssize_t>(sizeof command)) {
        got = true;
        return true;
    }
    return n < 0 && errno == EINTR;
}

}  // namespace

int main() {
    close_range(3, ~0U, 0);  // nothing of the program's but the pipe
    SoundServer server;
    if (!server.load())
        return 0;
    PaSampleFormat format{kPaSampleS16le, kSampleRate, 1};
    auto bytes_of = [](std::uint32_t ms) { return kSampleRate * 2 * ms / 1000; };
    PaBufferAttr attributes{kPaDefault, bytes_of(kLatencyMs), kPaDefault, bytes_of(kChunkMs),
                            kPaDefault};
    int error = 0;
    void* stream = server.open(nullptr, "tutor", kPaStreamPlayback, nullptr, "speaker", &format,
                               nullptr, &attributes, &error);
    if (stream == nullptr)
        return 0;

    std::vector<std::int16_t> chunk(kSampleRate * kChunkMs / 1000);
    std::uint32_t phase = 0;
    int hz = 0;
    Clock::time_point until = Clock::time_point::max();
    for (;;) {
        if (hz > 0 && Clock::now() >= until) {  // a timed tone has run out
            hz = 0;
            server.flush(stream, &error);
        }
        const bool sounding = hz > 0;
        console::ToneCommand command;
        bool got = false;
        // Silent, the player sleeps until told; sounding, it looks only between chunks.
        if (!next_command(command, sounding ? 0 : -1, got))
            return 0;
        if (got) {
            hz = std::clamp(command.hz, 0, kSampleRate / 2);
            until = command.milliseconds > 0
                        ? Clock::now() + std::chrono::milliseconds(command.milliseconds)
                        : Clock::time_point::max();
            if (sounding && hz == 0)
                server.flush(stream, &error);  // what is queued stops now
            continue;
        }
        if (!sounding)
            continue;
        // The write waits while the server's short queue is full: that paces the loop.
        console::fill_square_wave(chunk, hz, kSampleRate, phase);
        if (server.write(stream, chunk.data(), chunk.size() * sizeof chunk[0], &error) < 0)
            return 0;
    }
}
