// A program that ends the ways a program can end besides its normal end, for the tests that
// check the terminal is given back each time: a run-time error, or a crash.
#include <cstdlib>

#include "console/console.h"
#include "console/runtime.h"

using namespace console;

int main() {
    TextMode(3);
    TextColor(11);
    WriteLn("e: ошибка, a: сбой, другая клавиша: конец"_cp866);
    unsigned char key = ReadKey();
    if (key == 'e')
        Runtime::get().runtime_error(100);  // as a failed console read ends
    if (key == 'a')
        std::abort();
    return 0;
}
