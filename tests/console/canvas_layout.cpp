// A small program that draws the decimal-to-base screen as the tools lay it out (their
// texts, places, colours and fonts) under two lines of console text, then waits for keys:
// 'd' draws one more digit, any other key leaves graphics and ends. The picture and terminal
// tests run it.
#include <cstdint>

#include "console/conio.h"
#include "console/graph.h"
#include "console/screen/cp866.h"
#include "decimal_to_base/profile.h"

using namespace console;
using namespace console::graph;

int main() {
    std::int16_t driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
    std::int16_t error = graphresult();
    if (error != 0) {
        conio::printf(
            "Graphics error: %s\n",
            grapherrormsg(error, decimal_to_base::kSharedTexts.graphics_error_texts).c_str());
        conio::getch();
        return 1;
    }
    conio::printf("%s\n",
                  "Целая и дробная части числа 255.100000 - 255.000000 и 0.100000"_cp866.data());
    conio::printf("%s\r",
                  "0.100000 * 16 =   1.000000 Целая часть + Остаток= 0.600000"_cp866.data());

    setcolor(14);
    settextstyle(1, 0, 4);
    outtextxy(5, 160, "The whole part of Hex. number is");
    outtextxy(620, 190, "F");  // the integer digits from the right: 640 - 20k
    outtextxy(600, 190, "F");
    setcolor(10);
    outtextxy(5, 230, "The fractional part of Octal number is");
    const char* fraction = "1999999999999A";
    for (int k = 1; fraction[k - 1] != '\0'; ++k) {
        char digit[2] = {fraction[k - 1], '\0'};
        outtextxy(20 * k + 5, 270, digit);  // the fraction digits from the left: 20k + 5
    }
    setcolor(12);
    settextstyle(3, 0, 4);
    outtextxy(5, 300, "Sorry, I can`t convert this number...");
    settextstyle(1, 0, 4);
    outtextxy(5, 350, "Convertion is over");
    outtextxy(5, 400, "Convert another ?");

    // Each 'd' draws one more integer digit to the left; any other key ends.
    int x = 580;
    while (conio::getch() == 'd') {
        outtextxy(x, 190, "7");
        x -= 20;
    }
    closegraph();
    return 0;
}
