// The shell as the learner sees it: a copy of `tutor` run headless with keys, beside the
// stand-in programs each test chooses, and its screens compared with what is to be shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/pages.h"
#include "shell/programs.h"
#include "tests/shell/tutor_harness.h"

namespace {

using namespace tutor_test;
namespace fs = std::filesystem;

const std::string kFourPages = page_keys(4);

// The variable goes through the run's environment, so only that one run of `tutor` is without
// graphics and the test process itself is unchanged.
RunOptions graphics_off() {
    RunOptions options;
    options.environment = {{"TUTOR_GRAPHICS", "off"}};
    return options;
}

// The screen `tutor` shows when its input ends.
Snapshot shell_screen(const RunResult& run) {
    // These tests stop sending keys while `tutor` still waits for one, so running out of input
    // with error 100 is the expected end here. A run that leaves through "Выход" ends with 0 and
    // must not be passed to this function.
    EXPECT_EQ(run.exit_code, 100) << run.error_output;
    EXPECT_NE(run.error_output.find("Runtime error 100"), std::string::npos);
    // last() needs a snapshot to give. With none, an empty Snapshot goes back and the caller's own
    // comparison runs on it.
    if (run.snapshots.empty())
        return {};
    return run.last();
}

// The number of blanks decides which page is left standing: with shown = 2, two blanks dismiss
// pages 1 and 2, the input ends, and page 3 is the screen recorded.
TEST(TheoryPages, ComeInOrderOneKeyEach) {
    Installation tutor;
    for (int shown = 0; shown < 4; ++shown) {
        RunResult run = tutor.run(page_keys(shown));
        // With `tutor` alone in its folder no other program can add a snapshot, so the one
        // recorded is its own last screen.
        ASSERT_EQ(run.snapshots.size(), 1u);
        EXPECT_TRUE(
            shows_page(shell_screen(run), shell::TheoryPages[static_cast<std::size_t>(shown)]))
            << "page " << shown + 1;
    }
}

// A few rows of each page as the learner is to read them, on the screen itself.
TEST(TheoryPages, ShowTheirQuotedRowsWhereTheyBelong) {
    // The rows are written out here rather than taken from shell::TheoryPages, so a slip in those
    // tables shows up. shows_page compares with the tables themselves and could not notice it.
    struct Row {
        int page;  // 1..4
        int row;
        std::string text;
        std::uint8_t colour;
    };
    const std::vector<Row> rows = {
        {1, 9, "     I - 1   V - 5   X - 10   L - 50   C -100   D - 500   M - 1000", 0x0A},
        {1, 14, "             1000+(1000-100)+50+10+10+10+(10-1)=1989", 0x0A},
        {2, 4, "                         1,2,3,4,5,6,7,8,9,0", 0x0A},
        {2, 11, "              X=E(r)E(r-1)E(r-2)..E(2)E(1)E(0),E(-1)E(-2)..", 0x0A},
        {2, 18, " 173,625 = 1 * 10^2 + 7 * 10^1 + 3 * 10^0 + 6 * 10^-1 + 2 * 10^-2 + 5 * 10^-3",
         0x0A},
        {3, 4, "      Например,двоичное число:", 0x0C},
        {3, 16, "      (255.5)O = 2*8^2+5*8^1+5*8^0+5*8^(-1) = (173.625)D", 0x0A},
        {4, 8, "      (AD.A)H = 10*16^1+13*16^0+10*16^(-1) = 173.625", 0x0A},
        {4, 15, "     0001 0111 0011 . 0110 0010 0101", 0x0A},
        {4, 19, "      Рассмотрим их:", 0x0E},
    };
    Installation tutor;
    for (const Row& r : rows) {
        // Page p is reached by dismissing the p - 1 pages before it.
        const Snapshot screen = shell_screen(tutor.run(page_keys(r.page - 1)));
        EXPECT_EQ(screen.row(r.row), padded(r.text)) << "page " << r.page << " row " << r.row;
        // The leading blanks take one byte each, so the byte index of the first other character is
        // also its distance from the left edge, even when Cyrillic follows. Adding 1 gives the
        // 1-based column: six blanks before "Рассмотрим" lead to column 7.
        EXPECT_EQ(screen.attr(static_cast<int>(r.text.find_first_not_of(' ')) + 1, r.row), r.colour)
            << "page " << r.page << " row " << r.row;
    }
}

// Such a key reaches the shell as two reads, a 0 and then a scan code, and a page is satisfied by
// either. An arrow put into a key string before the menu is up therefore counts as two page turns.
TEST(TheoryPages, AKeyWithoutACharacterTurnsTwoPages) {
    Installation tutor;
    // Page 1 takes the 0, page 2 at once the scan code: page 3 waits.
    EXPECT_TRUE(shows_page(shell_screen(tutor.run(keys::kDown)), shell::TheoryPages[2]));
    EXPECT_TRUE(shows_page(shell_screen(tutor.run(keys::kF1)), shell::TheoryPages[2]));
    // On page 4 the scan code goes to the menu, which ignores it: the highlight stays on 1.
    std::string down_on_page_four = page_keys(3) + std::string(keys::kDown);
    EXPECT_TRUE(shows_menu(shell_screen(tutor.run(down_on_page_four)), kMainMenu, kMainColumn, 1));
}

TEST(MainMenu, StandsOverTheLastPage) {
    Installation tutor;
    const Snapshot screen = shell_screen(tutor.run(kFourPages));
    // The menu has to be in place before the rows around it mean anything, hence ASSERT.
    ASSERT_TRUE(shows_menu(screen, kMainMenu, kMainColumn, 1));
    // Page 4 stays visible left and right of the block, above and below it.
    for (int row = 1; row <= 25; ++row) {
        std::string page = page_row(shell::TheoryPages[3], row);
        // The block covers rows 4 to 10 (4 + 7 - 1) and columns 25 to 49. On those rows the page
        // is compared in columns 1 to 24 and in the 31 columns from 50 to 80; elsewhere the whole
        // row counts.
        if (row >= kMenuTop && row <= menu_bottom(kMainMenu)) {
            EXPECT_EQ(columns(screen.row(row), 1, 24), columns(page, 1, 24)) << row;
            EXPECT_EQ(columns(screen.row(row), 50, 31), columns(page, 50, 31)) << row;
        } else {
            EXPECT_EQ(screen.row(row), page) << row;
        }
    }
}

// Each case is a fresh run that starts with item 1 highlighted. The last one crosses the top edge
// and turns back: 1, 7, 6, 7.
TEST(MainMenu, ArrowsMoveTheHighlightAndWrapAround) {
    struct Case {
        std::string keys;
        int highlighted;
    };
    const std::string up(keys::kUp), down(keys::kDown);
    const std::vector<Case> cases = {
        {down, 2},
        {up, 7},                                              // past the top
        {down + down + down + down + down + down, 7},         // to the bottom
        {down + down + down + down + down + down + down, 1},  // past the bottom
        {up + up + down, 7},
    };
    Installation tutor;
    for (const Case& c : cases) {
        EXPECT_TRUE(shows_menu(shell_screen(tutor.run(kFourPages + c.keys)), kMainMenu, kMainColumn,
                               c.highlighted))
            << c.highlighted;
    }
}

// The reference is a run that stops as soon as the menu is up, so any reaction to the extra keys
// shows as a difference from it. 'H' is 72 and 'P' is 80, the scan codes of Up and Down, and they
// may count as arrows only after a 0.
TEST(MainMenu, OtherKeysChangeNothing) {
    Installation tutor;
    const Snapshot untouched = shell_screen(tutor.run(kFourPages));
    // H and P carry the codes of the arrows' scan codes, but are plain characters.
    const std::vector<std::string> others = {"H",
                                             "P",
                                             "HP",
                                             std::string(keys::kEscape) + "x",
                                             "1q ",
                                             std::string(keys::kF1),
                                             std::string(keys::kLeft),
                                             std::string(keys::kRight),
                                             "\x1b[H" /* Home */};
    for (const std::string& keys : others) {
        const Snapshot screen = shell_screen(tutor.run(kFourPages + keys));
        EXPECT_EQ(screen.rows, untouched.rows) << keys;
        // A highlight that moved would leave the text as it was and show in the colours alone.
        EXPECT_EQ(screen.attrs, untouched.attrs) << keys;
    }
}

TEST(MainMenu, BeginningShowsTheSamePagesAgainThenItemOne) {
    Installation tutor;
    // Four blanks to the menu, then Down and Enter on "Начало". Blanks added after this dismiss
    // the pages of the second showing.
    const std::string beginning = kFourPages + choose(1, 2);
    for (int shown = 0; shown < 4; ++shown) {
        RunResult run = tutor.run(beginning + page_keys(shown));
        EXPECT_TRUE(
            shows_page(shell_screen(run), shell::TheoryPages[static_cast<std::size_t>(shown)]))
            << "page " << shown + 1;
    }
    // Moved to item 3 first: the menu after the pages has item 1 again.
    RunResult run = tutor.run(kFourPages + std::string(keys::kDown) + std::string(keys::kUp) +
                              choose(1, 2) + kFourPages);
    // Before the Enter the highlight goes 1, 2, 1, 2. The menu that follows the pages must not
    // keep item 2, the one just chosen.
    EXPECT_TRUE(shows_menu(shell_screen(run), kMainMenu, kMainColumn, 1));
    // The text around the menu must match too: page 4 lies under it again, as on the first visit.
    EXPECT_EQ(shell_screen(run).rows, shell_screen(tutor.run(kFourPages)).rows);
}

TEST(MainMenu, ExitEndsTheShellWithCodeZero) {
    Installation tutor;
    // Both ways of starting are tried, since the shell must leave the text screen behind whether
    // or not it could use graphics.
    for (std::string graphics : {"on", "off"}) {
        RunOptions options;
        if (graphics == "off")
            options.environment = {{"TUTOR_GRAPHICS", "off"}};
        // Up from item 1 wraps to item 7, "Выход". The result is checked directly and not through
        // shell_screen, which expects exit code 100.
        RunResult run =
            tutor.run(kFourPages + std::string(keys::kUp) + std::string(keys::kEnter), options);
        EXPECT_EQ(run.exit_code, 0) << graphics << ": " << run.error_output;
        EXPECT_EQ(run.error_output, "") << graphics;
        ASSERT_FALSE(run.snapshots.empty());
        EXPECT_FALSE(run.last().graphics()) << graphics;  // the text screen is back
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(run.last().row(row), padded("")) << row;
    }
}

TEST(StartUp, GraphicsFailureIsSaidOnTheFirstLine) {
    Installation tutor;
    tutor.add("opening", "stand_in");  // waits for a key and changes nothing
    RunResult run = tutor.run("", graphics_off());
    ASSERT_EQ(run.of("opening").size(), 1u);
    // of() gives a list of pointers. The reference is to the snapshot behind the first one, not to
    // the temporary list.
    const Snapshot& opening = *run.of("opening")[0];
    EXPECT_FALSE(opening.graphics());
    EXPECT_EQ(opening.row(1), padded("Graphics error:Graphics hardware not detected"));
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(opening.row(row), padded("")) << row;
    // Start-up goes on: the theory pages follow.
    EXPECT_TRUE(shows_page(shell_screen(run), shell::TheoryPages[0]));
}

// The counterpart of the failure case: graphics is on while the opening runs, and the first row is
// free of any error message.
TEST(StartUp, OpeningRunsOnTheGraphicsScreenThenThePagesFollow) {
    Installation tutor;
    tutor.add("opening", "stand_in");
    RunResult run = tutor.run(" ");  // the key ends the opening program
    ASSERT_EQ(run.of("opening").size(), 1u);
    const Snapshot& opening = *run.of("opening")[0];
    EXPECT_TRUE(opening.graphics());
    EXPECT_EQ(opening.row(1), padded(""));
    EXPECT_TRUE(shows_page(shell_screen(run), shell::TheoryPages[0]));
}

TEST(Companions, MenuComesBackOverTheirLastScreenWithTheSameItem) {
    struct Case {
        std::string program;
        int item;
    };
    Installation tutor;
    tutor.add_stand_ins({"help", "table"});
    for (const Case& c : {Case{"help", 1}, Case{"table", 3}}) {
        RunResult run = tutor.run(kFourPages + choose(1, c.item) + "q");
        ASSERT_EQ(run.of(c.program).size(), 1u) << c.program;
        const Snapshot screen = shell_screen(run);
        EXPECT_TRUE(shows_menu(screen, kMainMenu, kMainColumn, c.item)) << c.program;
        // The program's screen stands around the menu; nothing of the theory is left.
        EXPECT_EQ(columns(screen.row(4), 1, 24), columns(run.of(c.program)[0]->row(4), 1, 24));
        // Row 25 lies below the menu's block and row 1 above it, so both must still hold what the
        // program left there.
        EXPECT_EQ(screen.row(25), run.of(c.program)[0]->row(25));
        EXPECT_EQ(screen.attr(1, 1), 0x5B) << c.program;
    }
}

// No "q" follows the choice, because nothing is started that could take it. Page 4 must be gone as
// well: the screen is blank around the menu, and the chosen item stays highlighted.
TEST(Companions, AMissingProgramLeavesTheMenuOnABlankScreen) {
    Installation tutor;
    EXPECT_TRUE(shows_only_menu(shell_screen(tutor.run(kFourPages + choose(1, 1))), kMainMenu,
                                kMainColumn, 1));
    EXPECT_TRUE(shows_only_menu(shell_screen(tutor.run(kFourPages + choose(1, 3))), kMainMenu,
                                kMainColumn, 3));
}

TEST(Companions, AFileOfThatNameInTheCurrentFolderIsNotStarted) {
    Installation tutor;
    Installation elsewhere;  // the learner's current folder, holding planted programs
    // Each planted script creates this file when it runs, so its absence at the end shows that
    // none of them was started.
    fs::path mark = elsewhere.folder() / "started";
    // "opening" would be tried at start-up and "help" by the menu's first item, so the run passes
    // both places where a program could be picked up from the current folder.
    for (std::string name : {"opening", "help", "help.exe"}) {
        fs::path planted = elsewhere.folder() / name;
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete on disk, and no longer open for writing, before `tutor` runs. The quotes keep a
        // path with blanks in one piece.
        std::ofstream(planted) << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
        // Without the execute permission the scripts could not run in any case, and the test would
        // pass without proving anything.
        fs::permissions(planted, fs::perms::owner_all);
    }
    RunOptions in_elsewhere;
    in_elsewhere.working_directory = elsewhere.folder().string();
    RunResult run = tutor.run(kFourPages + choose(1, 1), in_elsewhere);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_TRUE(shows_only_menu(shell_screen(run), kMainMenu, kMainColumn, 1));
}

// The three sections, by their main-menu item.
struct SectionCase {
    // It becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    std::string name;
    int main_item;
    const MenuLabels* menu;
    // In the order they are shown. Their number is also the number of blanks that lead from the
    // first page to the section's menu.
    std::vector<shell::Page> pages;
    // What each item starts: a program, or "pages" (the pages again), or "" (back).
    std::vector<std::string> items;
};

// `items` must follow the order of the menu's labels, entry i standing for item i + 1. The tests
// also rely on seven items in each section, on items 4 and 6 being tools, and on the last entry
// being the way back.
std::vector<SectionCase> sections() {
    return {
        {"FromDecimal",
         4,
         &kFromDecimalMenu,
         {shell::FromDecimalPages[0], shell::FromDecimalPages[1]},
         {"help", "pages", "table", "decbin", "decoct", "dechex", ""}},
        {"ToDecimal",
         5,
         &kToDecimalMenu,
         {shell::ToDecimalPage},
         {"help", "pages", "table", "bindec", "octdec", "hexdec", ""}},
        {"BinaryOctHex",
         6,
         &kBinaryOctHexMenu,
         {shell::BinaryOctHexPage},
         {"help", "table", "binoct", "binhex", "octbin", "hexbin", ""}},
    };
}

// GoogleTest finds this by the argument's namespace and prints the name when a test fails; without
// it the report would show the bytes of the struct.
void PrintTo(const SectionCase& section, std::ostream* out) {
    *out << section.name;
}

class Section : public testing::TestWithParam<SectionCase> {
  protected:
    const SectionCase& section() const { return GetParam(); }
    // From the start of `tutor` into the section's menu.
    std::string to_menu() const {
        // For FromDecimal this is four blanks, three Downs and Enter for item 4, then two blanks
        // for its two pages.
        return kFourPages + choose(1, section().main_item) +
               page_keys(static_cast<int>(section().pages.size()));
    }
};

TEST_P(Section, ShowsItsPagesThenItsMenuWithItemOne) {
    Installation tutor;
    // From a main menu whose highlight was moved around first.
    std::string into = kFourPages + std::string(keys::kUp) + choose(7, section().main_item);
    // The keys before this loop go from item 7 down past the bottom: for item 4 the highlight
    // passes 1, 2 and 3. The section must open the same way from there as from item 1.
    for (std::size_t shown = 0; shown < section().pages.size(); ++shown) {
        RunResult run = tutor.run(into + page_keys(static_cast<int>(shown)));
        EXPECT_TRUE(shows_page(shell_screen(run), section().pages[shown])) << "page " << shown + 1;
    }
    const Snapshot screen = shell_screen(tutor.run(to_menu()));
    EXPECT_TRUE(shows_menu(screen, *section().menu, kSectionColumn, 1));
    // Over the section's last page.
    for (int row = 1; row <= 25; ++row) {
        std::string page = page_row(section().pages.back(), row);
        // The section's block takes columns 35 to 59, which leaves 34 columns to its left and 21
        // to its right, 60 to 80. These strips are free of the menu on every row, so no row needs
        // a case of its own.
        EXPECT_EQ(columns(screen.row(row), 1, 34), columns(page, 1, 34)) << row;
        EXPECT_EQ(columns(screen.row(row), 60, 21), columns(page, 60, 21)) << row;
    }
}

TEST(SectionPages, ShowTheirQuotedRowsWhereTheyBelong) {
    struct Row {
        // Sent after kFourPages. A blank after the choice turns to the section's second page, as
        // in choose(1, 4) + " ".
        std::string keys;  // from the main menu
        int row;
        std::string text;
        std::uint8_t colour;
    };
    const std::vector<Row> rows = {
        {choose(1, 4), 2, "      ОБЩЕЕ ПРАВИЛО:", 0x0C},
        {choose(1, 4), 22, "              1<2     -->    дв. число = 10101101", 0x0A},
        {choose(1, 4) + " ", 3, "        173:16=10(A) остаток 13(D)<16    -->   шестн. число = AD",
         0x0A},
        // The 81-character lines of the to-decimal page stand on odd rows only.
        {choose(1, 5), 5,
         "      Перевод чисел из 2, 8 или 16-ной системы счисления в 10-ную:", 0x0A},
        {choose(1, 5), 6, "", 0x07},
        {choose(1, 5), 15,
         "      (10101101)B=1*2^7+0*2^6+1*2^5+0*2^4+1*2^3+1*2^2+0*2^1+1*2^0=(173)D", 0x0A},
        {choose(1, 5), 16, "", 0x07},
        {choose(1, 6), 12, "      ( 10101101 )B=( 010 101 101 )B=( 2 5 5 )O", 0x0A},
        {choose(1, 6), 19, "      ( 2 5 5 )O=( 010 101 101 )B=( 10101101 )B", 0x0A},
    };
    Installation tutor;
    for (const Row& r : rows) {
        const Snapshot screen = shell_screen(tutor.run(kFourPages + r.keys));
        EXPECT_EQ(screen.row(r.row), padded(r.text)) << r.row << " " << r.text;
        // An empty text has no first visible character, so find_first_not_of would give npos and
        // no column to look at.
        if (!r.text.empty()) {
            EXPECT_EQ(screen.attr(static_cast<int>(r.text.find_first_not_of(' ')) + 1, r.row),
                      r.colour)
                << r.text;
        }
    }
}

TEST_P(Section, EveryItemDoesWhatItSays) {
    Installation tutor;
    // Every program of the package but the opening, which the shell then passes over.
    std::vector<std::string_view> programs;
    for (std::string_view program : shell::kPrograms) {
        if (program != "opening")
            programs.push_back(program);
    }
    tutor.add_stand_ins(programs);
    // All the items are tried in a single run, so the keys must follow the highlight exactly. One
    // key too many or too few would upset all the items after it.
    std::string keys = to_menu();
    std::vector<std::string> expected;
    int highlighted = 1;
    const int last = static_cast<int>(section().items.size());
    // Stops before the last item, the way back, which has to come after all the others.
    for (int item = 1; item < last; ++item) {
        const std::string& does = section().items[static_cast<std::size_t>(item - 1)];
        keys += choose(highlighted, item, last);
        highlighted = item;
        if (does == "pages") {
            keys += page_keys(static_cast<int>(section().pages.size()));
            // After its pages the menu starts at item 1 again, while after a program it keeps its
            // item. For FromDecimal the next choice is thus choose(1, 3), not choose(2, 3).
            highlighted = 1;
        } else {
            keys += "q";  // ends the stand-in
            expected.push_back(does);
        }
    }
    keys += choose(highlighted, last, last);
    RunResult run = tutor.run(keys);
    std::vector<std::string> started;
    // Each program leaves a snapshot under its name, so their order is the order in which they
    // ran. `tutor` comes last, when its input ends; for FromDecimal the list is help, table,
    // decbin, decoct, dechex, tutor.
    for (const Snapshot& s : run.snapshots)
        started.push_back(s.program);
    expected.push_back("tutor");
    EXPECT_EQ(started, expected);
    // "Выход": the main menu, item 7 highlighted, on the screen the Enter left blank.
    EXPECT_TRUE(shows_only_menu(shell_screen(run), kMainMenu, kMainColumn, 7));
    // One more Enter on item 7 ends the shell, which shows that the main menu is really in control
    // and not just drawn.
    RunResult ended = tutor.run(keys + std::string(keys::kEnter));
    EXPECT_EQ(ended.exit_code, 0) << ended.error_output;
}

TEST_P(Section, AfterAToolTheMenuComesBackOverItWithTheSameItem) {
    Installation tutor;
    // Item 6 is a tool in every section: dechex, hexdec or hexbin.
    const std::string tool = section().items[5];
    tutor.add_stand_ins({tool});
    const std::string run_tool = choose(1, 6) + "q";
    RunResult once = tutor.run(to_menu() + run_tool);
    ASSERT_EQ(once.of(tool).size(), 1u);
    const Snapshot screen = shell_screen(once);
    EXPECT_TRUE(shows_menu(screen, *section().menu, kSectionColumn, 6));
    EXPECT_EQ(columns(screen.row(5), 1, 34), columns(once.of(tool)[0]->row(5), 1, 34));
    // With seven items the block ends on row 10, so row 11 is the first that belongs wholly to the
    // tool's screen.
    const int below = menu_bottom(*section().menu) + 1;
    EXPECT_EQ(screen.row(below), once.of(tool)[0]->row(below));
    // Enter starts the same tool again.
    RunResult twice = tutor.run(to_menu() + run_tool + std::string(keys::kEnter) + "q");
    // The second start takes a bare Enter with no arrows, so it works only if item 6 is still the
    // current one and not merely coloured.
    EXPECT_EQ(twice.of(tool).size(), 2u);
}

TEST_P(Section, AMissingToolLeavesItsMenuOnABlankScreen) {
    Installation tutor;
    // A failed start must return to the section's own menu, not to the main one. Two tools are
    // tried so that the kept item is seen to follow the choice.
    for (int item : {4, 6}) {
        RunResult run = tutor.run(to_menu() + choose(1, item));
        EXPECT_TRUE(shows_only_menu(shell_screen(run), *section().menu, kSectionColumn, item))
            << item;
    }
}

INSTANTIATE_TEST_SUITE_P(Shell, Section, testing::ValuesIn(sections()),
                         [](const auto& test) { return test.param.name; });

// The sections with a "Начало" item.
class SectionWithBeginning : public Section {};

TEST_P(SectionWithBeginning, BeginningShowsThePagesAgainFromTheFirst) {
    Installation tutor;
    std::string again = to_menu() + choose(1, 2);
    for (std::size_t shown = 0; shown < section().pages.size(); ++shown) {
        RunResult run = tutor.run(again + page_keys(static_cast<int>(shown)));
        EXPECT_TRUE(shows_page(shell_screen(run), section().pages[shown])) << "page " << shown + 1;
    }
    // Item 2 was chosen, yet once all the pages are dismissed the highlight is back on item 1.
    RunResult run = tutor.run(again + page_keys(static_cast<int>(section().pages.size())));
    EXPECT_TRUE(shows_menu(shell_screen(run), *section().menu, kSectionColumn, 1));
}

std::vector<SectionCase> sections_with_beginning() {
    std::vector<SectionCase> with;
    for (const SectionCase& section : sections()) {
        // Index 1 is item 2, which choose(1, 2) picks in the test above. BinaryOctHex has "table"
        // there and drops out; FromDecimal and ToDecimal stay.
        if (section.items[1] == "pages")
            with.push_back(section);
    }
    return with;
}

// The derived fixture does not take over the instantiation of Section, so it needs its own, here
// with the shorter list. Section's tests are not repeated by it.
INSTANTIATE_TEST_SUITE_P(Shell, SectionWithBeginning, testing::ValuesIn(sections_with_beginning()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
