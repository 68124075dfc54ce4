// Starts console_probe the way the shell starts a tool: a session on the alternate screen,
// one screen for both programs, and the starter going on from what the probe left.
#include "console/console.h"

using namespace console;

int main() {
    PresentAsSession();
    TextMode(3);
    TextColor(14);
    WriteLn("Запуск из сеанса"_cp866);
    RunProgram(ExecutableDirectory() + "/console_probe");
    GotoXY(1, 22);
    TextColor(10);
    Write("Снова дома"_cp866);
    ReadKey();
    return 0;
}
