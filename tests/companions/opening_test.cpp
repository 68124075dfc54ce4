// opening as the learner sees it: its title on the graphics screen, or on the text screen when
// there is no graphics, for ten seconds or until a key, or until its input has ended.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/headless_run.h"
#include "tests/support/live_screen.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;
using namespace std::chrono_literals;

namespace {

std::string all_rows(const LiveScreen& run) {
    std::string text;
    for (int r = 1; r <= 25; ++r)
        text += run.row(r) + "\n";
    return text;
}

bool screen_is_blank_text(const LiveScreen& run) {
    if (run.screen().mode != console::VideoMode::Text)
        return false;
    for (int r = 1; r <= 25; ++r) {
        if (run.row(r) != padded(""))
            return false;
    }
    return true;
}

// Text placed at a column: the row as it reads with nothing else on it.
std::string at(int column, std::string_view text) {
    return padded(std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text));
}

}  // namespace

TEST(Opening, DrawsItsTitleOnTheGraphicsScreenAndEndsByItselfAfterTenSeconds) {
    LiveScreen run("opening");
    ASSERT_TRUE(run.started());
    // The last thing it writes is the key hint; by then the whole title is there.
    ASSERT_TRUE(run.wait_until(
        [](const LiveScreen& s) {
            return s.screen().mode == console::VideoMode::Graphics &&
                   s.row(24) == at(30, "Нажмите любую клавишу");
        },
        5000))
        << all_rows(run);
    auto shown_at = run.running_for();

    // The Russian lines are console text in the rows the lettering leaves free.
    EXPECT_EQ(run.row(6), at(32, "СИСТЕМЫ СЧИСЛЕНИЯ"));
    EXPECT_EQ(run.attr(32, 6), 0x0B);
    EXPECT_EQ(run.row(7), at(28, "обучающий пакет программ"));
    EXPECT_EQ(run.row(20),
              at(4, "Двоичная, восьмеричная, десятичная и шестнадцатеричная системы счисления:"));
    EXPECT_EQ(run.row(21),
              at(6, "запись чисел, правила перевода и десять программ, которые переводят"));
    EXPECT_EQ(run.row(22), at(24, "целые числа и дроби шаг за шагом."));
    EXPECT_EQ(run.attr(4, 20), 0x0A);
    for (int r : {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23, 25}) {
        EXPECT_EQ(run.row(r), padded("")) << "row " << r << " is for the lettering";
    }

    // The lettering, in the bands between those rows: the name, centred, in yellow ...
    Picture picture = run.picture();
    const PixelBox name_band{0, 0, 639, 79};
    PixelBox name = picture.lit_box(name_band);
    EXPECT_EQ(picture.count(name_band, 14), picture.count_not(name_band));
    EXPECT_GT(picture.count(name_band, 14), 300);
    EXPECT_TRUE(name.top >= 25 && name.bottom <= 70) << name.top << ".." << name.bottom;
    EXPECT_NEAR((name.left + name.right) / 2.0, 320, 10);
    EXPECT_GT(name.width(), 200);
    // ... the one number in the four systems, the system in light cyan, the number in white
    // beside it, a line for each ...
    for (int line = 0; line < 4; ++line) {
        SCOPED_TRACE("line " + std::to_string(line + 1));
        const int top = 140 + 40 * line;
        const PixelBox band{0, top - 5, 639, top + 34};
        const PixelBox system{160, top - 5, 250, top + 34};
        const PixelBox number{270, top - 5, 500, top + 34};
        EXPECT_GT(picture.count(system, 11), 50);
        EXPECT_GT(picture.count(number, 15), 50);
        EXPECT_EQ(picture.count(system, 11) + picture.count(number, 15), picture.count_not(band));
    }
    // ... and the sixteen digits below the console band, whole and centred, in green.
    const PixelBox digits_band{0, 400, 639, 479};
    PixelBox digits = picture.lit_box(digits_band);
    EXPECT_EQ(picture.count(digits_band, 2), picture.count_not(digits_band));
    EXPECT_GT(digits.left, 20);
    EXPECT_LT(digits.right, 620);
    EXPECT_NEAR((digits.left + digits.right) / 2.0, 320, 10);

    EXPECT_EQ(run.wait_for_exit(15000), 0);
    auto shown_for = run.running_for() - shown_at;
    EXPECT_GE(shown_for, 9500ms);
    EXPECT_LE(shown_for, 13000ms);
    EXPECT_TRUE(screen_is_blank_text(run)) << all_rows(run);
}

TEST(Opening, WithoutGraphicsShowsTheTitleOnTheTextScreenUntilAKey) {
    LiveScreen run("opening", {{"TUTOR_GRAPHICS", "off"}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_until(
        [](const LiveScreen& s) { return s.row(23) == at(30, "Нажмите любую клавишу"); }, 5000))
        << all_rows(run);
    EXPECT_EQ(run.screen().mode, console::VideoMode::Text);
    EXPECT_EQ(run.row(3), at(11, "╔══════════════════════════════════════════════════════════╗"));
    EXPECT_EQ(run.row(4), at(11, "║                    СИСТЕМЫ СЧИСЛЕНИЯ                     ║"));
    EXPECT_EQ(run.row(5), at(11, "║                 обучающий пакет программ                 ║"));
    EXPECT_EQ(run.row(6), at(11, "╚══════════════════════════════════════════════════════════╝"));
    EXPECT_EQ(run.attr(11, 3), 0x0E);
    struct Example {
        int row;
        std::string_view base, number;
    };
    for (const Example& e : {Example{9, "DEC", "173.625"}, Example{11, "BIN", "10101101.101"},
                             Example{13, "OCT", "255.5"}, Example{15, "HEX", "AD.A"}}) {
        EXPECT_EQ(run.row(e.row), at(30, std::string(e.base) + "   " + std::string(e.number)));
        EXPECT_EQ(run.attr(30, e.row), 0x0B) << e.base;
        EXPECT_EQ(run.attr(36, e.row), 0x0F) << e.base;
    }
    EXPECT_EQ(run.row(18),
              at(4, "Двоичная, восьмеричная, десятичная и шестнадцатеричная системы счисления:"));
    EXPECT_EQ(run.attr(4, 18), 0x0A);
    EXPECT_FALSE(run.screen().cursor_visible);

    // An arrow key is one key: it ends the title at once.
    run.press(keys::kUp);
    EXPECT_EQ(run.wait_for_exit(2000), 0);
    EXPECT_LT(run.running_for(), 5000ms);
    EXPECT_TRUE(screen_is_blank_text(run)) << all_rows(run);
}

TEST(Opening, EndsAtOnceWhenItsInputHasEnded) {
    // Headless, its keys a pipe closed at once: a failed read, as in every program.
    RunOptions options;
    options.timeout_ms = 7000;  // well before the title would end by itself
    auto start = std::chrono::steady_clock::now();
    RunResult run = run_headless("opening", "", options);
    EXPECT_EQ(run.exit_code, 100);
    EXPECT_EQ(run.error_output, "Runtime error 100\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 7000ms);

    // On a terminal, with its input from /dev/null or closed.
    for (std::string_view input : {"</dev/null", "<&-"}) {
        SCOPED_TRACE(input);
        TmuxOptions terminal;
        terminal.rows = 30;
        TmuxSession tmux(program_path("opening") + " " + std::string(input), terminal);
        ASSERT_TRUE(tmux.started());
        EXPECT_EQ(tmux.wait_for_exit(7000), 100) << tmux.capture().text();
    }
}
