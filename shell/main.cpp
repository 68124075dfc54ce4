// tutor: the shell of the number-systems tutor. It starts the graphics screen once, runs the
// opening program, shows the theory pages and then loops in the main menu, from which the
// learner starts `help` and `table`, enters the three sections, reads the theory again, or
// leaves.
#include <cstdint>

#include "console/console.h"
#include "console/graph.h"
#include "shell/shell.h"

int main() {
    using namespace shell;
    namespace graph = console::graph;

    console::PresentAsSession();

    std::int16_t graph_driver = 0;  // detect the display
    std::int16_t graph_mode = 0;
    graph::initgraph(&graph_driver, &graph_mode, "");
    std::int16_t error_code = graph::graphresult();
    if (error_code != 0) {
        // Said once, and nothing else depends on it.
        console::Write("Graphics error:");
        console::Write(graph::grapherrormsg(error_code, kGraphicsErrorTexts));
        console::WriteLn();
    }

    StartProgram(program("opening"));

    std::uint8_t SelectedItem = 1;
    for (;;) {
        ResetScreen();
        for (Page page : TheoryPages)
            ShowPage(page);
        SelectedItem = 1;

        bool theory_again = false;
        while (!theory_again) {
            RunMenu(MainMenuItems, kMainMenuColumn, SelectedItem);
            switch (SelectedItem) {
                case 1:
                    StartProgram(program("help"));
                    break;
                case 2:
                    theory_again = true;
                    break;
                case 3:
                    StartProgram(program("table"));
                    break;
                // A section is left only by its last item, so the menu comes back on "Выход".
                case 4:
                    FromDecimalSection(SelectedItem);
                    break;
                case 5:
                    ToDecimalSection(SelectedItem);
                    break;
                case 6:
                    BinaryOctHexSection(SelectedItem);
                    break;
                default:
                    graph::closegraph();
                    return 0;
            }
        }
    }
}
