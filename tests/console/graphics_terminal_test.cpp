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
    int wait_for_exit() {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {  // up to 20 s: a loaded machine is slow
            read_until_quiet(20, 20);
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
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
