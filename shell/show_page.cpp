// A page of text, written over the page before it, read at the learner's pace.
#include "console/console.h"
#include "shell/shell.h"

namespace shell {

void ShowPage(Page page) {
    console::GotoXY(1, 1);
    console::HIDECURSOR();
    for (const PageLine& line : page) {
        console::TextColor(line.colour);
        console::Write(line.text);
        console::WriteLn();
    }
    // One key, whatever it is. A key without a character leaves its scan code for the next
    // reader: the next page, which it turns at once, or the menu, which ignores it.
    console::ReadKey();
}

}  // namespace shell
