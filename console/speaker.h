// The speaker: a tone through the sound server when one can be reached, silence otherwise.
// Nothing here ever blocks the program or fails it.
#pragma once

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
    Impl* impl_ = nullptr;
};

}  // namespace console
