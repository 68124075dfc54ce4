// The speaker: a tone through the sound server when one can be reached, silence otherwise.
//
// The tones are played by a small player process of the package (tutor-sound, beside the
// program), started at the first tone and fed through a pipe. So the program itself never
// loads the sound server's libraries, never waits for the server, and cannot be brought down
// by it: a missing player, library or server is simply silence.
#pragma once

#include <sys/types.h>

namespace console {

class Speaker {
  public:
    // A speaker that is not audible stays silent and starts no player.
    explicit Speaker(bool audible = true) : silent_(!audible) {}
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void sound(int hz);  // no tone for hz <= 18
    void no_sound();
    void beep();  // code 7: a short tone that does not hold the program up

  private:
    void send(int hz, int milliseconds);
    bool start_player();

    int pipe_ = -1;  // to the player; -1 until the first tone
    pid_t player_ = -1;
    bool silent_ = false;  // no player could be had: no more tries
};

}  // namespace console
