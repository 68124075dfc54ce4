// How a run ends under faults and still gives the learner's terminal back: ending signals
// that come close together, and a starter that is killed while the program it started runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/deadline.h"
#include "tests/support/headless_run.h"
#include "tests/support/played_terminal.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

using namespace tutor_test;

namespace {

constexpr std::string_view kPrompt = "Введите строку:";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

TEST(TerminalEndings, ASecondEndingSignalWaitsUntilTheFirstHasGivenTheTerminalBack) {
    // A session with a program it started, on a terminal whose output the test can hold up:
    // the first signal's handler is then caught in the middle of giving the terminal back,
    // and the second comes just then.
    PlayedTerminalOptions options;
    options.answers = "\x1b[?62;22c";
    PlayedTerminal terminal(program_path("terminal_starter"), options);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.read_until([](std::string_view shown) {
        return shown.find(kPrompt) != std::string_view::npos;
    })) << terminal.shown();

    terminal.hold_output(true);
    kill(terminal.pid(), SIGTERM);
    EXPECT_TRUE(eventually([&] { return system_call_of(terminal.pid()) == SYS_write; }, 10000))
        << "the handler never came to write";
    kill(terminal.pid(), SIGHUP);
    terminal.hold_output(false);

    EXPECT_EQ(terminal.wait_for_exit(), 128 + SIGTERM);  // the first signal ends it
    EXPECT_TRUE(is_learners_mode(terminal.mode()));
    std::string_view shown = terminal.shown();
    EXPECT_NE(shown.find(kLeaveAlternateScreen), std::string_view::npos);
    EXPECT_NE(shown.find(kShowCursor), std::string_view::npos);
}

TEST(TerminalEndings, AnEndingSignalDuringTheStartUpQueriesGivesTheTerminalBack) {
    // The output held from the start: the program waits in the writing of its queries, with
    // the terminal raw already, when the signal comes.
    PlayedTerminalOptions options;
    options.output_held = true;
    PlayedTerminal terminal(program_path("console_probe"), options);
    ASSERT_TRUE(terminal.started());
    EXPECT_TRUE(eventually([&] { return system_call_of(terminal.pid()) == SYS_write; }, 10000))
        << "it never came to write";
    EXPECT_FALSE(is_learners_mode(terminal.mode())) << "it did not take the terminal first";
    kill(terminal.pid(), SIGTERM);
    terminal.hold_output(false);
    EXPECT_EQ(terminal.wait_for_exit(), 128 + SIGTERM);
    EXPECT_TRUE(is_learners_mode(terminal.mode()));
}

namespace {

// A learner's shell in tmux that runs `program`, noting the terminal's mode before it and its
// exit status after it in files: the status goes to a file, as what the shell writes the moment
// the run dies may land on the alternate screen, before a started program has left it.
struct ShellRun {
    explicit ShellRun(const std::string& program) : tmux("exec sh", shell_options()) {
        EXPECT_TRUE(tmux.wait_for_text("$"));
        tmux.send_text("stty -g > " + folder.file("before") + "; " + program_path(program) +
                       "; echo $? > " + folder.file("status"));
        tmux.send_key("Enter");
    }
    static TmuxOptions shell_options() {
        TmuxOptions options;
        options.environment = {{"PS1", "$ "}, {"ENV", ""}};
        return options;
    }
    // Once the run was killed: the learner's shell has the terminal as it was, the normal
    // screen and the cursor shown, and nothing of the run writes later.
    void expect_terminal_given_back() {
        EXPECT_TRUE(eventually([&] { return read_file(folder.file("status")) == "137\n"; }));
        EXPECT_TRUE(eventually([&] { return tmux.query("#{alternate_on}") == "0"; }));
        EXPECT_TRUE(eventually([&] { return tmux.cursor().visible; }));
        tmux.send_text("stty -g > " + folder.file("after") + "; echo typed back");
        tmux.send_key("Enter");
        ASSERT_TRUE(tmux.wait_for_text("\ntyped back\n")) << tmux.capture().text();
        EXPECT_EQ(read_file(folder.file("before")), read_file(folder.file("after")));
        EXPECT_EQ(tmux.capture(30).text().find("Runtime error"), std::string::npos)
            << tmux.capture(30).text();
    }

    TempDir folder;
    TmuxSession tmux;
};

}  // namespace

TEST(TerminalEndings, AStartedProgramEndsWithItsStarterAndGivesTheTerminalBack) {
    ShellRun run("terminal_starter");
    ASSERT_TRUE(run.tmux.wait_for_text(kPrompt)) << run.tmux.capture().text();
    const pid_t probe = end_of_chain(run.tmux.pane_pid());
    const pid_t starter = end_of_chain(run.tmux.pane_pid(), true);
    ASSERT_NE(probe, starter);
    kill(starter, SIGKILL);  // nothing of the starter's own can run now
    EXPECT_TRUE(eventually([&] { return has_ended(probe); })) << "the started program runs on";
    run.expect_terminal_given_back();
}

TEST(TerminalEndings, ARunWhoseFirstProgramIsKilledGivesTheTerminalBack) {
    // kill -9, as the out-of-memory killer sends it, to tutor on a theory page: nothing of its
    // own can run, and no other program of the run is there to give the terminal back.
    ShellRun run("tutor");
    ASSERT_TRUE(run.tmux.wait_for_text("СИСТЕМЫ СЧИСЛЕНИЯ")) << run.tmux.capture().text();
    run.tmux.send_text(" ");
    ASSERT_TRUE(run.tmux.wait_for_text("ТЬМА")) << run.tmux.capture().text();
    // The page is tutor's own: the opening has ended.
    kill(end_of_chain(run.tmux.pane_pid()), SIGKILL);
    run.expect_terminal_given_back();
}
