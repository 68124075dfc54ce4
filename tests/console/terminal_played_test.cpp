// The terminal presenter against terminals played over a pseudo-terminal: terminals that
// answer late or never, that show unknown queries as text, that grow on request or refuse to,
// that offer 256 colours or 24-bit ones, and a terminal that cannot take escape sequences.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/console/graphics_terminal.h"
#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"
#include "tests/support/processes.h"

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

// A terminal that answers as a plain one does: 80 columns and `rows` rows.
PlayedTerminalOptions plain_terminal(int rows = 30) {
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    options.rows = rows;
    return options;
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

// tutor started in a played terminal and brought to its main menu.
std::unique_ptr<PlayedTerminal> tutor_at_main_menu(const PlayedTerminalOptions& options) {
    auto terminal = std::make_unique<PlayedTerminal>(program_path("tutor"), options);
    to_main_menu(*terminal);
    return terminal;
}

}  // namespace

TEST(PlayedTerminal, ColoursAreThoseTheTerminalOffers) {
    struct Case {
        const char* name;
        const char* term;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string answers;
        int answer_delay_ms;
        // The colours the screen is cleared in, and then the first row's, the first time the
        // probe's screen is painted.
        const char* black;
        const char* yellow_on_blue;
    };
    const std::string xterm_answers = "\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?64;1;2;6;22c";
    const Case cases[] = {
        {"16 colours", "xterm", {}, "\x1b[?1;2c", 0, "\x1b[0;37;40m", "\x1b[93;44m"},
        {"256 colours by name",
         "xterm-256color",
         {},
         "\x1b[?1;2c",
         0,
         "\x1b[0;38;5;248;48;5;16m",
         "\x1b[38;5;227;48;5;19m"},
        {"tmux",
         "tmux-256color",
         {},
         "\x1b[?1;2c",
         0,
         "\x1b[0;38;5;248;48;5;16m",
         "\x1b[38;5;227;48;5;19m"},
        {"24-bit colours by COLORTERM",
         "xterm-256color",
         {{"COLORTERM", "truecolor"}},
         "\x1b[?1;2c",
         0,
         "\x1b[0;38;2;170;170;170;48;2;0;0;0m",
         "\x1b[38;2;255;255;85;48;2;0;0;170m"},
        {"24-bit colours kept, as xterm says",
         "xterm",
         {},
         xterm_answers,
         0,
         "\x1b[0;38;2;170;170;170;48;2;0;0;0m",
         "\x1b[38;2;255;255;85;48;2;0;0;170m"},
        // xterm as it starts by default, its answers late on a slow link: its name says
        // 24-bit colours from the first screen on, so that no colour changes when they come.
        {"24-bit colours in xterm, before its late answers",
         "xterm",
         {{"XTERM_VERSION", "XTerm(379)"}},
         xterm_answers,
         300,
         "\x1b[0;38;2;170;170;170;48;2;0;0;0m",
         "\x1b[38;2;255;255;85;48;2;0;0;170m"},
        {"256 colours kept, as mlterm says",
         "mlterm",
         {},
         "\x1bP1$r0;38;5;16m\x1b\\\x1b[?63;1;2;4;22c",
         0,
         "\x1b[0;38;5;248;48;5;16m",
         "\x1b[38;5;227;48;5;19m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedTerminalOptions options;
        options.term = c.term;
        options.answers = c.answers;
        options.answer_delay_ms = c.answer_delay_ms;
        options.environment = c.environment;
        PlayedTerminal terminal(program_path("console_probe"), options);
        ASSERT_TRUE(terminal.read_until_text("Введите строку:")) << terminal.output();
        std::string_view shown = terminal.shown();
        std::size_t title = shown.find("Проверка консоли");
        ASSERT_NE(title, std::string_view::npos);
        std::string_view before = shown.substr(0, title);
        EXPECT_TRUE(
            before.ends_with(std::string(c.black) + "\x1b[?25l\x1b[H\x1b[2J" + c.yellow_on_blue))
            << before;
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
    PlayedTerminalOptions options = plain_terminal();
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
    PlayedTerminalOptions options = plain_terminal();
    std::unique_ptr<PlayedTerminal> started = tutor_at_main_menu(options);
    if (HasFatalFailure())
        return;
    PlayedTerminal& terminal = *started;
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

TEST(PlayedTerminal, CtrlCOnTheTitleScreenEndsThePackage) {
    // The learner who presses Ctrl-C at the title means to leave: the opening ends, and the
    // shell with it, before any theory page. (Ctrl-C in a tool only ends the tool: below.)
    PlayedTerminalOptions options = plain_terminal();
    PlayedTerminal terminal(program_path("tutor"), options);
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        return shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
    })) << terminal.output();
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
    EXPECT_EQ(terminal.output().find("ТЬМА"), std::string::npos) << "a theory page was shown";
    TerminalDouble glass = shown_on(terminal);
    EXPECT_FALSE(glass.on_alternate_screen());
    EXPECT_TRUE(is_learners_mode(terminal.mode()));
}

TEST(PlayedTerminal, ATerminalThatGrowsOnRequestIsGivenItsSizeBackAtTheEnd) {
    PlayedTerminalOptions options = plain_terminal(20);
    options.columns = 60;
    options.honours_resize = true;
    std::unique_ptr<PlayedTerminal> started = tutor_at_main_menu(options);
    if (HasFatalFailure())
        return;
    PlayedTerminal& terminal = *started;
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
    PlayedTerminalOptions options = plain_terminal(20);
    options.columns = 60;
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
    std::unique_ptr<PlayedTerminal> started = tutor_at_main_menu(options);
    if (HasFatalFailure())
        return;
    PlayedTerminal& terminal = *started;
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
    PlayedTerminalOptions options = plain_terminal(20);
    options.columns = 60;
    PlayedTerminal terminal(program_path("hexdec"), options);
    ASSERT_TRUE(terminal.read_until_text("Окно терминала слишком мало")) << terminal.output();
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
    TerminalDouble glass = shown_on(terminal);
    std::string text = screen_text(glass, terminal.rows());
    EXPECT_EQ(text.find_first_not_of(" \n"), std::string::npos) << text;
    EXPECT_TRUE(is_learners_mode(terminal.mode()));
}

namespace {

// The model of a played terminal fed everything in order, with its changes of size, set up
// as `setup` says.
TerminalDouble replayed(const PlayedTerminal& terminal,
                        const std::function<void(TerminalDouble&)>& setup = {}) {
    TerminalDouble glass(terminal.first_columns(), terminal.first_rows());
    glass.scrolls = true;
    if (setup)
        setup(glass);
    replay(terminal, glass);
    return glass;
}

}  // namespace

TEST(PlayedTerminal, TmuxAndScreenAreNotAskedWhatTheyWouldKeepAsATitle) {
    // Both say who they are: in TMUX or STY, or in the TERM they give.
    struct Case {
        const char* name;
        const char* term;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    const Case cases[] = {
        {"tmux", "tmux-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}}},
        {"tmux under its old name", "screen-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}}},
        {"GNU screen", "screen.xterm-256color", {{"STY", "1234.pts-0.host"}}},
        {"over SSH from inside tmux", "tmux-256color", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedTerminalOptions options;
        options.term = c.term;
        options.environment = c.environment;
        options.answers = std::string(kPlainAnswers);
        PlayedTerminal terminal(program_path("console_probe"), options);
        ASSERT_TRUE(terminal.read_until_text("Введите строку:")) << terminal.output();
        terminal.send("x\rkq");
        EXPECT_EQ(terminal.wait_for_exit(), 0);
        TerminalDouble glass = replayed(terminal, [](TerminalDouble& g) { g.keeps_titles = true; });
        EXPECT_EQ(glass.title(), "");
    }
}

TEST(PlayedTerminal, AToolAloneInAWindowItGrewKeepsItsResultInView) {
    // urxvt at 80 x 20 grows to 25 rows on request, and keeps its bottom rows when it is made
    // smaller again: a tool alone leaves it the size it grew to, and its last screen in view.
    PlayedTerminalOptions options = plain_terminal(20);
    options.honours_resize = true;
    PlayedTerminal terminal(program_path("binhex"), options);
    ASSERT_TRUE(terminal.read_until_text("Переведете сами ? (y/n)")) << terminal.output();
    terminal.send("n1011\r01\r");
    ASSERT_TRUE(terminal.read_until_text("Продолжить ? (y/n)")) << terminal.output();
    terminal.send("n");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    // Asked for the text screen's 25 rows, no more, and nothing asked back.
    ASSERT_EQ(terminal.size_requests().size(), 1u);
    EXPECT_EQ(terminal.size_requests().front(), std::pair(80, 25));
    TerminalDouble glass =
        replayed(terminal, [](TerminalDouble& g) { g.keeps_bottom_rows = true; });
    std::string text = screen_text(glass, terminal.rows());
    for (const char* line :
         {"Введите целую часть двоичного числа:", "1011", "01", "Переведенное число --> B. 4"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " is out of view:\n" << text;
    }
}

TEST(PlayedTerminal, AWindowThatRefusedToGrowIsNotAskedForItsSizeBack) {
    // xterm at 80 x 20 refuses; the learner makes it 80 x 24 by hand.
    PlayedTerminalOptions options = plain_terminal(20);
    PlayedTerminal terminal(program_path("console_probe"), options);
    ASSERT_TRUE(terminal.read_until_text("Окно терминала слишком мало")) << terminal.output();
    terminal.resize(80, 24);
    ASSERT_TRUE(terminal.read_until_text("Введите строку:")) << terminal.output();
    terminal.send("x\rkq");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_EQ(terminal.size_requests().size(), 1u) << "asked back to 20 rows";
    EXPECT_EQ(terminal.rows(), 24);
}

TEST(PlayedTerminal, ALargerWindowIsBlackPastTheTextScreen) {
    PlayedTerminalOptions options = plain_terminal(30);
    options.columns = 90;
    PlayedTerminal terminal(program_path("console_probe"), options);
    ASSERT_TRUE(terminal.read_until_text("Введите строку:")) << terminal.output();
    TerminalDouble glass = replayed(terminal);
    for (auto [column, row] : {std::pair(0, 25), std::pair(89, 29), std::pair(85, 3)})
        EXPECT_EQ(glass.cell(column, row).background, 0) << column << "," << row;
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
}

TEST(PlayedTerminal, AnAnswerCutByASlowLinkIsNeverKeys) {
    // The answers come in three pieces, 0.6 s apart, past the time the start-up waits for
    // them: the setting cut in its middle, then the device attributes.
    PlayedTerminalOptions options;
    options.answers = "\x1bP1$r0;38:2";
    options.later_answers = {{600, "::1:2:3m\x1b\\\x1b[?6"}, {1200, "2;22c"}};
    options.rows = 30;
    PlayedTerminal terminal(program_path("tutor"), options);
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        return shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
    })) << terminal.output();
    // The whole setting says 24-bit colours: the title is painted afresh in them.
    std::size_t before = terminal.output().size();
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        return terminal.later_answers_sent() == 2 &&
               terminal.output().find("\x1b[0;38;2;", before) != std::string::npos;
    })) << "the setting was not understood";
    // The rest of the device attributes is no key: the title stands.
    EXPECT_TRUE(terminal.still_running_after(300));
    EXPECT_TRUE(shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ")) << screen_text(shown_on(terminal), 30);
    terminal.send(" ");
    EXPECT_TRUE(terminal.read_until([&](std::string_view) {
        return shows(terminal, "Люди придумали  множество различных");
    })) << screen_text(shown_on(terminal), 30);
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);
}

TEST(PlayedTerminal, ALateCellSizeAnswerDoesNotBringTheOldCellsBack) {
    // Kitty, its answers late; meanwhile its font is made twice as large, as the pty says.
    PlayedTerminalOptions options;
    options.rows = 30;
    options.answers = std::string(kKittyAnswers);  // cells of 8 x 16: those it had
    options.answer_delay_ms = 800;
    PlayedTerminal terminal(program_path("opening"), options);
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        return shows(terminal, "СИСТЕМЫ СЧИСЛЕНИЯ");
    })) << terminal.output();
    terminal.resize(80, 30, 16, 32);
    std::size_t before = terminal.output().size();
    // The whole picture: its last chunk says m=0.
    ASSERT_TRUE(terminal.read_until([&](std::string_view) {
        std::string_view output = terminal.output();
        std::size_t picture = output.find("\x1b_Ga=T", before);
        std::size_t last =
            output.find("m=0;", picture == std::string::npos ? output.size() : picture);
        return last != std::string::npos && output.find("\x1b\\", last) != std::string::npos;
    })) << "no picture after the kitty answer";
    TerminalDouble glass = replayed(terminal);
    ASSERT_FALSE(glass.kitty_images().empty());
    // The frame over the 80 x 30 cells of 16 x 32 pixels, enlarged by kitty.
    const TerminalDouble::KittyImage& whole = glass.kitty_images().front();
    EXPECT_EQ(whole.scaled_columns, 80);
    EXPECT_EQ(whole.scaled_rows, 30);
    terminal.send(" ");
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(PlayedTerminal, APasteKeepsAMenuBusyOnlyAMomentAndALineTakesItWhole) {
    PlayedTerminalOptions options = plain_terminal();
    std::unique_ptr<PlayedTerminal> started = tutor_at_main_menu(options);
    if (HasFatalFailure())
        return;
    PlayedTerminal& terminal = *started;
    // Each key at a menu clicks for 50 ms: 1,000 pasted would keep it busy 50 s. The learner
    // then presses Down until the bar moves.
    auto highlighted = [&](std::string_view item) {
        TerminalDouble glass = shown_on(terminal);
        for (int row = 0; row < 30; ++row) {
            int column = glass.column_of(row, item);
            if (column >= 0)
                return glass.cell(column, row).background == 1;
        }
        return false;
    };
    terminal.send(std::string(1000, 'x'));
    auto pasted = Clock::now();
    auto pressed = pasted;
    bool moved = terminal.read_until(
        [&](std::string_view) {
            if (Clock::now() - pressed > std::chrono::milliseconds(100)) {
                terminal.send("\x1b[B");
                pressed = Clock::now();
            }
            return !highlighted("Помощь");
        },
        10000);
    long long took = milliseconds_since(pasted);
    EXPECT_TRUE(moved);
    EXPECT_LT(took, 3000) << "the menu was busy " << took << " ms after the paste";
    RecordProperty("busy_after_paste_ms", std::to_string(took));
    terminal.send("\x03");
    EXPECT_EQ(terminal.wait_for_exit(), 130);

    // A line being typed takes a paste up to its bound.
    PlayedTerminal line(program_path("console_probe"), options);
    ASSERT_TRUE(line.read_until_text("Введите строку:")) << line.output();
    const std::string typed(100, '7');
    line.send(typed + "\r");
    EXPECT_TRUE(line.read_until_text("[" + std::string(30, '7') + "]")) << line.shown();
    line.send("\x03");
    EXPECT_EQ(line.wait_for_exit(), 130);
}

TEST(PlayedTerminal, CellsNoTerminalHasAreNotBelievedAndCtrlCEndsAPictureAtOnce) {
    // A sixel terminal whose window says no pixels, and whose answer says cells of
    // 999 x 999 pixels, or the largest a real one has.
    struct Case {
        const char* name;
        const char* cells;
        int widest;  // the widest picture it may get
    };
    const Case cases[] = {
        {"cells no terminal has", "\x1b[6;999;999t", 640},
        {"the largest cells", "\x1b[6;320;160t", 2560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedTerminalOptions options;
        options.rows = 31;
        options.pixels_in_size = false;
        options.answers = std::string(c.cells) + "\x1b[?62;4;22c";
        PlayedTerminal terminal(program_path("dechex"), options);
        constexpr std::string_view kSixelStart = "\x1bP0;1;0q";
        ASSERT_TRUE(terminal.read_until([&](std::string_view shown) {
            std::size_t start = shown.find(kSixelStart);
            return start != std::string_view::npos &&
                   shown.find("\x1b\\", start) != std::string_view::npos;
        })) << "no whole picture";
        std::string_view shown = terminal.shown();
        std::size_t raster = shown.find("\"1;1;", shown.find(kSixelStart));
        ASSERT_NE(raster, std::string_view::npos);
        int width = std::atoi(std::string(shown.substr(raster + 5, 6)).c_str());
        EXPECT_GT(width, 0);
        EXPECT_LE(width, c.widest);
        auto start = Clock::now();
        terminal.send("\x03");
        EXPECT_EQ(terminal.wait_for_exit(), 130);
        EXPECT_LT(milliseconds_since(start), 3000);
    }
}

TEST(PlayedTerminal, UnderAFileSizeLimitTheRunStillSharesItsScreen) {
    // 600 KB, less than the shared screen: no memory file of its size can be had, and the run
    // shares a System V segment instead, which no file-size limit bounds. The opening, a
    // program of its own, takes the key the shell's terminal read.
    PlayedTerminalOptions options = plain_terminal();
    options.limits = {{RLIMIT_FSIZE, 600 * 1024}};
    std::unique_ptr<PlayedTerminal> started = tutor_at_main_menu(options);
    if (HasFatalFailure())
        return;
    PlayedTerminal& terminal = *started;
    terminal.send("\x1b[A\r");  // "Выход"
    EXPECT_EQ(terminal.wait_for_exit(), 0);
}

TEST(PlayedTerminal, ShortOfMemoryAProgramSaysSoInALine) {
    // Address space from too little for the program's libraries to enough for all of it: at
    // each, it runs, or says in one line that it cannot start, the terminal untouched, or the
    // loader (or a sanitizer) refuses it before it begins; it never aborts.
    PlayedTerminalOptions options;
    options.answers = std::string(kPlainAnswers);
    int ran = 0, refused = 0;
    for (rlim_t kilobytes = 3072; kilobytes <= 12288; kilobytes += 256) {
        SCOPED_TRACE(std::to_string(kilobytes) + " KB");
        options.limits = {{RLIMIT_AS, kilobytes * 1024}};
        PlayedTerminal terminal(program_path("console_probe"), options);
        terminal.read_until([&](std::string_view) {
            return has_ended(terminal.pid()) ||
                   terminal.output().find("Введите строку:") != std::string::npos;
        });
        if (terminal.output().find("Введите строку:") != std::string::npos)
            terminal.send("\x03");
        int code = terminal.wait_for_exit();
        const std::string& output = terminal.output();
        EXPECT_EQ(output.find("bad_alloc"), std::string::npos) << output;
        EXPECT_NE(code, 128 + SIGABRT) << output;
        if (code == 71) {
            ++refused;
            EXPECT_NE(output.find("console_probe: "), std::string::npos) << output;
            EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
            EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
        } else {
            ran += code == 130;
        }
    }
    RecordProperty("ran", ran);
    RecordProperty("refused", refused);
}
