// Every companion ends on any one key a page (help has three, table two, opening one), and
// leaves the screen in 80 x 25 colour text mode for the shell to draw its menu over.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"
#include "tests/support/live_screen.h"

using namespace tutor_test;

namespace {

// The pages a companion shows, each ended by one key.
int pages_of(std::string_view program) {
    return program == "opening" ? 1 : program == "help" ? 3 : 2;
}

}  // namespace

TEST(Companions, EndOnAnyKeyInTextMode) {
    struct Key {
        std::string_view name, bytes;
    };
    const Key keys[] = {{"letter", "x"},   {"Enter", keys::kEnter},   {"Up", keys::kUp},
                        {"F1", keys::kF1}, {"Escape", keys::kEscape}, {"Cyrillic", "ж"}};
    for (std::string_view program : {"opening", "help", "table"}) {
        for (const Key& key : keys) {
            SCOPED_TRACE(std::string(program) + ", " + std::string(key.name));
            RunOptions options;
            options.timeout_ms = 5000;  // well before opening would end by itself
            std::string typed;
            for (int page = 0; page < pages_of(program); ++page)
                typed += key.bytes;
            RunResult run = run_headless(program, typed, options);
            EXPECT_EQ(run.exit_code, 0) << run.error_output;
            EXPECT_EQ(run.error_output, "");
            ASSERT_EQ(run.snapshots.size(), 1u);
            EXPECT_FALSE(run.last().graphics());
        }
    }
}

TEST(Companions, HelpAndTableLeaveTextModeWhateverModeTheyFind) {
    for (std::string_view program : {"help", "table"}) {
        SCOPED_TRACE(program);
        LiveScreen run(program, {},
                       [](console::Screen& screen) { screen.mode = console::VideoMode::Graphics; });
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_until(
            [](const LiveScreen& s) { return s.row(24).find("Нажмите") != std::string::npos; },
            5000));
        EXPECT_EQ(run.screen().mode, console::VideoMode::Text);
        const int pages = pages_of(program);
        for (int page = 2; page <= pages; ++page) {
            run.press("x");
            const std::string title =
                "(" + std::to_string(page) + " из " + std::to_string(pages) + ")";
            ASSERT_TRUE(run.wait_until(
                [&](const LiveScreen& s) { return s.row(1).find(title) != std::string::npos; },
                5000));
        }
        run.press("x");
        EXPECT_EQ(run.wait_for_exit(2000), 0);
        EXPECT_EQ(run.screen().mode, console::VideoMode::Text);
    }
}
