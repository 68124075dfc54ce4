// The C-style face of the console, over the same screen and keys as console.h.
//
// Text written with printf is unbuffered and in the console's own colours (the normal
// attribute), whatever textcolor and textbackground say; those two set the colours that
// clrscr clears with and that getche echoes in. Texts are code page 866 bytes (the _cp866
// literal).
#pragma once

#include <span>

#include "console/screen/cp866.h"

namespace console::conio {

// printf's formats (%lf writes a double with six decimals); the text is code page 866.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads a line into the buffer, cut to fit with its terminating zero; returns the buffer.
char* gets(std::span<char> buffer);
int getch();   // one key, no echo; a key without a character gives 0, then its scan code
int getche();  // as getch, echoed in the textcolor/textbackground colours
void clrscr();
void textcolor(int colour);
void textbackground(int colour);

}  // namespace console::conio
