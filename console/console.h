// The text console of the running program, in the calls the programs are written in.
//
// The console comes up at the first call: it attaches the run's shared screen and the
// device that shows it (a terminal, or no device at all for tests and scripts). Texts are
// code page 866 bytes (see the _cp866 literal in cp866.h). A console read that fails, the
// end of input included, ends the program with "Runtime error 100" and exit code 100; a
// write that fails, with "Runtime error 101" and exit code 101.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen/cp866.h"

namespace console {

void TextMode(int mode);  // 3: 80 x 25 colour text, the only mode there is
void Window(int x1, int y1, int x2, int y2);
void GotoXY(int x, int y);
void ClrScr();
void TextColor(int colour);
void TextBackground(int colour);

void Write(std::string_view cp866_text);
void Write(char c);
void WriteNumber(long long n);  // shortest decimal form
template <std::integral Number>
requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) void Write(Number n) {
    WriteNumber(static_cast<long long>(n));
}
void WriteLn();
void WriteLn(std::string_view cp866_text);

// Reads a line of at most 126 characters; the result holds its first `capacity`.
std::string ReadLn(std::size_t capacity);
// One key without echo; a key without a character gives 0, then its scan code.
unsigned char ReadKey();
// Whether a key is waiting to be read.
bool KeyPressed();

void Sound(int hz);
void NoSound();
void Delay(int ms);

// Hides the text cursor until the next TextMode.
void HIDECURSOR();

// Starts the program at `path` with no arguments on this run's screen and waits for it to
// end. The device is handed to it and taken back, and the screen goes on from what it left.
// Returns false, doing nothing, when the program cannot be started; its exit code is not
// reported.
bool RunProgram(const std::string& path);

// The directory this program's executable is in.
std::string ExecutableDirectory();

// Asks the terminal presenter to keep the run's screens off the learner's own screen (the
// terminal's alternate screen) and to give the terminal back as it found it at the end.
// Called by the shell before anything is shown; a tool run on its own leaves its last
// screen standing instead.
void PresentAsSession();

}  // namespace console
