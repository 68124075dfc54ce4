// The speaker never holds the program up, with or without a sound server to play on, and
// leaves no player process behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "console/sound/speaker.h"
#include "console/sound/tone.h"
#include "tests/support/deadline.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

using namespace console;

namespace {

template <typename Action>
std::chrono::milliseconds time_of(Action action) {
    auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

}  // namespace

TEST(Speaker, TheSquareWaveHasTheAskedPitch) {
    struct Case {
        int hz;
        int sample_rate;
    };
    for (Case c : {Case{100, 22050}, Case{440, 22050}, Case{1000, 8000}, Case{5000, 22050}}) {
        std::array<std::int16_t, 22050> samples{};
        std::uint32_t phase = 0;
        std::span<std::int16_t> one_second(samples.data(), static_cast<std::size_t>(c.sample_rate));
        // In two halves, so the phase is seen to carry on across calls.
        fill_square_wave(one_second.first(one_second.size() / 2), c.hz, c.sample_rate, phase);
        fill_square_wave(one_second.subspan(one_second.size() / 2), c.hz, c.sample_rate, phase);
        int rises = 0;
        for (std::size_t i = 1; i < one_second.size(); ++i) {
            rises += one_second[i - 1] < 0 && one_second[i] > 0;
        }
        EXPECT_NEAR(rises, c.hz, 1) << c.hz << " Hz at " << c.sample_rate;
    }
}

TEST(Speaker, TonesNeverHoldTheProgramUp) {
    // A sound server that cannot be reached, and one the machine may have: either way every
    // call returns at once.
    for (const char* server : {"unix:/nonexistent/tutor-test-socket", ""}) {
        SCOPED_TRACE(server);
        if (*server != '\0') {
            setenv("PULSE_SERVER", server, 1);
        } else {
            unsetenv("PULSE_SERVER");
        }
        auto total = time_of([] {
            Speaker speaker;
            for (int i = 0; i < 20; ++i) {
                speaker.sound(100 + i * 50);
                speaker.no_sound();
                speaker.beep();
            }
            speaker.sound(18);  // too low to sound
            speaker.sound(1'000'000);
            speaker.no_sound();
        });  // and the speaker goes while its player may still be connecting
        // Held up, a program would wait out a sound server's timeouts, seconds each; a loaded
        // machine may take a good part of a second for the sixty calls and one spawn.
        EXPECT_LT(total.count(), 1000);
    }
    unsetenv("PULSE_SERVER");
}

TEST(Speaker, TheProgramNeverLoadsTheSoundServersLibraries) {
    // The player process does; a program keeps its memory and cannot be brought down by them.
    Speaker speaker;
    speaker.sound(440);
    speaker.no_sound();
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find("libpulse"), std::string::npos) << line;
}

TEST(Speaker, ThePlayerIsReapedWhenItEnds) {
    // A sound server of the test's own, which takes the player's call and then hangs up: the
    // player ends then, with no tone after it to look at it.
    tutor_test::TempDir folder;
    const std::string path = folder.file("server");
    int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);
    setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);

    const std::vector<pid_t> before = tutor_test::children_of(getpid());
    Speaker speaker;
    speaker.beep();
    tutor_test::Deadline deadline(10000);
    pollfd call{server, POLLIN, 0};
    while (poll(&call, 1, deadline.left_ms()) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(call.revents & POLLIN) << "the player never called the server";
    pid_t player = 0;
    for (pid_t child : tutor_test::children_of(getpid())) {
        if (std::find(before.begin(), before.end(), child) == before.end())
            player = child;
    }
    ASSERT_NE(player, 0);
    EXPECT_FALSE(tutor_test::has_ended(player));
    close(accept(server, nullptr, nullptr));
    close(server);
    EXPECT_TRUE(tutor_test::eventually(
        [&] {
            std::vector<pid_t> children = tutor_test::children_of(getpid());
            return std::find(children.begin(), children.end(), player) == children.end();
        },
        10000))
        << "the player is left a zombie";
    unsetenv("PULSE_SERVER");
}
