// The console as a program sees it: the real console_probe run headless with keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/temp_dir.h"

using namespace tutor_test;

TEST(HeadlessConsole, ShowsTextColoursAndInputAsWritten) {
    // The delete byte rubs out the 2, so the line read is "Жук 13"; then come Enter, the Up arrow,
    // which row 5 reports as scan 72, and the closing q. The literal is split after \x7f because a
    // 3 right behind it would be taken as another digit of the escape.
    RunResult run = run_headless("console_probe",
                                 "Жук 12\x7f"
                                 "3\r\x1b[Aq");
    ASSERT_EQ(run.exit_code, 0) << run.error_output;
    ASSERT_EQ(run.snapshots.size(), 1u);
    const Snapshot& s = run.last();
    EXPECT_EQ(s.row(1), padded("Проверка консоли: жёлтый на синем"));
    EXPECT_EQ(s.attr(1, 1), 0x1E);
    EXPECT_EQ(s.row_trimmed(2), "Введите строку:Жук 13");
    // The prompt fills columns 1 to 15, so column 16 holds the first echoed letter.
    EXPECT_EQ(s.attr(16, 2), 0x0A);  // the echo is in the colour in force
    EXPECT_EQ(s.row_trimmed(3), "[Жук 13]");
    EXPECT_EQ(s.attr(1, 3), 0x8C);  // light red, blinking
    EXPECT_EQ(s.row_trimmed(5), "key 0 scan 72");
    // substr counts from 0 while attr counts from 1: these 20 characters are columns 41 to 60, the
    // width at which the text wraps.
    EXPECT_EQ(s.row(10).substr(40, 20), "window text that wra");
    EXPECT_EQ(s.row(11).substr(40, 20), "ps and scrolls insid");
    EXPECT_EQ(s.row(12).substr(40, 20), "e                   ");
    EXPECT_EQ(s.attr(41, 12), 0x2F);
    EXPECT_EQ(s.attr(60, 12), 0x27);  // cleared before the white text
    // Column 61 is one past the wrapped text and keeps 0x07, so neither the clearing nor the
    // writing has run over its right edge.
    EXPECT_EQ(s.attr(61, 12), 0x07);
    EXPECT_EQ(s.row_trimmed(20), "Нажмите q для выхода");
}

TEST(HeadlessConsole, EndOfInputIsRuntimeError100AfterASnapshot) {
    RunResult run = run_headless("console_probe", "abc");
    EXPECT_EQ(run.exit_code, 100);
    EXPECT_NE(run.error_output.find("Runtime error 100"), std::string::npos);
    ASSERT_EQ(run.snapshots.size(), 1u);
    EXPECT_EQ(run.last().row_trimmed(2), "Введите строку:abc");
}

TEST(HeadlessConsole, CtrlCEndsTheProgram) {
    // The bytes after \x03 must not be echoed: row 2 stops at "ab".
    RunResult run = run_headless("console_probe", "ab\x03zzz\r");
    EXPECT_EQ(run.exit_code, 130);
    ASSERT_EQ(run.snapshots.size(), 1u);
    EXPECT_EQ(run.last().row_trimmed(2), "Введите строку:ab");
}

TEST(HeadlessConsole, ASnapshotThatCannotBeWrittenIsSaidAndFailsTheRun) {
    TempDir folder;
    // The unnamed stream closes at the end of this statement, so the file is complete before a run
    // is pointed at it.
    std::ofstream(folder.file("a-file")) << "not a folder";
    for (std::string directory : {folder.file("missing"), folder.file("a-file")}) {
        SCOPED_TRACE(directory);
        RunOptions options;
        options.environment = {{"TUTOR_SNAPSHOT", directory}};
        RunResult run = run_headless("console_probe", "x\rkq", options);
        EXPECT_EQ(run.exit_code, 74);
        EXPECT_NE(run.error_output.find("console_probe: cannot write its screen to " + directory),
                  std::string::npos)
            << run.error_output;
    }
}
