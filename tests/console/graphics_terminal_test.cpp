// The graphics screen through real terminals: tmux, which shows no pictures, gets the cell
// rendering, with the lettering and the console text as text; a terminal that answers the
// kitty or sixel query (played here over a pseudo-terminal) gets the picture, sized to its
// cells.
#include "tests/console/graphics_terminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "console/graphics/lettering.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/picture_scaling.h"
#include "console/screen/cp866.h"
#include "tests/console/graphics_screens.h"
#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"
#include "tests/support/png_read.h"
#include "tests/support/screen_rows.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;
using console::pictures::ceil_div;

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

// Its console text: the screen's rows.
std::vector<std::string> layout_text() {
    RunResult run = run_headless("canvas_layout", "");
    return run.snapshots.empty() ? std::vector<std::string>{} : run.last().rows;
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
// its last pixels, then black out to the whole cells it ends in where their size is known
// (`cell_width` and `cell_height`, 0 where not), and nothing beyond. Console text is made
// smaller letter by letter: a pixel whose block's middle lies in a cell of it (a character of
// `text`, the screen's rows, that is not a blank) may take any colour of that cell.
int sixel_differences(const TerminalDouble& glass, const Picture& frame, int width, int height,
                      int cell_width = 0, int cell_height = 0,
                      const std::vector<std::string>& text = {}) {
    auto block = [](int i, int shown, int full) {
        int from = i * full / shown;
        return std::pair(from, std::max(from, (i + 1) * full / shown - 1));
    };
    const int padded_width = cell_width > 0 ? ceil_div(width, cell_width) * cell_width : width;
    const int padded_height =
        cell_height > 0 ? ceil_div(height, cell_height) * cell_height : height;
    int wrong = glass.pixel(width - 1, height - 1) == -1 ? 1 : 0;
    for (int y = 0; y < padded_height + 8; ++y) {
        for (int x = 0; x < padded_width + 8; ++x) {
            if (x < width && y < height)
                continue;
            bool padding = x < padded_width && y < padded_height;
            wrong += glass.pixel(x, y) != (padding ? 0 : -1);
        }
    }
    // The cells of console text, read once.
    std::vector<std::vector<bool>> text_cells(text.size());
    for (std::size_t row = 0; row < text.size(); ++row)
        for (const std::string& character : characters_of(text[row]))
            text_cells[row].push_back(character != " ");
    auto in_text = [&](int fx, int fy) {
        auto row = static_cast<std::size_t>(fy / 16), column = static_cast<std::size_t>(fx / 8);
        return row < text_cells.size() && column < text_cells[row].size() &&
               text_cells[row][column];
    };
    for (int y = 0; y < height; ++y) {
        auto [y0, y1] = block(y, height, Picture::kHeight);
        for (int x = 0; x < width; ++x) {
            auto [x0, x1] = block(x, width, Picture::kWidth);
            if (in_text((x0 + x1) / 2, (y0 + y1) / 2)) {
                int column = (x0 + x1) / 2 / 8, row = (y0 + y1) / 2 / 16;
                x0 = column * 8;
                x1 = x0 + 7;
                y0 = row * 16;
                y1 = y0 + 15;
            }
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
    const std::vector<std::string> text = layout_text();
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
            if (!kitty && c.telling == Telling::NoLonger)
                return sixel_differences(glass, expected, c.width, c.height, 0, 0, text);
            if (!kitty) {
                return sixel_differences(glass, expected, c.width, c.height, c.after.width,
                                         c.after.height, text);
            }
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

// Reads until `blank`, a terminal double fed what the program has painted, passes `shows`.
// Each read feeds the glass only what came since the last, so that a long wait does not decode
// every picture again.
bool read_until_glass(PlayedTerminal& terminal, const TerminalDouble& blank,
                      const std::function<bool(const TerminalDouble&)>& shows) {
    TerminalDouble glass = blank;
    std::size_t start = 0, fed = 0;  // in what the program showed
    return terminal.read_until([&](std::string_view shown) {
        const std::string_view now = painted(terminal);
        if (const auto from = static_cast<std::size_t>(now.data() - shown.data()); from != start) {
            glass = blank;  // the first clear of the screen came since: painting starts there
            start = from;
            fed = 0;
        }
        const std::string_view fresh = now.substr(fed);
        const std::size_t complete = complete_length(fresh);
        glass.feed(fresh.substr(0, complete));
        fed += complete;
        return shows(glass);
    });
}

// Once the start-up queries are answered, types `keys` ahead (each key's change is shown
// before the next) and reads until the glass shows what `shows` expects of the keys' screen.
void type_after_answers(PlayedTerminal& terminal, std::string_view keys,
                        const TerminalDouble& blank,
                        const std::function<bool(const TerminalDouble&)>& shows) {
    ASSERT_TRUE(terminal.read_until([&](std::string_view) { return terminal.answered(); }))
        << "no start-up queries came";
    terminal.send(keys);
    ASSERT_TRUE(read_until_glass(terminal, blank, shows)) << "the screen after " << keys;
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

namespace {

// Strokes of the frame's box [left, right] x [top, bottom] in `colour`, against the glass's
// picture of the frame scaled to `width` x `height`: every pixel of them shows in its colour
// where it lands scaled (within a pixel), and every pixel the picture shows in that colour
// in the box stands for a pixel of a stroke (within the two it was made from).
struct Strokes {
    const char* name;
    int left, top, right, bottom, colour;
};
struct StrokesShown {
    int strokes = 0, missing = 0, stray = 0;
};
StrokesShown strokes_shown(const TerminalDouble& glass, const Picture& frame, Strokes box,
                           int width, int height) {
    auto shown_in = [&](int x, int y, int colour) {
        return x >= 0 && y >= 0 && x < width && y < height && glass.pixel(x, y) == colour;
    };
    StrokesShown result;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            if (frame.at(x, y) != box.colour)
                continue;
            ++result.strokes;
            bool shown = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    shown = shown || shown_in(x * width / Picture::kWidth + dx,
                                              y * height / Picture::kHeight + dy, box.colour);
            result.missing += !shown;
        }
    }
    for (int y = box.top * height / Picture::kHeight; y <= box.bottom * height / Picture::kHeight;
         ++y) {
        for (int x = box.left * width / Picture::kWidth;
             x <= std::min(box.right * width / Picture::kWidth, width - 1); ++x) {
            if (glass.pixel(x, y) != box.colour)
                continue;
            bool stroke = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    stroke = stroke || frame.at(x * Picture::kWidth / width + dx,
                                                y * Picture::kHeight / height + dy) == box.colour;
            result.stray += !stroke;
        }
    }
    return result;
}

void expect_strokes_shown(const TerminalDouble& glass, const Picture& frame,
                          std::initializer_list<Strokes> boxes, int width, int height) {
    for (Strokes box : boxes) {
        SCOPED_TRACE(box.name);
        StrokesShown shown = strokes_shown(glass, frame, box, width, height);
        EXPECT_GT(shown.strokes, 40);
        EXPECT_EQ(shown.missing, 0);
        EXPECT_EQ(shown.stray, 0);
    }
}

// The screen's frame scaled to `width` x `height` as the presenter scales it: its colours row
// by row.
std::vector<std::uint8_t> scaled_picture(const console::Screen& screen, int width, int height) {
    console::pictures::ScaledFrame scaled(screen, width, height);
    return scaled.pixels({0, 0, width, height});
}

// How many pixels of the glass's picture of `width` x `height` differ from `expected`, the
// count stopped at `enough`.
int scaled_differences(const TerminalDouble& glass, const std::vector<std::uint8_t>& expected,
                       int width, int height, int enough = std::numeric_limits<int>::max()) {
    int wrong = 0;
    for (int y = 0; y < height && wrong < enough; ++y)
        for (int x = 0; x < width; ++x)
            wrong += glass.pixel(x, y) != expected[static_cast<std::size_t>(y * width + x)];
    return wrong;
}

// Whether a glass shows the screen's frame scaled to `width` x `height` from its top-left
// corner.
std::function<bool(const TerminalDouble&)> shows_scaled(const console::Screen& screen, int width,
                                                        int height) {
    return [expected = scaled_picture(screen, width, height), width,
            height](const TerminalDouble& glass) {
        return scaled_differences(glass, expected, width, height, 1) == 0;
    };
}

// Once the started program's queries are answered, types `keys` and reads until `glass` (blank
// until then) shows `program`'s screen after them scaled to `width` x `height`; `glass` is then
// fed all the program painted, with no problem noted.
void read_scaled_screen(PlayedTerminal& terminal, const std::string& program, std::string_view keys,
                        TerminalDouble& glass, int width, int height) {
    ASSERT_TRUE(terminal.started());
    const TerminalDouble blank = glass;
    ASSERT_NO_FATAL_FAILURE(type_after_answers(
        terminal, keys, blank,
        shows_scaled(*graphics_test::screen_after(program, keys), width, height)));
    glass.feed(painted(terminal));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
}

// dechex's screen at its fraction digit on a glass that shows the frame scaled to `width` x
// `height`: its last pixel, black below it to pixel row `painted_end` (the end of the cells the
// pictures cover), nothing painted there, and the digits F F and 8 with every stroke.
void expect_fraction_shown(const TerminalDouble& glass, const Picture& frame, int width, int height,
                           int painted_end) {
    EXPECT_EQ(glass.pixel(width - 1, height - 1), frame.at(639, 479));
    EXPECT_EQ(glass.pixel(100, painted_end - 1), 0);
    EXPECT_EQ(glass.pixel(100, painted_end), -1);
    expect_strokes_shown(
        glass, frame, {Strokes{"F F", 600, 190, 639, 225, 14}, Strokes{"8", 25, 270, 45, 305, 10}},
        width, height);
}

}  // namespace

TEST(GraphicsTerminal, SixelInXtermsSmallCellsGetsTheFrameScaledWithEveryStrokeInItsPlace) {
    // xterm's default font has cells of 6 x 13 pixels: 80 x 30 of them hold the frame at three
    // quarters of its size, 480 x 360 pixels, a row kept free below.
    Picture frame = dechex_picture(kToTheFraction);
    PlayedTerminal terminal(program_path("dechex"),
                            played_as("\x1b[6;13;6t\x1b[?62;4;22c", 80, 30, 6, 13));
    TerminalDouble glass(80, 30, 6, 13);
    ASSERT_NO_FATAL_FAILURE(
        read_scaled_screen(terminal, "dechex", kToTheFraction, glass, 480, 360));
    // Black out to the end of the 28th row of cells, nothing painted below.
    expect_fraction_shown(glass, frame, 480, 360, 364);
    terminal.send("xxn");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(GraphicsTerminal, TutorWebsPageGetsInlineImagesInThePcsOwnColours) {
    // tutor-web's page names itself to the version query, and says it takes sixel too; its
    // cells are 8 x 17 pixels, as the pty's size tells. The frame comes one pixel a pixel as PNG
    // pictures of the PC's own colours (sixel's percentages make #AAAAAA #ABABAB), each change
    // a picture of whole cells laid over it.
    constexpr std::string_view kKeys = "n255.5\rxxxx";  // up to "Convertion is over"
    const Picture frame = dechex_picture(kKeys);
    PlayedTerminal terminal(
        program_path("dechex"),
        played_as("\x1bP>|tutor-web(1.0.0)\x1b\\\x1b[?62;4;9;22c", 80, 30, 8, 17));
    TerminalDouble glass(80, 30, 8, 17);
    ASSERT_NO_FATAL_FAILURE(read_scaled_screen(terminal, "dechex", kKeys, glass, 640, 480));
    EXPECT_EQ(glass.sixel_pictures, 0);
    EXPECT_GT(glass.inline_images, 1);
    // Black to the end of the 29th row of cells, the last row left free.
    expect_fraction_shown(glass, frame, 640, 480, 493);
    // The console band's light grey letters in place.
    int band_letters = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 640; ++x) {
            band_letters += frame.at(x, y) == 7;
            EXPECT_EQ(glass.pixel(x, y), frame.at(x, y)) << x << ", " << y;
        }
    }
    EXPECT_GT(band_letters, 500);
    terminal.send("xn");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(GraphicsTerminal, KittysFirstWindowGetsTheFrameScaledHereWithEveryStrokeInItsPlace) {
    // kitty opens at 71 x 20 cells of 9 x 20 pixels, 640 x 400: the frame comes at 540 x 400
    // pixels on 60 x 20 cells, scaled here and sent at that size, for kitty's own scaling
    // drops strokes one pixel wide when it makes a picture smaller.
    constexpr std::string_view kKeys = "n5.5\rxxxx";  // decbin up to its fraction digit
    RunResult run = run_headless("decbin", kKeys);
    ASSERT_FALSE(run.snapshots.empty());
    ASSERT_TRUE(run.last().graphics());
    const Picture frame = read_png(run.last().png_path);
    PlayedTerminal terminal(
        program_path("decbin"),
        played_as("\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[?62;22c", 71, 20, 9, 20));
    TerminalDouble glass(71, 20, 9, 20);
    ASSERT_NO_FATAL_FAILURE(read_scaled_screen(terminal, "decbin", kKeys, glass, 540, 400));
    ASSERT_FALSE(glass.kitty_images().empty());
    const auto& whole = glass.kitty_images().front();
    EXPECT_EQ(whole.image.width, 540);
    EXPECT_EQ(whole.image.height, 400);
    EXPECT_EQ(whole.scaled_columns, 0);  // one picture pixel on one screen pixel
    EXPECT_EQ(whole.scaled_rows, 0);
    EXPECT_EQ(whole.column, 0);
    EXPECT_EQ(whole.row, 0);
    // The changes came as parts laid over it, and make the picture scaled whole.
    EXPECT_GT(glass.kitty_images().size(), 1u);
    EXPECT_EQ(scaled_differences(
                  glass, scaled_picture(*graphics_test::screen_after("decbin", kKeys), 540, 400),
                  540, 400),
              0);

    // The digits 1 0 1 and 1, and "BIN" of the heading above them, whose I kitty's scaling
    // lost.
    const console::Lettering triplex{console::FontKind::Triplex, 4};
    const std::string_view heading = "The whole part of BIN number is";
    const std::vector<long long> edges = console::character_edges(triplex, heading);
    const std::size_t bin = heading.find("BIN");
    const int bin_left = 5 + static_cast<int>(edges[bin]);
    const int bin_right = 5 + static_cast<int>(edges[bin + 3]) - 1;
    expect_strokes_shown(
        glass, frame,
        {Strokes{"1 0 1", 580, 190, 639, 225, 14}, Strokes{"1", 25, 270, 45, 305, 10},
         Strokes{"BIN", bin_left, 156, bin_right, 189, 14}},
        540, 400);
    terminal.send("xxn");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(GraphicsTerminal, SixelInMltermsWindowCoversWholeCellsItsPaddingBlack) {
    // mlterm opens at 80 x 24 cells of 10 x 22 pixels: the picture, 672 x 504 pixels, ends
    // inside its last cells, and mlterm fills what a picture leaves of its cells with its
    // default background, white by default. The picture and every change reaching its edges
    // come padded in black to 680 x 506.
    for (std::string_view keys : {kToTheFraction, std::string_view("n255.5\rxxxxx")}) {
        SCOPED_TRACE(keys);
        const Picture frame = dechex_picture(keys);
        PlayedTerminal terminal(program_path("dechex"),
                                played_as("\x1b[6;22;10t\x1b[?62;4;22c", 80, 24, 10, 22));
        ASSERT_TRUE(terminal.started());
        TerminalDouble glass(80, 24, 10, 22);
        glass.fills_cells_past_sixels = true;
        ASSERT_NO_FATAL_FAILURE(type_after_answers(
            terminal, keys, glass,
            shows_scaled(*graphics_test::screen_after("dechex", keys), 672, 504)));
        glass.feed(painted(terminal));
        EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
        EXPECT_GT(glass.sixel_pictures, 1);
        EXPECT_EQ(scaled_differences(
                      glass, scaled_picture(*graphics_test::screen_after("dechex", keys), 672, 504),
                      672, 504),
                  0);
        EXPECT_EQ(sixel_differences(glass, frame, 672, 504, 10, 22), 0);
        int filled = 0;
        for (int y = 0; y < 24 * 22; ++y)
            for (int x = 0; x < 80 * 10; ++x)
                filled += glass.pixel(x, y) == TerminalDouble::kFilledByTerminal;
        EXPECT_EQ(filled, 0);
        terminal.send(keys == kToTheFraction ? "xxn" : "n");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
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
    const std::vector<std::string> pass = {
        "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000",
        "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000",
        "The whole part of Hex. number is",
        std::string(77, ' ') + "FF",
        "The fractional part of Hex. number is",
        "    8",
        "Convertion is over"};
    auto rows_are = [](const std::vector<std::string>& rows) {
        return [rows](const TerminalDouble& glass) { return shown_rows(glass) == rows; };
    };
    // Typed ahead: each key's change is shown before the next.
    ASSERT_NO_FATAL_FAILURE(
        type_after_answers(terminal, "n255.5\rxxxx", TerminalDouble(80, 24), rows_are(pass)));
    TerminalDouble glass(80, 24);
    glass.feed(painted(terminal));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(shown_rows(glass), pass);

    // The band cleared to green and the question below it, on a row of the 24.
    terminal.send("x");
    ASSERT_TRUE(
        read_until_glass(terminal, TerminalDouble(80, 24), rows_are({"Convert another ?"})));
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
