// The graphics screen through real terminals: tmux, which shows no pictures, gets the cell
// rendering; a terminal that answers the kitty or sixel query (played here over a
// pseudo-terminal) gets the picture, sized to its cells.
#include "tests/console/graphics_terminal.h"

#include <gtest/gtest.h>

#include "tests/support/headless_run.h"
#include "tests/support/png_read.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

namespace {

// The picture as the headless run of the same program leaves it.
Picture layout_picture() {
    RunResult run = run_headless("canvas_layout", "");
    if (run.snapshots.empty() || !run.last().graphics())
        return Picture{};
    return read_png(run.last().png_path);
}

}  // namespace

TEST(GraphicsTerminal, TmuxShowsTheLayoutInBrailleCellsWithTheConsoleTextAsText) {
    TmuxOptions options;
    options.columns = 80;
    options.rows = 30;
    TmuxSession tmux(program_path("canvas_layout"), options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Целая и дробная")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1),
              "Целая и дробная части числа 255.100000 - 255.000000 и 0.100000");
    EXPECT_EQ(pane.attr(1, 1), 0x07);

    // Below the console text, the picture in braille dots of 4 x 4 pixels each.
    Picture picture = layout_picture();
    ASSERT_GT(picture.count_not(kWholePicture), 0);
    EXPECT_EQ(braille_problems(
                  [&](int column, int row) {
                      const PaneCell& cell = pane.cell(column + 1, row + 1);
                      return ShownCell{cell.text, cell.foreground, cell.background};
                  },
                  picture, 2),
              "")
        << pane.text();

    tmux.send_text("x");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}
