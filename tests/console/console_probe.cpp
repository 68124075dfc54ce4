// A small program that exercises the console the way the package's programs do: colours,
// Cyrillic, a window, line input and keys. The tests drive it with keys and read its screen.
#include "console/conio.h"
#include "console/console.h"

using namespace console;

int main() {
    TextMode(3);
    TextBackground(1);
    TextColor(14);
    WriteLn("Проверка консоли: жёлтый на синем"_cp866);
    TextBackground(0);
    TextColor(10);
    Write("Введите строку:"_cp866);
    std::string line = ReadLn(30);
    TextColor(12 + 16);
    WriteLn("[" + line + "]");
    TextColor(11);
    WriteLn("Нажмите клавишу"_cp866);
    unsigned char key = ReadKey();
    TextColor(7);
    Write("key ");
    Write(static_cast<int>(key));
    if (key == 0) {
        Write(" scan ");
        Write(static_cast<int>(ReadKey()));
    }
    WriteLn();
    Window(41, 10, 60, 12);
    TextBackground(2);
    ClrScr();
    TextColor(15);
    Write("window text that wraps and scrolls inside");
    Window(1, 1, 80, 25);
    GotoXY(1, 20);
    TextBackground(0);
    TextColor(13);
    Write("Нажмите q для выхода"_cp866);
    while (ReadKey() != 'q') {
    }
    return 0;
}
