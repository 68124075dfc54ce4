// The console through a real terminal, as a learner sees it: the programs run in tmux and
// the pane is read back cell by cell.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/headless_run.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;
namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A shell in the pane, the way a learner starts a tool.
TmuxOptions shell_options(int columns = 80, int rows = 25) {
    TmuxOptions options;
    options.columns = columns;
    options.rows = rows;
    options.environment = {{"PS1", "$ "}, {"ENV", ""}};
    return options;
}

}  // namespace

TEST(TerminalConsole, ShowsTextColoursAndCursorAsWritten) {
    TmuxSession tmux(program_path("console_probe"));
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    PaneCapture screen = tmux.capture();
    EXPECT_EQ(screen.row(1), padded("Проверка консоли: жёлтый на синем"));
    EXPECT_EQ(screen.attr(1, 1), 0x1E);   // yellow on blue
    EXPECT_EQ(screen.attr(33, 1), 0x1E);  // the last letter
    EXPECT_EQ(screen.attr(34, 1), 0x07);  // the normal attribute after it
    PaneCursor cursor = tmux.cursor();
    EXPECT_EQ(cursor.x, 16);
    EXPECT_EQ(cursor.y, 2);
    EXPECT_TRUE(cursor.visible);

    tmux.send_text("Жук 12");
    tmux.send_bytes(
        "\x7f"
        "3\r");
    tmux.send_bytes("\x1b[A");
    ASSERT_TRUE(tmux.wait_for_text("key 0 scan 72")) << tmux.capture().text();
    screen = tmux.capture();
    EXPECT_EQ(screen.row_trimmed(2), "Введите строку:Жук 13");
    EXPECT_EQ(screen.attr(16, 2), 0x0A);  // the echo in light green
    EXPECT_EQ(screen.row_trimmed(3), "[Жук 13]");
    EXPECT_EQ(screen.attr(1, 3), 0x8C);  // light red, blinking
    EXPECT_EQ(screen.attr(2, 3), 0x8C);
    EXPECT_EQ(screen.attr(1, 4), 0x0B);
    EXPECT_EQ(screen.row(10).substr(40), padded("window text that wra", 40));
    EXPECT_EQ(screen.row(11).substr(40), padded("ps and scrolls insid", 40));
    EXPECT_EQ(screen.attr(41, 12), 0x2F);  // white on green
    EXPECT_EQ(screen.attr(60, 12), 0x27);  // cleared before the white text
    EXPECT_EQ(screen.attr(61, 12), 0x07);
    EXPECT_EQ(screen.row_trimmed(20), "Нажмите q для выхода");
    EXPECT_EQ(screen.attr(1, 20), 0x0D);
    cursor = tmux.cursor();
    EXPECT_EQ(cursor.x, 21);
    EXPECT_EQ(cursor.y, 20);

    tmux.send_text("q");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(TerminalConsole, ShowsEveryCodePage866CharacterAsItsGlyph) {
    // The probe echoes what is typed; the control glyphs are on the screen only, so they are
    // checked in the frame tests. Here: every Cyrillic letter typed comes back as itself.
    TmuxSession tmux(program_path("console_probe"));
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:"));
    const std::string letters =
        "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁё";
    tmux.send_text(letters);
    ASSERT_TRUE(tmux.wait_for_text("ЮЯабв"));
    PaneCapture screen = tmux.capture();
    EXPECT_EQ(screen.row_trimmed(2) + screen.row_trimmed(3), "Введите строку:" + letters);
}

TEST(TerminalConsole, CtrlCEndsTheToolAndLeavesTheTerminalUsable) {
    TempDir folder;
    TmuxSession tmux("exec sh", shell_options());
    ASSERT_TRUE(tmux.wait_for_text("$"));
    tmux.send_text("stty -g > " + folder.file("before") + "; " + program_path("console_probe") +
                   "; echo \"status $?\"; stty -g > " + folder.file("after"));
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    tmux.send_text("ab");
    // Seen first: a Ctrl-C read together with keys before it drops them, to act at once.
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:ab")) << tmux.capture().text();
    tmux.send_key("C-c");
    ASSERT_TRUE(tmux.wait_for_text("status 130")) << tmux.capture().text();
    // The tool's last screen stands above the shell's lines.
    PaneCapture screen = tmux.capture(30);
    EXPECT_NE(screen.text().find("Введите строку:ab\n"), std::string::npos) << screen.text();
    ASSERT_TRUE(eventually([&] { return !read_file(folder.file("after")).empty(); }));
    EXPECT_EQ(read_file(folder.file("before")), read_file(folder.file("after")));

    // Typing echoes again, and a command runs.
    tmux.send_text("echo typed back");
    ASSERT_TRUE(tmux.wait_for_text("$ echo typed back"));
    tmux.send_key("Enter");
    EXPECT_TRUE(tmux.wait_for_text("\ntyped back\n")) << tmux.capture().text();
    EXPECT_TRUE(tmux.cursor().visible);
}

TEST(TerminalConsole, EveryWayOutGivesTheTerminalModeBack) {
    struct Case {
        const char* name;
        const char* command;  // after the program's path
        const char* keys;
        int signal;  // sent to the program once it shows its screen
        int status;
        bool to_starter = false;  // the signal goes to the program the shell started
    };
    const Case cases[] = {
        {"normal end", "terminal_fault_probe", "x", 0, 0},
        {"run-time error", "terminal_fault_probe", "e", 0, 100},
        {"crash", "terminal_fault_probe", "a", 0, 128 + SIGABRT},
        {"SIGTERM", "console_probe", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "console_probe", "", SIGHUP, 128 + SIGHUP},
        {"input closed", "console_probe <&-", "", 0, 100},
        {"input from a file", "console_probe </dev/null", "", 0, 100},
        {"SIGTERM to a session while its started program runs", "terminal_starter", "", SIGTERM,
         128 + SIGTERM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        TmuxSession tmux("exec sh", shell_options());
        ASSERT_TRUE(tmux.wait_for_text("$"));
        tmux.send_text("stty -g > " + folder.file("before") + "; " + TUTOR_BIN_DIR "/" + c.command +
                       "; echo \"status $?\"; stty -g > " + folder.file("after"));
        tmux.send_key("Enter");
        ASSERT_TRUE(eventually([&] {
            std::string text = tmux.capture().text();
            return text.find("Введите") != std::string::npos ||
                   text.find("конец") != std::string::npos ||
                   text.find("\nstatus ") != std::string::npos;
        })) << tmux.capture().text();
        // Still running when a signal is sent: the last program the run started.
        const int last_started = c.signal != 0 ? end_of_chain(tmux.pane_pid()) : 0;
        if (c.signal != 0)
            kill(end_of_chain(tmux.pane_pid(), c.to_starter), c.signal);
        tmux.send_text(c.keys);
        EXPECT_TRUE(tmux.wait_for_text("status " + std::to_string(c.status)))
            << tmux.capture().text();
        ASSERT_TRUE(eventually([&] { return !read_file(folder.file("after")).empty(); }));
        EXPECT_EQ(read_file(folder.file("before")), read_file(folder.file("after")));
        EXPECT_TRUE(tmux.cursor().visible);
        EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
        // Nothing of the run is left behind to draw on the learner's terminal later.
        if (last_started != 0) {
            EXPECT_TRUE(eventually([&] { return has_ended(last_started); }));
        }
    }
}

TEST(TerminalConsole, ATooSmallTerminalShowsANoticeUntilItIsLargeEnough) {
    const std::string nbsp = "\u00A0";
    TmuxOptions options;
    options.columns = 60;
    options.rows = 20;
    TmuxSession tmux(program_path("console_probe"), options);
    ASSERT_TRUE(tmux.wait_for_text("Окно терминала слишком мало: нужно 80" + nbsp + "столбцов"))
        << tmux.capture().text();
    std::string notice = tmux.capture().text();
    EXPECT_NE(notice.find("сейчас 60" + nbsp + "и" + nbsp + "20."), std::string::npos) << notice;
    EXPECT_NE(notice.find("The terminal window is too small"), std::string::npos);

    tmux.resize(80, 25);
    ASSERT_TRUE(tmux.wait_for_text("Проверка консоли")) << tmux.capture().text();
    PaneCapture screen = tmux.capture();
    EXPECT_EQ(screen.row(1), padded("Проверка консоли: жёлтый на синем"));
    EXPECT_EQ(screen.row_trimmed(2), "Введите строку:");
    EXPECT_EQ(screen.row_trimmed(3), "");
    EXPECT_EQ(screen.attr(1, 1), 0x1E);
    EXPECT_EQ(tmux.cursor().x, 16);

    // Keys typed while the notice stands do nothing; it names only what is short.
    tmux.resize(79, 25);
    ASSERT_TRUE(tmux.wait_for_text("нужно 80" + nbsp + "столбцов, сейчас 79."))
        << tmux.capture().text();
    tmux.send_text("abc\r");
    tmux.resize(100, 30);  // larger than needed: the screen at the top left
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    tmux.send_text("xy\r");
    ASSERT_TRUE(tmux.wait_for_text("[xy]")) << tmux.capture().text();
    screen = tmux.capture();
    EXPECT_EQ(screen.row(1), padded("Проверка консоли: жёлтый на синем", 100));
    EXPECT_EQ(screen.attr(1, 1), 0x1E);
    EXPECT_EQ(screen.row_trimmed(2), "Введите строку:xy");
    EXPECT_EQ(screen.row_trimmed(3), "[xy]");
    EXPECT_EQ(screen.row_trimmed(26), "");
    EXPECT_EQ(screen.text().find("Окно"), std::string::npos);
}

TEST(TerminalConsole, ASessionUsesTheAlternateScreenAndAToolAloneLeavesItsScreen) {
    TmuxSession tmux("exec sh", shell_options(80, 30));
    ASSERT_TRUE(tmux.wait_for_text("$"));
    tmux.send_text("echo learner-line; " + program_path("terminal_starter") + "; echo ended");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "1");
    // The probe started by the session draws over the session's screen.
    EXPECT_EQ(tmux.capture().row_trimmed(1), "Проверка консоли: жёлтый на синем");
    tmux.send_bytes("x\r");
    ASSERT_TRUE(tmux.wait_for_text("Нажмите клавишу"));
    tmux.send_text("k");
    ASSERT_TRUE(tmux.wait_for_text("Нажмите q"));
    tmux.send_text("q");
    // The starter goes on from what the probe left on the screen.
    ASSERT_TRUE(tmux.wait_for_text("Снова дома")) << tmux.capture().text();
    PaneCapture screen = tmux.capture();
    EXPECT_EQ(screen.row_trimmed(3), "[x]");
    EXPECT_EQ(screen.row_trimmed(5), "key 107");
    EXPECT_EQ(screen.row_trimmed(20), "Нажмите q для выхода");
    EXPECT_EQ(screen.row_trimmed(22), "Снова дома");
    EXPECT_EQ(screen.attr(1, 22), 0x0A);
    EXPECT_EQ(screen.attr(1, 3), 0x8C);
    tmux.send_text("z");
    ASSERT_TRUE(tmux.wait_for_text("ended")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    screen = tmux.capture();
    EXPECT_EQ(screen.text().find("Снова дома"), std::string::npos) << screen.text();
    EXPECT_NE(screen.text().find("\nlearner-line\n"), std::string::npos) << screen.text();

    // A tool alone: its last screen stands, the shell goes on below it.
    tmux.send_text(program_path("console_probe") + "; echo ended-alone");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:"));
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    tmux.send_bytes("y\rkq");
    ASSERT_TRUE(tmux.wait_for_text("ended-alone")) << tmux.capture().text();
    screen = tmux.capture();
    EXPECT_EQ(screen.row(1), padded("Проверка консоли: жёлтый на синем"));
    EXPECT_EQ(screen.row_trimmed(20), "Нажмите q для выхода");
    // The shell goes on right below the last row in use, nothing scrolled.
    EXPECT_EQ(screen.row_trimmed(21), "ended-alone");
    EXPECT_EQ(screen.attr(1, 21), -1);  // the terminal's own colours again
}

TEST(TerminalConsole, CtrlZSuspendsTheWholeRunAndFgRepaintsIt) {
    TempDir folder;
    TmuxSession tmux("exec sh", shell_options());
    ASSERT_TRUE(tmux.wait_for_text("$"));
    tmux.send_text("stty -g > " + folder.file("before"));
    tmux.send_key("Enter");
    // The probe started by a session: both programs stop together, and come back together.
    tmux.send_text(program_path("terminal_starter"));
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    tmux.send_text("ab");
    ASSERT_TRUE(tmux.wait_for_text("строку:ab"));
    tmux.send_key("C-z");
    ASSERT_TRUE(tmux.wait_for_text("Stopped")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_TRUE(tmux.cursor().visible);
    tmux.send_text("stty -g > " + folder.file("stopped"));
    tmux.send_key("Enter");
    ASSERT_TRUE(eventually([&] { return !read_file(folder.file("stopped")).empty(); }));
    EXPECT_EQ(read_file(folder.file("before")), read_file(folder.file("stopped")));

    tmux.send_text("fg");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Проверка консоли")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "1");
    PaneCapture screen = tmux.capture();
    EXPECT_EQ(screen.row(1), padded("Проверка консоли: жёлтый на синем"));
    EXPECT_EQ(screen.attr(1, 1), 0x1E);
    EXPECT_EQ(screen.row_trimmed(2), "Введите строку:ab");
    EXPECT_EQ(tmux.cursor().x, 18);
    tmux.send_bytes("c\rkq");
    ASSERT_TRUE(tmux.wait_for_text("Снова дома")) << tmux.capture().text();
    EXPECT_EQ(tmux.capture().row_trimmed(3), "[abc]");
    tmux.send_text("z");
    ASSERT_TRUE(eventually([&] { return tmux.query("#{alternate_on}") == "0"; }));
    tmux.send_text("echo \"status $?\"");
    tmux.send_key("Enter");
    // The echo may have been typed while the program was ending: only its output counts.
    EXPECT_TRUE(tmux.wait_for_text("status 0\n")) << tmux.capture().text();
}

TEST(TerminalConsole, AStopSentToOneProgramStopsTheWholeRun) {
    // kill -TSTP from outside, to the started program or to its starter alone: the run stops
    // as on Ctrl-Z, the terminal given back, and fg brings the whole of it back.
    for (bool to_starter : {false, true}) {
        SCOPED_TRACE(to_starter ? "to the starter" : "to the started program");
        TempDir folder;
        TmuxSession tmux("exec sh", shell_options());
        ASSERT_TRUE(tmux.wait_for_text("$"));
        tmux.send_text("stty -g > " + folder.file("before") + "; " +
                       program_path("terminal_starter"));
        tmux.send_key("Enter");
        ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
        kill(end_of_chain(tmux.pane_pid(), to_starter), SIGTSTP);
        ASSERT_TRUE(tmux.wait_for_text("Stopped")) << tmux.capture().text();
        EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
        EXPECT_TRUE(tmux.cursor().visible);
        tmux.send_text("stty -g > " + folder.file("stopped"));
        tmux.send_key("Enter");
        ASSERT_TRUE(eventually([&] { return !read_file(folder.file("stopped")).empty(); }))
            << tmux.capture().text();
        EXPECT_EQ(read_file(folder.file("before")), read_file(folder.file("stopped")));

        tmux.send_text("fg");
        tmux.send_key("Enter");
        ASSERT_TRUE(tmux.wait_for_text("Проверка консоли")) << tmux.capture().text();
        EXPECT_EQ(tmux.query("#{alternate_on}"), "1");
        tmux.send_bytes("c\rkq");
        ASSERT_TRUE(tmux.wait_for_text("Снова дома")) << tmux.capture().text();
        tmux.send_text("z");
        ASSERT_TRUE(eventually([&] { return tmux.query("#{alternate_on}") == "0"; }));
    }
}

TEST(TerminalConsole, TmuxKeepsNoQuestionOfOursAsThePanesTitle) {
    // tmux takes a string it does not know for the pane's title, shown in its status line.
    TmuxSession tmux(program_path("console_probe"));
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{pane_title}").find("Gi="), std::string::npos)
        << tmux.query("#{pane_title}");
    tmux.send_bytes("x\rkq");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
}

TEST(TerminalConsole, KeysTypedAheadReachTheProgramThatReadsNext) {
    // All at once: the probe takes "x", Enter, "k" and "q" and ends; "z" is left for the
    // starter, which ends on it.
    TmuxSession tmux(program_path("terminal_starter"));
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    tmux.send_bytes("x\rkqz");
    EXPECT_EQ(tmux.wait_for_exit(), 0) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
}

TEST(TerminalConsole, ATruecolorTerminalGetsThePaletteColoursExactly) {
    TmuxOptions options;
    options.environment = {{"COLORTERM", "truecolor"}};
    TmuxSession tmux(program_path("console_probe"), options);
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    tmux.send_bytes("ab\r");
    ASSERT_TRUE(tmux.wait_for_text("[ab]"));
    PaneCapture screen = tmux.capture();
    EXPECT_EQ(screen.attr(1, 1), 0x1E);  // 24-bit colours that are the palette's own
    EXPECT_EQ(screen.attr(1, 3), 0x8C);
    EXPECT_EQ(screen.attr(1, 4), 0x0B);
    EXPECT_EQ(screen.attr(50, 4), 0x07);
}

TEST(TerminalConsole, ATerminalOf24RowsShowsTheTextScreensRowsThatMatter) {
    TmuxOptions options;
    options.rows = 24;
    TmuxSession tmux(program_path("binoct"), options);
    ASSERT_TRUE(tmux.wait_for_text("Переведете сами ? (y/n)")) << tmux.capture().text();
    EXPECT_EQ(tmux.capture().text().find("Окно"), std::string::npos);
    tmux.send_text("n");
    tmux.send_text("1011\r101\r");
    ASSERT_TRUE(tmux.wait_for_text("Продолжить ? (y/n)")) << tmux.capture().text();
    // Row 25 is blank and the cursor above it: rows 1 to 24.
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1), "Введите целую часть двоичного числа:");
    EXPECT_EQ(pane.row_trimmed(14), "Продолжить ? (y/n)");
    EXPECT_EQ(pane.attr(1, 1), 0x03);
    // The question repeats on other keys, a row each, until the cursor is on row 25: rows 2
    // to 25, the first row left behind.
    tmux.send_text("xxxxxxxxxx");
    ASSERT_TRUE(eventually([&] { return tmux.capture().row_trimmed(1) == "1011"; }))
        << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(2), "Введите дробную часть двоичного числа:");
    EXPECT_EQ(pane.row_trimmed(23), "Продолжить ? (y/n)");
    EXPECT_EQ(pane.row_trimmed(24), "");
    EXPECT_EQ(tmux.cursor().y, 24);
    // Scrolled on the screen itself, the terminal follows.
    tmux.send_text("x");
    ASSERT_TRUE(eventually([&] {
        return tmux.capture().row_trimmed(1) == "Введите дробную часть двоичного числа:";
    })) << tmux.capture().text();
    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(tmux.capture().row_trimmed(1), "Введите дробную часть двоичного числа:");
    EXPECT_EQ(tmux.cursor().y, 24);  // the row after the last in use
}

TEST(TerminalConsole, AToolAloneEndsWithThePromptRightBelowItsLastRow) {
    TmuxSession tmux(program_path("binoct"));
    ASSERT_TRUE(tmux.wait_for_text("Переведете сами ? (y/n)")) << tmux.capture().text();
    tmux.send_text("n1011\r101\r");
    ASSERT_TRUE(tmux.wait_for_text("Продолжить ? (y/n)")) << tmux.capture().text();
    tmux.send_text("n");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    // Nothing scrolled away: the first row stands, the prompt goes on row 15.
    PaneCapture pane = tmux.capture();
    EXPECT_EQ(pane.row_trimmed(1), "Введите целую часть двоичного числа:");
    EXPECT_EQ(pane.row_trimmed(14), "Продолжить ? (y/n)");
    PaneCursor cursor = tmux.cursor();
    EXPECT_EQ(cursor.y, 15);
    EXPECT_EQ(cursor.x, 1);
    EXPECT_TRUE(cursor.visible);
}

TEST(TerminalConsole, InATerminalWithoutAnAlternateScreenASessionLeavesNothingPainted) {
    TmuxSession tmux("exec sh", shell_options());
    ASSERT_TRUE(tmux.wait_for_text("$"));
    tmux.tmux({"set-option", "-w", "-t", "main", "alternate-screen", "off"});
    tmux.send_text("echo learner-line; " + program_path("terminal_starter") + "; echo ended");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:")) << tmux.capture().text();
    tmux.send_bytes("x\rkqz");
    ASSERT_TRUE(tmux.wait_for_text("ended")) << tmux.capture().text();
    PaneCapture pane = tmux.capture();
    // The session's screen was cleared as it left; the shell goes on at the top, in the
    // terminal's own colours.
    EXPECT_EQ(pane.text().find("Снова дома"), std::string::npos) << pane.text();
    EXPECT_EQ(pane.text().find("Проверка консоли"), std::string::npos) << pane.text();
    int row = 1;
    while (row <= pane.rows() && pane.row_trimmed(row) != "ended")
        ++row;
    ASSERT_LE(row, pane.rows()) << pane.text();
    EXPECT_LE(row, 2);
    EXPECT_EQ(pane.attr(1, row), -1);
    for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(pane.cell(column, row + 1).background, -1) << column;

    // A tool alone still leaves its last screen standing.
    tmux.send_text(program_path("console_probe") + "; echo ended-alone");
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text("Введите строку:"));
    tmux.send_bytes("y\rkq");
    ASSERT_TRUE(tmux.wait_for_text("ended-alone")) << tmux.capture().text();
    pane = tmux.capture();
    EXPECT_EQ(pane.row(1), padded("Проверка консоли: жёлтый на синем"));
    EXPECT_EQ(pane.row_trimmed(21), "ended-alone");
    EXPECT_EQ(pane.attr(1, 21), -1);
}
