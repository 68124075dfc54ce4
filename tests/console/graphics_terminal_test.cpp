// The graphics screen through real terminals: tmux, which shows no pictures, gets the cell
// rendering, with the lettering and the console text as text; a terminal that answers the
// kitty or sixel query (played here over a pseudo-terminal) gets the picture, sized to its
// cells.
#include "tests/console/graphics_terminal.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"
#include "tests/support/png_read.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

namespace {

bool is_braille(const std::string& utf8) {
    // U+2800..U+28FF: E2 A0 80 .. E2 A3 BF.
    return utf8.size() == 3 && static_cast<unsigned char>(utf8[0]) == 0xE2 &&
           (static_cast<unsigned char>(utf8[1]) & 0xFC) == 0xA0;
}

// The picture as the headless run of the same program leaves it after the keys.
Picture layout_picture(std::string_view keys = "") {
    RunResult run = run_headless("canvas_layout", keys);
    if (run.snapshots.empty() || !run.last().graphics())
        return Picture{};
    return read_png(run.last().png_path);
}

// The picture has come whole: the last piece of a kitty picture (no m=1 in its keys), or the
// end of the sixel picture.
bool picture_complete(std::string_view shown) {
    if (std::size_t sixel = shown.find("\x1bP"); sixel != std::string_view::npos)
        return shown.find("\x1b\\", sixel) != std::string_view::npos;
    if (shown.find("a=T") == std::string_view::npos)
        return false;
    std::size_t last = shown.rfind("\x1b_G");
    std::size_t end = shown.find("\x1b\\", last);
    if (end == std::string_view::npos)
        return false;
    std::string_view keys = shown.substr(last, shown.find(';', last) - last);
    return keys.find("m=1") == std::string_view::npos;
}

}  // namespace

TEST(GraphicsTerminal, TmuxShowsTheLetteringAndTheConsoleTextAsText) {
    TmuxOptions options;
    options.columns = 80;
    options.rows = 30;
    TmuxSession tmux(program_path("canvas_layout"), options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Convert another ?")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1),
              "Целая и дробная части числа 255.100000 - 255.000000 и 0.100000");
    EXPECT_EQ(pane.attr(1, 1), 0x07);

    // Each drawn line on the row that holds its middle, from the column of its x, in its
    // colour on black.
    struct Line {
        int row, attr;
        const char* text;
    };
    for (Line line : {Line{11, 0x0E, "The whole part of Hex. number is"},
                      Line{16, 0x0A, "The fractional part of Octal number is"},
                      Line{20, 0x0C, "Sorry, I can`t convert this number..."},
                      Line{23, 0x0C, "Convertion is over"}, Line{26, 0x0C, "Convert another ?"}}) {
        EXPECT_EQ(pane.row_trimmed(line.row), line.text) << pane.text();
        EXPECT_EQ(pane.attr(1, line.row), line.attr) << line.text;
    }
    // The digits of a number, drawn 20 pixels apart, side by side: they read as one number.
    EXPECT_EQ(pane.row_trimmed(13), std::string(77, ' ') + "FF");
    EXPECT_EQ(pane.attr(78, 13), 0x0E);
    EXPECT_EQ(pane.row_trimmed(18), "    1999999999999A");
    for (int column = 5; column < 5 + 14; ++column)
        EXPECT_EQ(pane.attr(column, 18), 0x0A) << column;
    // Nothing else: no dots of the strokes around the characters.
    for (int row = 2; row <= 30; ++row)
        for (int column = 1; column <= 80; ++column)
            EXPECT_FALSE(is_braille(pane.cell(column, row).text)) << column << "," << row << "\n"
                                                                  << pane.text();

    // One more digit: the terminal gets it in its place.
    tmux.send_text("d");
    ASSERT_TRUE(eventually([&] { return tmux.capture().cell(77, 13).text == "7"; }))
        << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(13), std::string(76, ' ') + "7FF");
    EXPECT_EQ(pane.attr(77, 13), 0x0C);  // drawn in the colour in force, light red

    tmux.send_text("x");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(GraphicsTerminal, ATerminalThatAnswersThePictureQueryGetsThePictureAtItsCellSize) {
    Picture expected = layout_picture();
    Picture with_digit = layout_picture("d");
    struct Case {
        const char* name;
        const char* answers;  // to the kitty query, the cell size query, the device attributes
        int cell_width, cell_height, columns, rows;
    };
    for (Case c : {Case{"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c", 8, 16, 80, 30},
                   Case{"sixel", "\x1b[6;20;10t\x1b[?62;4;22c", 10, 20, 64, 25}}) {
        SCOPED_TRACE(c.name);
        PlayedTerminalOptions options;
        options.columns = c.columns;
        options.rows = c.rows;
        options.cell_width = c.cell_width;
        options.cell_height = c.cell_height;
        options.answers = c.answers;
        PlayedTerminal terminal(program_path("canvas_layout"), options);
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.read_until([&](std::string_view shown) {
            return terminal.answered() && picture_complete(shown);
        })) << (terminal.answered() ? "no whole picture came" : "no start-up queries came");
        TerminalDouble glass(c.columns, c.rows, c.cell_width, c.cell_height);
        glass.feed(terminal.shown());
        for (const std::string& problem : glass.problems) {
            EXPECT_TRUE(problem.find("kitty") == std::string::npos &&
                        problem.find("sixel") == std::string::npos)
                << problem;
        }
        if (std::string_view(c.name) == "kitty") {
            ASSERT_EQ(glass.kitty_pictures, 1);
            const auto& picture = glass.kitty_images().at(0);
            EXPECT_EQ(picture.image.width, 640);
            EXPECT_EQ(picture.image.height, 480);
            EXPECT_EQ(picture.scaled_columns, 0);  // one picture pixel on one screen pixel
            EXPECT_EQ(picture.column, 0);
            EXPECT_EQ(picture.row, 0);
        } else {
            EXPECT_EQ(glass.sixel_pictures, 1);
        }
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                wrong += glass.pixel(x, y) != expected.at(x, y);
        EXPECT_EQ(wrong, 0);

        terminal.send("x");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
}

namespace {

// How many pixels of the sixel picture of `width` x `height` on the glass are in a colour
// that none of the frame's pixels they stand for has (each shown pixel stands for a block of
// the frame's, the blocks dividing it between them), and whether it is that size: painted to
// its last pixels and not beyond them.
int sixel_differences(const TerminalDouble& glass, const Picture& frame, int width, int height) {
    auto block = [](int i, int shown, int full) {
        int from = i * full / shown;
        return std::pair(from, std::max(from, (i + 1) * full / shown - 1));
    };
    int wrong = glass.pixel(width - 1, height - 1) == -1 ? 1 : 0;
    for (int y = 0; y < height + 8; ++y)
        wrong += glass.pixel(width, y) != -1;
    for (int x = 0; x < width + 8; ++x)
        wrong += glass.pixel(x, height) != -1;
    for (int y = 0; y < height; ++y) {
        auto [y0, y1] = block(y, height, Picture::kHeight);
        for (int x = 0; x < width; ++x) {
            auto [x0, x1] = block(x, width, Picture::kWidth);
            bool found = false;
            for (int fy = y0; fy <= y1 && !found; ++fy)
                for (int fx = x0; fx <= x1 && !found; ++fx)
                    found = glass.pixel(x, y) == frame.at(fx, fy);
            wrong += !found;
        }
    }
    return wrong;
}

}  // namespace

TEST(GraphicsTerminal, AFontMadeLargerOrSmallerGetsThePictureLaidOutForTheNewCells) {
    const Picture frame = layout_picture();
    const Picture with_digit = layout_picture("d");
    // How the terminal tells its cells' size after the start-up answers.
    enum class Telling { InThePtySize, OnlyWhenAsked, NoLonger };
    struct Cells {
        int columns, rows, width, height;
    };
    struct Case {
        const char* name;
        const char* answers;
        Telling telling;
        Cells before, after;
        int width, height;  // the picture after, in the terminal's pixels
    };
    constexpr const char* kKitty = "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c";
    constexpr const char* kSixelOf8x16 = "\x1b[6;16;8t\x1b[?62;4;22c";
    constexpr const char* kSixelOf12x24 = "\x1b[6;24;12t\x1b[?62;4;22c";
    const Case cases[] = {
        // Kitty scales the frame itself to 80 x 30 cells of 12 x 24 pixels.
        {"kitty, cells from 8 x 16 to 12 x 24", kKitty, Telling::InThePtySize, Cells{80, 30, 8, 16},
         Cells{80, 30, 12, 24}, 960, 720},
        // Sixel keeps a row free below the picture: 29 rows of 16 pixels, in the frame's shape.
        {"sixel, cells from 12 x 24 to 8 x 16", kSixelOf12x24, Telling::InThePtySize,
         Cells{80, 30, 12, 24}, Cells{80, 30, 8, 16}, 616, 462},
        // The window keeps its pixels and takes fewer, larger cells; the pty says no pixels.
        {"sixel that tells its cells only when asked", kSixelOf8x16, Telling::OnlyWhenAsked,
         Cells{120, 45, 8, 16}, Cells{80, 30, 12, 24}, 928, 696},
        // The cells no longer known: the picture as for cells of 8 x 16.
        {"sixel whose window stops saying its pixels", kSixelOf12x24, Telling::NoLonger,
         Cells{80, 30, 12, 24}, Cells{80, 30, 10, 20}, 616, 462},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool kitty = std::string_view(c.answers).starts_with("\x1b_G");
        PlayedTerminalOptions options;
        options.columns = c.before.columns;
        options.rows = c.before.rows;
        options.cell_width = c.before.width;
        options.cell_height = c.before.height;
        options.pixels_in_size = c.telling != Telling::OnlyWhenAsked;
        options.answers_cell_size_again = c.telling == Telling::OnlyWhenAsked;
        options.answers = c.answers;
        PlayedTerminal terminal(program_path("canvas_layout"), options);
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.read_until([&](std::string_view shown) {
            return terminal.answered() && picture_complete(shown);
        })) << (terminal.answered() ? "no whole picture came" : "no start-up queries came");

        const std::size_t mark = terminal.output().size();
        terminal.set_pixels_in_size(c.telling == Telling::InThePtySize);
        terminal.resize(c.after.columns, c.after.rows, c.after.width, c.after.height);
        // The glass as the last full paint since the resize left it, once it has come whole.
        auto repainted = [&]() -> std::optional<TerminalDouble> {
            std::string_view since = std::string_view(terminal.output()).substr(mark);
            std::size_t clear = since.rfind("\x1b[2J");
            if (clear == std::string_view::npos || !picture_complete(since.substr(clear)))
                return std::nullopt;
            TerminalDouble glass(c.after.columns, c.after.rows, c.after.width, c.after.height);
            glass.feed(since.substr(clear));
            return glass;
        };
        // What is wrong with the glass as the picture `expected` laid out for the new cells:
        // pixels out of place, or a size or place not the one it should have.
        auto wrong_pixels = [&](TerminalDouble& glass, const Picture& expected) {
            if (!kitty)
                return sixel_differences(glass, expected, c.width, c.height);
            const auto& images = glass.kitty_images();
            if (images.empty() || images.front().column != 0 || images.front().row != 0 ||
                images.front().scaled_columns * c.after.width != c.width ||
                images.front().scaled_rows * c.after.height != c.height) {
                return -1;
            }
            TerminalDouble::KittyPicture picture = glass.kitty_picture();
            if (picture.width != Picture::kWidth || picture.height != Picture::kHeight)
                return -1;
            int wrong = 0;
            for (int y = 0; y < Picture::kHeight; ++y)
                for (int x = 0; x < Picture::kWidth; ++x)
                    wrong += picture.at(x, y) != expected.at(x, y);
            return wrong;
        };

        // The picture, and then one more digit drawn into it, in place at the new size.
        for (const Picture* expected : {&frame, &with_digit}) {
            SCOPED_TRACE(expected == &frame ? "the picture" : "a digit drawn");
            if (expected == &with_digit)
                terminal.send("d");
            std::optional<TerminalDouble> glass;
            terminal.read_until([&](std::string_view) {
                glass = repainted();
                return glass && wrong_pixels(*glass, *expected) == 0;
            });
            ASSERT_TRUE(glass) << "no picture since the resize";
            EXPECT_EQ(wrong_pixels(*glass, *expected), 0);
            for (const std::string& problem : glass->problems)
                ADD_FAILURE() << problem;
            // The answer to the query asked again reached the program as no key: any key but
            // 'd' would have ended it.
            EXPECT_TRUE(terminal.still_running_after(300));
        }
        terminal.send("x");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
}

namespace {

// A terminal of the given size and cells that answers the start-up queries so.
PlayedTerminalOptions played_as(std::string_view answers, int columns, int rows, int cell_width,
                                int cell_height) {
    PlayedTerminalOptions options;
    options.columns = columns;
    options.rows = rows;
    options.cell_width = cell_width;
    options.cell_height = cell_height;
    options.answers = answers;
    return options;
}

// What the program painted from its first clear of the screen on: a tool started on its own
// first makes room below the shell's last lines, scrolling them up.
std::string_view painted(const PlayedTerminal& terminal) {
    std::string_view shown = terminal.shown();
    std::size_t clear = shown.find("\x1b[2J");
    return clear == std::string_view::npos ? shown : shown.substr(clear);
}

// dechex's demonstration over 255.5 up to its fraction digit, and its screen then, as the
// headless run of the same keys leaves it.
constexpr std::string_view kToTheFraction = "n255.5\rxxx";
Picture dechex_picture(std::string_view keys) {
    RunResult run = run_headless("dechex", keys);
    if (run.snapshots.empty() || !run.last().graphics())
        return Picture{};
    return read_png(run.last().png_path);
}

}  // namespace

TEST(GraphicsTerminal, SixelInXtermsSmallCellsGetsTheFrameScaledWithEveryStrokeInItsPlace) {
    // xterm's default font has cells of 6 x 13 pixels: 80 x 30 of them hold the frame at three
    // quarters of its size, 480 x 360 pixels, a row kept free below.
    Picture frame = dechex_picture(kToTheFraction);
    PlayedTerminal terminal(program_path("dechex"),
                            played_as("\x1b[6;13;6t\x1b[?62;4;22c", 80, 30, 6, 13));
    ASSERT_TRUE(terminal.started());
    terminal.read_until_quiet();
    ASSERT_TRUE(terminal.answered()) << "no start-up queries came";
    terminal.send(kToTheFraction);  // typed ahead: each key's change is shown before the next
    terminal.read_until_quiet(500, 15000);
    TerminalDouble glass(80, 30, 6, 13);
    glass.feed(painted(terminal));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(glass.pixel(479, 359), frame.at(639, 479));
    EXPECT_EQ(glass.pixel(100, 360), -1);  // nothing painted below the picture

    // The digits F F and 8: every pixel of their strokes shows in their colour where it
    // lands scaled (within a pixel), and every pixel the picture shows in a digit's colour
    // stands for a pixel of a stroke (within the two it was made from).
    struct Digit {
        const char* name;
        int left, top, right, bottom, colour;
    };
    for (Digit digit : {Digit{"F F", 600, 190, 639, 225, 14}, Digit{"8", 25, 270, 45, 305, 10}}) {
        SCOPED_TRACE(digit.name);
        int strokes = 0, missing = 0, stray = 0;
        for (int y = digit.top; y <= digit.bottom; ++y) {
            for (int x = digit.left; x <= digit.right; ++x) {
                if (frame.at(x, y) != digit.colour)
                    continue;
                ++strokes;
                bool shown = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        shown =
                            shown || glass.pixel(x * 3 / 4 + dx, y * 3 / 4 + dy) == digit.colour;
                missing += !shown;
            }
        }
        for (int y = digit.top * 3 / 4; y <= digit.bottom * 3 / 4; ++y) {
            for (int x = digit.left * 3 / 4; x <= std::min(digit.right * 3 / 4, 479); ++x) {
                if (glass.pixel(x, y) != digit.colour)
                    continue;
                bool stroke = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        stroke = stroke || frame.at(x * 4 / 3 + dx, y * 4 / 3 + dy) == digit.colour;
                stray += !stroke;
            }
        }
        EXPECT_GT(strokes, 40);
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(stray, 0);
    }
    terminal.send("xxn");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

// The rows a double of 80 x 24 shows, trimmed, those with something on them.
std::vector<std::string> shown_rows(const TerminalDouble& glass) {
    std::vector<std::string> rows;
    for (int row = 0; row < 24; ++row) {
        std::string text;
        for (int column = 0; column < 80; ++column)
            text += glass.cell(column, row).text;
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty())
            rows.push_back(text);
    }
    return rows;
}

TEST(GraphicsTerminal, APlainTerminalOf80x24ShowsADechexPassInCellsWithNoNotice) {
    PlayedTerminal terminal(program_path("dechex"), played_as("\x1b[?62;22c", 80, 24, 8, 16));
    ASSERT_TRUE(terminal.started());
    terminal.read_until_quiet();
    terminal.send("n255.5\rxxxx");  // typed ahead: each key's change is shown before the next
    terminal.read_until_quiet(500, 15000);
    TerminalDouble glass(80, 24);
    glass.feed(painted(terminal));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(shown_rows(glass),
              (std::vector<std::string>{
                  "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000",
                  "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000",
                  "The whole part of Hex. number is", std::string(77, ' ') + "FF",
                  "The fractional part of Hex. number is", "    8", "Convertion is over"}));

    // The band cleared to green and the question below it, on a row of the 24.
    terminal.send("x");
    terminal.read_until_quiet(500, 15000);
    TerminalDouble end(80, 24);
    end.feed(painted(terminal));
    EXPECT_TRUE(end.problems.empty()) << end.problems.front();
    EXPECT_EQ(shown_rows(end), std::vector<std::string>{"Convert another ?"});
    terminal.send("n");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(GraphicsTerminal, TmuxAt80x24ShowsADechexPassWithNoNotice) {
    TmuxOptions options;
    options.columns = 80;
    options.rows = 24;
    TmuxSession tmux(program_path("dechex"), options);
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Будете переводить сами ? (y/n):")) << tmux.capture().text();
    tmux.send_text("n255.5\r");
    ASSERT_TRUE(tmux.wait_for_text("The whole part")) << tmux.capture().text();
    tmux.send_text("xxxx");
    ASSERT_TRUE(tmux.wait_for_text("Convertion is over")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(11), "The whole part of Hex. number is") << pane.text();
    EXPECT_EQ(pane.row_trimmed(13), std::string(77, ' ') + "FF");
    EXPECT_EQ(pane.row_trimmed(16), "The fractional part of Hex. number is");
    EXPECT_EQ(pane.row_trimmed(18), "    8");
    EXPECT_EQ(pane.row_trimmed(23), "Convertion is over");
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text("Convert another ?")) << tmux.capture().text();
    EXPECT_EQ(tmux.capture().row_trimmed(24), "Convert another ?");
    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}
