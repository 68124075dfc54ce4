// The terminal presenter against terminals played over a pseudo-terminal: terminals that
// answer late or never, that show unknown queries as text, that grow on request or refuse to,
// that offer 256 colours or 24-bit ones, and a terminal that cannot take escape sequences.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/console/graphics_terminal.h"
#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"

using namespace tutor_test;
using Clock = std::chrono::steady_clock;

namespace {

// The answers of a plain terminal: the device attributes, nothing of pictures or colours.
constexpr std::string_view kPlainAnswers = "\x1b[?62;22c";
// The answers of a terminal with the kitty graphics protocol and cells of 8 x 16 pixels.
constexpr std::string_view kKittyAnswers = "\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c";

std::string screen_text(const TerminalDouble& glass, int rows) {
    std::string text;
    for (int row = 0; row < rows; ++row)
        text += glass.row_text(row) + "\n";
    return text;
}

// What the played terminal shows now: everything the program wrote, fed into a model of it.
TerminalDouble shown_on(const PlayedTerminal& terminal, bool prints_kitty_commands = false) {
    TerminalDouble glass(terminal.columns(), terminal.rows());
    glass.scrolls = true;
    glass.prints_kitty_commands = prints_kitty_commands;
    glass.feed(terminal.output());
    return glass;
}

bool shows(const PlayedTerminal& terminal, std::string_view text) {
    TerminalDouble glass = shown_on(terminal);
    return screen_text(glass, terminal.rows()).find(text) != std::string::npos;
}

long long milliseconds_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// tutor in a played terminal, brought to its main menu.
void to_main_menu(PlayedTerminal& terminal) {
    // The opening's title: a picture, or in cells.
    ASSERT_TRUE(terminal.read_until([&](std::string_view shown) {
        return shown.find("\x1b_Ga=T") != std::string_view::npos ||
               shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
    })) << terminal.output();
    terminal.send(" ");  // the opening
    ASSERT_TRUE(terminal.read_until([&](std::string_view) { return shows(terminal, "ТЬМА"); }));
    terminal.send("    ");  // the four theory pages
    ASSERT_TRUE(terminal.read_until([&](std::string_view) { return shows(terminal, "Выход"); }));
}

}  // namespace

TEST(PlayedTerminal, ColoursAreThoseTheTerminalOffers) {
    struct Case {
        const char* name;
        const char* term;
        const char* colorterm;  // nullptr: not set
        std::string answers;
        const char* yellow_on_blue;  // the first row's colours, from plain
    };
    const Case cases[] = {
        {"16 colours", "xterm", nullptr, "\x1b[?1;2c", "\x1b[0;93;44m"},
        {"256 colours by name", "xterm-256color", nullptr, "\x1b[?1;2c",
         "\x1b[0;38;5;227;48;5;19m"},
        {"tmux", "tmux-256color", nullptr, "\x1b[?1;2c", "\x1b[0;38;5;227;48;5;19m"},
        {"24-bit colours by COLORTERM", "xterm-256color", "truecolor", "\x1b[?1;2c",
         "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {"24-bit colours kept, as xterm says", "xterm", nullptr,
         "\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?64;1;2;6;22c", "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
        {"256 colours kept, as mlterm says", "mlterm", nullptr,
         "\x1bP1$r0;38;5;16m\x1b\\\x1b[?63;1;2;4;22c", "\x1b[0;38;5;227;48;5;19m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedTerminalOptions options;
        options.term = c.term;
        options.answers = c.answers;
        if (c.colorterm != nullptr)
            options.environment = {{"COLORTERM", c.colorterm}};
        PlayedTerminal terminal(program_path("console_probe"), options);
        ASSERT_TRUE(terminal.read_until_text("Введите строку:")) << terminal.output();
        std::string_view shown = terminal.shown();
        std::size_t title = shown.find("Проверка консоли");
        ASSERT_NE(title, std::string_view::npos);
        EXPECT_TRUE(shown.substr(0, title).ends_with(c.yellow_on_blue)) << shown.substr(0, title);
        TerminalDouble glass = shown_on(terminal);
        EXPECT_EQ(glass.cell(0, 0).foreground, 14);
        EXPECT_EQ(glass.cell(0, 0).background, 1);
        terminal.send("\x03");
        EXPECT_EQ(terminal.wait_for_exit(), 130);
    }
}

TEST(PlayedTerminal, ADumbTerminalIsRefusedWithOneLineAndLeftUntouched) {
    for (const char* term : {"dumb", ""}) {
        for (const char* program : {"console_probe", "tutor"}) {
            SCOPED_TRACE(std::string(program) + " with TERM " + (*term != '\0' ? term : "not set"));
            PlayedTerminalOptions options;
            options.term = term;
            PlayedTerminal terminal(program_path(program), options);
            EXPECT_EQ(terminal.wait_for_exit(), 1);
            const std::string& output = terminal.output();
            EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
            const std::string says =
                *term != '\0' ? ": нужен полноэкранный терминал (TERM=dumb не подходит) / needs "
                                "a full-screen terminal, but TERM is dumb"
                              : ": нужен полноэкранный терминал: не задана переменная TERM / "
                                "needs a full-screen terminal, but TERM is not set";
            EXPECT_EQ(output.find(program + says), 0u) << output;
            EXPECT_EQ(output.find('\n'), output.size() - 1) << output;  // one line
        }
    }
}

TEST(PlayedTerminal, LateAnswersAreNeverKeysAndStillBringThePicture) {
    for (int delay_ms : {150, 1000}) {
        SCOPED_TRACE(std::to_string(delay_ms) + " ms late");
        PlayedTerminalOptions options;
        options.rows = 30;
        options.answers = std::string(kKittyAnswers);
        options.answer_delay_ms = delay_ms;
        PlayedTerminal terminal(program_path("opening"), options);
        // Not waiting for the answers, the opening is drawn in cells first.
        ASSERT_TRUE(terminal.read_until([&](std::string_view) {
            return shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
        })) << terminal.output();
        // Then the answers: a picture from the next full frame, and no key pressed.
        ASSERT_TRUE(terminal.read_until([](std::string_view shown) {
            return shown.find("\x1b_Ga=T") != std::string_view::npos;
        })) << "no picture after the kitty answer";
        EXPECT_TRUE(terminal.answered());
        EXPECT_TRUE(terminal.still_running_after(700)) << "the opening ended on the answers";
        TerminalDouble glass = shown_on(terminal);
        EXPECT_GE(glass.kitty_pictures, 1);
        // A real key ends it.
        terminal.send(" ");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
    }
}

TEST(PlayedTerminal, QueriesShownAsTextAreWipedBeforeTheLearnerSeesThem) {
    // A terminal without kitty's protocol that prints its commands as text, as urxvt does.
    for (const char* program : {"console_probe", "terminal_starter"}) {
        SCOPED_TRACE(program);
        PlayedTerminalOptions options;
        options.answers = "\x1b[?1;2c";
        PlayedTerminal terminal(program_path(program), options);
        ASSERT_TRUE(terminal.read_until_text("Введите строку:")) << terminal.output();
        TerminalDouble glass = shown_on(terminal, true);
        EXPECT_EQ(screen_text(glass, 25).find("Gi=31"), std::string::npos)
            << screen_text(glass, 25);
        terminal.send(std::string_view(program) == "console_probe" ? "x\rkq" : "x\rkqz");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
        glass = shown_on(terminal, true);
        EXPECT_FALSE(glass.on_alternate_screen());
        std::string text = screen_text(glass, 25);
        EXPECT_EQ(text.find("Gi=31"), std::string::npos) << text;
        EXPECT_EQ(glass.scrolled_off().find("Gi=31"), std::string::npos) << glass.scrolled_off();
    }
}

TEST(PlayedTerminal, AKeyTypedAsTutorStartsReachesTheOpening) {
    // Typed before the start-up queries were answered: the opening takes it and ends, and the
    // first theory page is shown, long before the opening's ten seconds.
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.rows = 30;
    options.answer_delay_ms = 50;
    PlayedTerminal terminal(program_path("tutor"), options);
    auto start = Clock::now();
    terminal.send(" ");
    ASSERT_TRUE(
        terminal.read_until([&](std::string_view) { return shows(terminal, "ТЬМА"); }, 8000))
        << screen_text(shown_on(terminal), 30);
    EXPECT_LT(milliseconds_since(start), 8000);
    EXPECT_TRUE(shows(terminal, "Люди придумали  множество различных")) << "not page 1";
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
}

TEST(PlayedTerminal, CtrlCActsAtOnceHoweverManyKeysAreQueued) {
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.rows = 30;
    PlayedTerminal terminal(program_path("tutor"), options);
    to_main_menu(terminal);
    if (HasFatalFailure())
        return;
    std::string keys;
    for (int i = 0; i < 200; ++i)
        keys += "\x1b[B";  // each one clicks for 50 ms: 10 s in all
    keys += "\x03";
    auto start = Clock::now();
    terminal.send(keys);
    EXPECT_EQ(terminal.wait_for_exit(), 130);
    long long took = milliseconds_since(start);
    EXPECT_LT(took, 1000) << "Ctrl-C acted after " << took << " ms";
    RecordProperty("ctrl_c_ms", std::to_string(took));
}

TEST(PlayedTerminal, CtrlCEndsOnlyTheProgramThatRuns) {
    // Ctrl-C in the opening, which is waiting out its time: the opening ends, and tutor goes
    // on to its first page; only a second Ctrl-C ends tutor.
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.rows = 30;
    PlayedTerminal terminal(program_path("tutor"), options);
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        return shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
    })) << terminal.output();
    terminal.send("\x03");
    ASSERT_TRUE(terminal.read_until([&](std::string_view) { return shows(terminal, "ТЬМА"); }))
        << screen_text(shown_on(terminal), 30);
    EXPECT_TRUE(terminal.still_running_after(300));
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
}

TEST(PlayedTerminal, ATerminalThatGrowsOnRequestIsGivenItsSizeBackAtTheEnd) {
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.columns = 60;
    options.rows = 20;
    options.honours_resize = true;
    PlayedTerminal terminal(program_path("tutor"), options);
    to_main_menu(terminal);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(terminal.output().find("Окно терминала"), std::string::npos) << "a notice";
    ASSERT_FALSE(terminal.size_requests().empty());
    EXPECT_EQ(terminal.size_requests().front(), std::pair(80, 30));
    terminal.send("\x1b[A\r");  // "Выход"
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(terminal.size_requests().size(), 2u);
    EXPECT_EQ(terminal.size_requests().back(), std::pair(60, 20));
    EXPECT_EQ(terminal.columns(), 60);
    EXPECT_EQ(terminal.rows(), 20);
}

TEST(PlayedTerminal, WhileTheNoticeStandsKeysDoNothingAndTheOpeningWaits) {
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.columns = 60;
    options.rows = 20;
    PlayedTerminal terminal(program_path("tutor"), options);
    ASSERT_TRUE(terminal.read_until_text("Окно терминала слишком мало")) << terminal.output();
    EXPECT_EQ(terminal.size_requests().size(), 1u);  // asked once, refused
    // Longer than the opening's ten seconds, and keys typed all the while.
    auto start = Clock::now();
    while (milliseconds_since(start) < 10500) {
        terminal.send(" ");
        ASSERT_TRUE(terminal.still_running_after(500));
    }
    EXPECT_FALSE(shows(terminal, "ТЬМА"));
    terminal.resize(80, 30);
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        return shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
    })) << screen_text(shown_on(terminal), 30);
    // The title stands: its time has not run out behind the notice.
    EXPECT_TRUE(terminal.still_running_after(1000));
    EXPECT_FALSE(shows(terminal, "ТЬМА"));
    EXPECT_EQ(terminal.size_requests().size(), 1u);
    terminal.send(" ");  // now the key counts: the first theory page
    ASSERT_TRUE(terminal.read_until([&](std::string_view) { return shows(terminal, "ТЬМА"); }));
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
}

TEST(PlayedTerminal, CtrlCInAGraphicsToolGivesTheTextScreenBack) {
    PlayedTerminalOptions options;
    options.rows = 30;
    options.answers = std::string(kKittyAnswers);
    PlayedTerminal terminal(program_path("tutor"), options);
    to_main_menu(terminal);
    if (HasFatalFailure())
        return;
    terminal.send("\x1b[B\x1b[B\x1b[B\r");  // "Перевод из десятичной"
    ASSERT_TRUE(terminal.read_until([&](std::string_view) { return !shows(terminal, "Выход"); }));
    terminal.send("  ");  // its two pages
    ASSERT_TRUE(terminal.read_until(
        [&](std::string_view) { return shows(terminal, "Из 10-ной в 16-ную"); }));
    std::size_t before = terminal.shown().size();
    terminal.send("\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r");  // dechex, on its graphics screen
    ASSERT_TRUE(terminal.read_until([&](std::string_view shown) {
        return shown.find("\x1b_Ga=T", before) != std::string_view::npos;
    })) << "no picture";
    ASSERT_TRUE(terminal.read_until(
        [&](std::string_view) { return !shown_on(terminal).kitty_images().empty(); }));
    terminal.send("\x03");
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        TerminalDouble glass = shown_on(terminal);
        return glass.kitty_images().empty() && shows(terminal, "Из 10-ной в 16-ную");
    })) << screen_text(shown_on(terminal), 30);
    // The section menu as text on black, its item highlighted: yellow on blue.
    TerminalDouble glass = shown_on(terminal);
    int row = 0;
    while (row < 30 && glass.column_of(row, "Из 10-ной в 16-ную") < 0)
        ++row;
    ASSERT_LT(row, 30) << screen_text(glass, 30);
    int column = glass.column_of(row, "Из 10-ной в 16-ную");
    EXPECT_EQ(glass.cell(column, row).foreground, 14) << screen_text(glass, 30);
    EXPECT_EQ(glass.cell(column, row).background, 1);
    EXPECT_EQ(glass.cell(0, 0).background, 0);
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
}

TEST(PlayedTerminal, AToolThatEndsBehindTheNoticeLeavesNoNoticeStanding) {
    // Too small for the text screen, and refusing to grow: the notice stands until Ctrl-C ends
    // the tool, whose last screen was never seen.
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.columns = 60;
    options.rows = 20;
    PlayedTerminal terminal(program_path("hexdec"), options);
    ASSERT_TRUE(terminal.read_until_text("Окно терминала слишком мало")) << terminal.output();
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
    TerminalDouble glass = shown_on(terminal);
    std::string text = screen_text(glass, terminal.rows());
    EXPECT_EQ(text.find_first_not_of(" \n"), std::string::npos) << text;
    EXPECT_TRUE(is_learners_mode(terminal.mode()));
}
