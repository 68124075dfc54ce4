#include "console/sound/speaker.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/sound/tone.h"
#include "console/system/default_signals.h"
#include "console/system/process.h"

namespace console {
namespace {

constexpr int kHighestTone = 11025;  // half the player's sample rate
constexpr int kBeepHz = 800;
constexpr int kBeepMs = 150;
constexpr const char* kPlayerName = "tutor-sound";

// The player of this program, for the handler that reaps it the moment it ends (the only
// state of the speaker a signal handler can reach). One speaker plays at a time.
volatile sig_atomic_t g_player = 0;

void on_child_ended(int) {
    int saved = errno;
    if (pid_t player = g_player; player > 0 && waitpid(player, nullptr, WNOHANG) == player)
        g_player = 0;
    errno = saved;
}

// Reaps the player when it ends, whenever that is: a player that cannot reach a sound server
// ends at once, and one whose program has stopped sounding ends at its next look.
void reap_player_when_it_ends(pid_t player) {
    g_player = player;
    struct sigaction previous {};
    sigaction(SIGCHLD, nullptr, &previous);
    // A program that handles its children itself reaps the player too.
    if (previous.sa_handler == SIG_DFL) {
        struct sigaction reap {};
        reap.sa_handler = on_child_ended;
        sigemptyset(&reap.sa_mask);
        reap.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &reap, nullptr);
    }
    on_child_ended(SIGCHLD);  // it may have ended before it could be named
}

// A player may end between the look above and the write: the write then fails with EPIPE,
// and the SIGPIPE it raises is held off and taken back here, so that a program (or a test)
// that has not set SIGPIPE aside is never ended by its speaker.
void write_to_player(int pipe, const ToneCommand& command) {
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    if (write(pipe, &command, sizeof command) < 0 && errno == EPIPE && !was_pending) {
        const timespec now{};
        while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

Speaker::~Speaker() {
    if (pipe_ >= 0)
        close(pipe_);  // the player ends when its input does, and is reaped then
}

bool Speaker::start_player() {
    std::string path = executable_directory() + "/" + kPlayerName;
    int ends[2];
    if (access(path.c_str(), X_OK) != 0 || pipe2(ends, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = kPlayerName;
    char* arguments[] = {name.data(), nullptr};
    int failed =
        posix_spawn(&player_, path.c_str(), &actions, DefaultSignals().get(), arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (failed != 0) {
        close(ends[1]);
        return false;
    }
    reap_player_when_it_ends(player_);
    // A player that falls behind loses tones; the program never waits for it.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    pipe_ = ends[1];
    return true;
}

void Speaker::send(int hz, int milliseconds) {
    if (silent_)
        return;
    if (pipe_ < 0 && (hz == 0 || !start_player())) {
        silent_ = hz != 0;
        return;
    }
    // A player that has ended (no sound server to be had) stays ended: reaped here, or by
    // the handler already.
    if (g_player != player_ || waitpid(player_, nullptr, WNOHANG) != 0) {
        close(pipe_);
        pipe_ = -1;
        silent_ = true;
        return;
    }
    ToneCommand command{hz, milliseconds};
    write_to_player(pipe_, command);
}

void Speaker::sound(int hz) {
    if (hz <= 18) {
        no_sound();
        return;
    }
    send(std::min(hz, kHighestTone), 0);
}

void Speaker::no_sound() {
    if (pipe_ >= 0)
        send(0, 0);
}

void Speaker::beep() {
    send(kBeepHz, kBeepMs);
}

}  // namespace console
