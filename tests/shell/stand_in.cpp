// A program the shell's tests install in place of a companion or a tool. It covers the
// screen with its own name in light cyan on magenta, waits for a key and ends with exit
// code 3, which the shell is to pay no attention to. Installed as "opening" it only waits for
// a key and leaves the screen as the shell left it, so a test sees what the shell wrote
// before starting it.
#include <string>

#include "console/console.h"

int main(int, char** argv) {
    std::string name = argv[0];
    name = name.substr(name.find_last_of('/') + 1);
    if (name != "opening") {
        console::TextBackground(5);
        console::TextColor(11);
        console::ClrScr();
        std::string row;
        while (row.size() < 79)
            row += name + " ";
        row.resize(79);  // column 80 stays clear, so the last row does not scroll
        for (int y = 1; y <= 25; ++y) {
            console::GotoXY(1, y);
            console::Write(row);
        }
    }
    console::ReadKey();
    return 3;
}
