// The graphics screen through real terminals: tmux, which shows no pictures, gets the cell
// rendering, with the lettering and the console text as text; a terminal that answers the
// kitty or sixel query (played here over a pseudo-terminal) gets the picture, sized to its
// cells.
#include "tests/console/graphics_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/headless_run.h"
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

// A terminal played over a pseudo-terminal: it answers the start-up queries as a terminal
// with the given pixel protocol and cell size would, and keeps every byte the program writes.
class PlayedTerminal {
  public:
    PlayedTerminal(const std::string& program, std::string_view answers, int columns, int rows,
                   int cell_width, int cell_height, const char* term = "xterm-256color")
        : answers_(answers) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_xpixel = static_cast<unsigned short>(columns * cell_width);
        size.ws_ypixel = static_cast<unsigned short>(rows * cell_height);
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            setenv("TERM", term, 1);
            unsetenv("TUTOR_DISPLAY");
            unsetenv("TUTOR_SCREEN_FD");
            unsetenv("TUTOR_SNAPSHOT");
            unsetenv("TUTOR_GRAPHICS");
            unsetenv("TMUX");
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PlayedTerminal() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }
    bool started() const { return child_ > 0; }

    // Reads until the program has written nothing for `quiet_ms`; answers the queries once
    // the last of them (the device attributes) has come.
    void read_until_quiet(int quiet_ms = 300, int limit_ms = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{master_, POLLIN, 0};
            if (poll(&waiting, 1, quiet_ms) <= 0)
                return;
            char bytes[65536];
            ssize_t got = ::read(master_, bytes, sizeof bytes);
            if (got <= 0)
                return;
            output_.append(bytes, static_cast<std::size_t>(got));
            if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
                answered_ = true;
                probe_end_ = output_.find("\x1b[c") + 3;
                send(answers_);
            }
        }
    }
    void send(std::string_view bytes) const {
        if (::write(master_, bytes.data(), bytes.size()) < 0)
            ADD_FAILURE() << "write failed";
    }
    // Up to 20 s: a loaded machine is slow. The program's side of the terminal may close a
    // little before the program has ended: the wait goes on to its end, on the clock.
    int wait_for_exit() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return -1;
            read_until_quiet(20, 20);
            usleep(1000);
        }
    }
    bool answered() const { return answered_; }
    // What the program wrote after the queries.
    std::string_view shown() const {
        return std::string_view(output_).substr(std::min(probe_end_, output_.size()));
    }

  private:
    std::string answers_;
    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
    bool answered_ = false;
    std::size_t probe_end_ = 0;
};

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
        PlayedTerminal terminal(program_path("canvas_layout"), c.answers, c.columns, c.rows,
                                c.cell_width, c.cell_height);
        ASSERT_TRUE(terminal.started());
        terminal.read_until_quiet();
        ASSERT_TRUE(terminal.answered()) << "no start-up queries came";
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

TEST(GraphicsTerminal, ADumbTerminalGetsNoGraphicsAndTheToolSaysSo) {
    PlayedTerminal terminal(program_path("canvas_layout"), "", 80, 25, 8, 16, "dumb");
    ASSERT_TRUE(terminal.started());
    terminal.read_until_quiet();
    std::string_view shown = terminal.shown();
    EXPECT_NE(shown.find("Graphics error: Graphics hardware not detected"), std::string_view::npos)
        << shown;
    EXPECT_EQ(shown.find("\x1b_G"), std::string_view::npos);
    EXPECT_EQ(shown.find("\x1bP"), std::string_view::npos);
    terminal.send("x");
    EXPECT_EQ(terminal.wait_for_exit(), 1);
}

namespace {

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
    PlayedTerminal terminal(program_path("dechex"), "\x1b[6;13;6t\x1b[?62;4;22c", 80, 30, 6, 13);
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
    PlayedTerminal terminal(program_path("dechex"), "\x1b[?62;22c", 80, 24, 8, 16);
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
