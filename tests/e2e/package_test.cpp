// The whole package from the shell, as a learner drives it: the real `tutor` of the build
// with the real companions and tools beside it, run headless with keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/tutor_harness.h"

namespace {

using namespace tutor_test;

// A program the shell would pass over in silence fails the test instead, named.
#define REQUIRE_PROGRAMS(...) ASSERT_TRUE(programs_built({__VA_ARGS__}))

// The opening program takes the first key, then the four theory pages one each.
const std::string kToMainMenu = " " + page_keys(4);
// help and table: a key for each of their pages.
const std::string kHelpPages = "   ";
const std::string kTablePages = "  ";

// How each tool is walked through one number in demonstration mode and ended with "n".
struct ToolCase {
    std::string program;
    int main_item;  // the section's item in the main menu
    int pages;      // the section's pages
    int item;       // the tool's item in the section menu
    const MenuLabels* menu;
    std::string keys;
};

const std::string kDecimalToBase = "n1\r    n";  // four key waits: digits, parts, result
const std::string kBaseToDecimal = "n1\r1\r n";  // a key after the result line
const std::string kBinaryGroups = "n1\r1\rn";

std::vector<ToolCase> tool_cases() {
    return {
        {"decbin", 4, 2, 4, &kFromDecimalMenu, kDecimalToBase},
        {"decoct", 4, 2, 5, &kFromDecimalMenu, kDecimalToBase},
        {"dechex", 4, 2, 6, &kFromDecimalMenu, kDecimalToBase},
        {"bindec", 5, 1, 4, &kToDecimalMenu, kBaseToDecimal},
        {"octdec", 5, 1, 5, &kToDecimalMenu, kBaseToDecimal},
        {"hexdec", 5, 1, 6, &kToDecimalMenu, kBaseToDecimal},
        {"binoct", 6, 1, 3, &kBinaryOctHexMenu, kBinaryGroups},
        {"binhex", 6, 1, 4, &kBinaryOctHexMenu, kBinaryGroups},
        {"octbin", 6, 1, 5, &kBinaryOctHexMenu, kBinaryGroups},
        {"hexbin", 6, 1, 6, &kBinaryOctHexMenu, kBinaryGroups},
    };
}

void PrintTo(const ToolCase& tool, std::ostream* out) {
    *out << tool.program;
}

// Whether `screen` shows `program`'s last screen everywhere but under the menu's block.
testing::AssertionResult stands_over(const Snapshot& screen, const Snapshot& program,
                                     const MenuLabels& menu, int column) {
    for (int row = 1; row <= 25; ++row) {
        bool menu_row = row >= kMenuTop && row <= menu_bottom(menu);
        std::string shown = menu_row ? columns(screen.row(row), 1, column - 1) +
                                           columns(screen.row(row), column + 25, 80)
                                     : screen.row(row);
        std::string left = menu_row ? columns(program.row(row), 1, column - 1) +
                                          columns(program.row(row), column + 25, 80)
                                    : program.row(row);
        if (shown != left) {
            return testing::AssertionFailure() << "row " << row << " shows [" << shown << "], "
                                               << program.program << " left [" << left << "]";
        }
    }
    return testing::AssertionSuccess();
}

int count_of(const std::string& text, std::string_view what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

bool shows(const Snapshot& screen, std::string_view text) {
    return screen.text().find(text) != std::string::npos;
}

TEST(Package, TheRoadOfOneConversion) {
    REQUIRE_PROGRAMS("opening", "hexdec");
    const std::string to_tool = kToMainMenu + choose(1, 5) + page_keys(1) + choose(1, 6);
    const std::string conversion = "n1a\r8\r n";

    RunResult run = run_headless("tutor", to_tool + conversion);
    ASSERT_EQ(run.of("hexdec").size(), 1u) << run.error_output;
    const Snapshot& hexdec = *run.of("hexdec")[0];
    EXPECT_TRUE(shows(hexdec, "1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01")) << hexdec.text();
    EXPECT_TRUE(shows(hexdec, "Продолжить ? (y/n)")) << hexdec.text();
    // Back in the section: its menu over the tool's last screen, the same item highlighted.
    ASSERT_EQ(run.last().program, "tutor");
    EXPECT_TRUE(shows_menu(run.last(), kToDecimalMenu, kSectionColumn, 6));
    EXPECT_TRUE(stands_over(run.last(), hexdec, kToDecimalMenu, kSectionColumn));

    // "Выход": the main menu with its item 7 on a blank screen, and Enter ends the shell.
    RunResult left = run_headless("tutor", to_tool + conversion + choose(6, 7));
    EXPECT_TRUE(shows_only_menu(left.last(), kMainMenu, kMainColumn, 7));
    RunResult ended = run_headless("tutor", to_tool + conversion + choose(6, 7) + "\r");
    EXPECT_EQ(ended.exit_code, 0) << ended.error_output;
    EXPECT_EQ(ended.error_output, "");
}

// Ctrl-C ends the program that is running: a tool gives the learner back to its menu, the
// shell's own menu ends the package.
TEST(Package, CtrlCEndsTheToolAndTheMenuComesBack) {
    REQUIRE_PROGRAMS("opening", "hexdec");
    const std::string to_tool = kToMainMenu + choose(1, 5) + page_keys(1) + choose(1, 6);
    RunResult run = run_headless("tutor", to_tool + "n1a\x03");
    ASSERT_EQ(run.of("hexdec").size(), 1u) << run.error_output;
    EXPECT_TRUE(shows_menu(run.last(), kToDecimalMenu, kSectionColumn, 6));
    EXPECT_TRUE(stands_over(run.last(), *run.of("hexdec")[0], kToDecimalMenu, kSectionColumn));
    EXPECT_EQ(run_headless("tutor", kToMainMenu + "\x03").exit_code, 130);
}

class Tool : public testing::TestWithParam<ToolCase> {};

TEST_P(Tool, StartsFromItsItemAndTheMenuComesBackOverIt) {
    const ToolCase& tool = GetParam();
    REQUIRE_PROGRAMS("opening", std::string_view(tool.program));
    RunResult run =
        run_headless("tutor", kToMainMenu + choose(1, tool.main_item) + page_keys(tool.pages) +
                                  choose(1, tool.item) + tool.keys);
    ASSERT_EQ(run.of(tool.program).size(), 1u) << run.error_output;
    // The tool ended on "n", not on the end of the keys: only the shell ran out of them.
    EXPECT_EQ(count_of(run.error_output, "Runtime error"), 1) << run.error_output;
    const Snapshot& last = *run.of(tool.program)[0];
    EXPECT_FALSE(last.graphics()) << "a tool is to end in text mode";
    EXPECT_TRUE(shows_menu(run.last(), *tool.menu, kSectionColumn, tool.item));
    EXPECT_TRUE(stands_over(run.last(), last, *tool.menu, kSectionColumn));
}

INSTANTIATE_TEST_SUITE_P(Package, Tool, testing::ValuesIn(tool_cases()),
                         [](const auto& test) { return test.param.program; });

TEST(Package, HelpAndTableFromTheMainMenu) {
    REQUIRE_PROGRAMS("opening", "help", "table");
    for (auto [program, item] : {std::pair<std::string, int>{"help", 1}, {"table", 3}}) {
        const std::string& pages = program == "help" ? kHelpPages : kTablePages;
        RunResult run = run_headless("tutor", kToMainMenu + choose(1, item) + pages);
        ASSERT_EQ(run.of(program).size(), 1u) << program << run.error_output;
        const Snapshot& last = *run.of(program)[0];
        EXPECT_FALSE(last.graphics()) << program;
        EXPECT_TRUE(shows_menu(run.last(), kMainMenu, kMainColumn, item)) << program;
        EXPECT_TRUE(stands_over(run.last(), last, kMainMenu, kMainColumn)) << program;
    }
}

TEST(Package, OpeningRunsFirstThenTheTheoryPages) {
    REQUIRE_PROGRAMS("opening");
    RunResult run = run_headless("tutor", " ");
    ASSERT_EQ(run.snapshots.size(), 2u) << run.error_output;
    EXPECT_EQ(run.snapshots[0].program, "opening");
    EXPECT_TRUE(shows_page(run.last(), shell::TheoryPages[0]));
}

// Every item of every section menu, with the real programs, in one visit per section.
struct SectionVisit {
    std::string name;
    int main_item;
    int pages;
    std::vector<std::string> items;  // by item, all but the last ("Выход"): a program, or "pages"
};

void PrintTo(const SectionVisit& visit, std::ostream* out) {
    *out << visit.name;
}

class SectionVisitTest : public testing::TestWithParam<SectionVisit> {};

TEST_P(SectionVisitTest, EveryItemWorksWithTheRealPrograms) {
    const SectionVisit& visit = GetParam();
    for (const std::string& item : visit.items) {
        if (item != "pages") {
            REQUIRE_PROGRAMS(item);
        }
    }
    std::string keys = kToMainMenu + choose(1, visit.main_item) + page_keys(visit.pages);
    std::vector<std::string> expected = {"opening"};
    int highlighted = 1;
    const int last = static_cast<int>(visit.items.size()) + 1;
    for (int item = 1; item < last; ++item) {
        const std::string& does = visit.items[static_cast<std::size_t>(item - 1)];
        keys += choose(highlighted, item, last);
        highlighted = item;
        if (does == "pages") {
            keys += page_keys(visit.pages);
            highlighted = 1;
            continue;
        }
        expected.push_back(does);
        if (does == "help" || does == "table") {
            keys += does == "help" ? kHelpPages : kTablePages;
        } else {
            for (const ToolCase& tool : tool_cases()) {
                if (tool.program == does)
                    keys += tool.keys;
            }
        }
    }
    keys += choose(highlighted, last, last) + "\r";  // "Выход", then "Выход" of the main menu
    expected.push_back("tutor");

    RunResult run = run_headless("tutor", keys);
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    EXPECT_EQ(run.error_output, "");
    std::vector<std::string> started;
    for (const Snapshot& s : run.snapshots)
        started.push_back(s.program);
    EXPECT_EQ(started, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Package, SectionVisitTest,
    testing::Values(
        SectionVisit{"FromDecimal", 4, 2, {"help", "pages", "table", "decbin", "decoct", "dechex"}},
        SectionVisit{"ToDecimal", 5, 1, {"help", "pages", "table", "bindec", "octdec", "hexdec"}},
        SectionVisit{
            "BinaryOctHex", 6, 1, {"help", "table", "binoct", "binhex", "octbin", "hexbin"}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
