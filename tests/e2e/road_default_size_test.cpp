// The road of one conversion in a terminal of the size most terminals open at, 80 x 24, as a
// learner drives it: the opening, the theory pages, `dechex` with 255.5 on its graphics screen
// (in cells), `hexdec` with 1a and 8, "Выход" and the end. The text screen has 25 rows; such a
// terminal shows the 24 that matter. The road is driven once through tmux and once through a
// terminal played by the test, a plain one that answers only the device attributes; it never
// sees the notice of a terminal too small, and ends with the terminal given back.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/console/graphics_terminal.h"
#include "tests/shell/tutor_harness.h"
#include "tests/support/played_terminal.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace tutor_test;

constexpr int kColumns = 80;
constexpr int kRows = 24;

// The first words of the notice for a terminal too small, in its two languages.
constexpr std::string_view kNoticeWords[] = {"Окно терминала слишком мало",
                                             "The terminal window is too small"};

bool holds_notice(std::string_view text) {
    for (std::string_view words : kNoticeWords)
        if (text.find(words) != std::string_view::npos)
            return true;
    return false;
}

// What the terminal shows, read by the rows of the screen it shows. On 24 rows it shows the
// text screen from the screen's row 1 or its row 2 (`first`); the graphics screen in cells is
// read by the terminal's own rows.
struct Seen {
    const PaneCapture& terminal;
    int first = 1;

    int top() const { return first; }
    int bottom() const { return first + terminal.rows() - 1; }
    std::string row(int r) const { return terminal.row(r - first + 1); }
    std::string row_trimmed(int r) const { return terminal.row_trimmed(r - first + 1); }
    int attr(int x, int y) const { return terminal.attr(x, y - first + 1); }
    const PaneCell& cell(int x, int y) const { return terminal.cell(x, y - first + 1); }
    std::string text() const { return terminal.text(); }
};

// A row as the learner is to see it (without its trailing blanks), and a cell's colours as the
// console's attribute.
struct RowText {
    int row;
    std::string text;
};
struct CellColours {
    int x, y, attr;
};

using Check = std::function<testing::AssertionResult(const Seen&)>;

testing::AssertionResult colours_are(const Seen& seen, const std::vector<CellColours>& colours) {
    for (const CellColours& c : colours) {
        if (seen.attr(c.x, c.y) != c.attr) {
            return testing::AssertionFailure()
                   << "column " << c.x << " row " << c.y << " has colours " << seen.attr(c.x, c.y)
                   << ", not " << c.attr << "\n"
                   << seen.text();
        }
    }
    return testing::AssertionSuccess();
}

std::string expected_row(const std::vector<RowText>& rows, int row) {
    for (const RowText& r : rows)
        if (r.row == row)
            return r.text;
    return "";
}

// Every row shown as listed, the others blank, and the cells in their colours.
Check screen_is(std::vector<RowText> rows, std::vector<CellColours> colours = {}) {
    return [rows = std::move(rows), colours = std::move(colours)](const Seen& seen) {
        for (int row = seen.top(); row <= seen.bottom(); ++row) {
            std::string expected = expected_row(rows, row);
            if (seen.row_trimmed(row) != expected) {
                return testing::AssertionFailure()
                       << "row " << row << " shows [" << seen.row_trimmed(row) << "], not ["
                       << expected << "]\n"
                       << seen.text();
            }
        }
        return colours_are(seen, colours);
    };
}

// The listed rows as listed; the others are not looked at.
Check rows_are(std::vector<RowText> rows) {
    return [rows = std::move(rows)](const Seen& seen) {
        for (const RowText& r : rows) {
            if (seen.row_trimmed(r.row) != r.text) {
                return testing::AssertionFailure()
                       << "row " << r.row << " shows [" << seen.row_trimmed(r.row) << "], not ["
                       << r.text << "]\n"
                       << seen.text();
            }
        }
        return testing::AssertionSuccess();
    };
}

// A page of the shell, each line in its colour. Every page fits in 24 rows, so whichever 24
// rows of the screen the terminal shows, it shows all of the page.
Check page_is(shell::Page page) {
    return [page](const Seen& seen) {
        for (int row = seen.top(); row <= seen.bottom(); ++row) {
            if (seen.row(row) != page_row(page, row)) {
                return testing::AssertionFailure() << "row " << row << " shows [" << seen.row(row)
                                                   << "], not [" << page_row(page, row) << "]";
            }
        }
        int row = 1;
        for (const shell::PageLine& line : page) {
            for (std::size_t i = 0; i < line.text.size(); ++i) {
                int x = static_cast<int>(i % kColumns) + 1;
                int y = row + static_cast<int>(i / kColumns);
                if (line.text[i] != ' ' && seen.attr(x, y) != line.colour) {
                    return testing::AssertionFailure()
                           << "column " << x << " row " << y << " has colours " << seen.attr(x, y)
                           << ", not " << static_cast<int>(line.colour);
                }
            }
            row += static_cast<int>(line.text.size()) / kColumns + 1;
        }
        return testing::AssertionSuccess();
    };
}

// A menu, item `item` highlighted, over a screen that shows `beneath` (rows as listed, the
// others blank) everywhere but under the menu's block.
Check menu_over(const MenuLabels& menu, int column, int item, std::vector<RowText> beneath) {
    return [&menu, column, item, beneath = std::move(beneath)](const Seen& seen) {
        if (auto shown = shows_menu(seen, menu, column, item); !shown)
            return shown;
        auto outside_block = [&](const std::string& row, int r) {
            if (r < kMenuTop || r > menu_bottom(menu))
                return row;
            return columns(row, 1, column - 1) + columns(row, column + 25, kColumns);
        };
        for (int row = seen.top(); row <= seen.bottom(); ++row) {
            std::string shown = outside_block(seen.row(row), row);
            std::string expected = outside_block(padded(expected_row(beneath, row)), row);
            if (shown != expected) {
                return testing::AssertionFailure()
                       << "row " << row << " shows [" << shown << "] beside the menu, not ["
                       << expected << "]\n"
                       << seen.text();
            }
        }
        return testing::AssertionSuccess();
    };
}

Check menu_over_page(const MenuLabels& menu, int column, int item, shell::Page page) {
    std::vector<RowText> rows;
    for (int row = 1; row <= 25; ++row) {
        std::string text = page_row(page, row);
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back({row, text});
    }
    return menu_over(menu, column, item, std::move(rows));
}

Check both(Check first, Check second) {
    return [first = std::move(first), second = std::move(second)](const Seen& seen) {
        if (auto result = first(seen); !result)
            return result;
        return second(seen);
    };
}

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string downs(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i)
        keys += keys::kDown;
    return keys;
}

// dechex's screens for 255.5: the working on the console's first rows, and the digits drawn as
// text on the rows of their middles. At 24 rows the frame's blank rows at the bottom are left
// out, so the rows above keep their places.
const std::string kDechexSplit = "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000";
const std::string kDechexWhole = "The whole part of Hex. number is";
const std::string kDechexFraction = "The fractional part of Hex. number is";

std::vector<RowText> dechex_fraction_rows() {
    return {{1, kDechexSplit},
            {2, "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000"},
            {11, kDechexWhole},
            {13, blanks(77) + "FF"},
            {16, kDechexFraction},
            {18, "    8"}};
}

// hexdec's last screen for 1a.8, which the section menu comes back over.
const std::vector<RowText> kHexdecEnd = {
    {1, "Введите целую часть шестнадцатиричного числа:"},
    {2, "1a"},
    {3, "Введите дробную часть шестнадцатиричного числа:"},
    {4, "8"},
    {5, "Введенное Hex число --> 1a.8"},
    {7, "У меня Dec число получилось --> 1*16^1+10*16^0+8*16^(-1)+= 2.6500000000E+01"},
    {8, "Продолжить ? (y/n)"},
};

// One step of the road: keys as the terminal sends them, then what the screen comes to show.
struct Step {
    std::string what;
    std::string keys;
    Check shows;
    int first_row = 1;  // the screen's row on the terminal's first
};

// From the start up to the decimal-to-base section's menu.
void into_the_first_section(std::vector<Step>& road) {
    const std::string enter(keys::kEnter);
    // The opening's title, its lettering as text; the rows without anything are left out from
    // the bottom, so its last two rows come up to the terminal's last two.
    road.push_back({"the opening", "",
                    rows_are({{3, blanks(22) + "NUMBER SYSTEMS"},
                              {6, blanks(31) + "СИСТЕМЫ СЧИСЛЕНИЯ"},
                              {10, blanks(20) + "DEC           173.625"},
                              {23, blanks(29) + "Нажмите любую клавишу"},
                              {24, blanks(8) + "0 1 2 3 4 5 6 7 8 9 A B C D E F"}})});
    // The opening's key, then a key for each theory page. Pages 3 and 4 have 24 lines below a
    // blank first row, and leave the cursor on row 25: the terminal shows rows 2..25, and goes
    // on showing them under the main menu.
    for (std::size_t page = 0; page < shell::TheoryPages.size(); ++page) {
        road.push_back({"theory page " + std::to_string(page + 1), " ",
                        page_is(shell::TheoryPages[page]), page < 2 ? 1 : 2});
    }
    road.push_back({"the main menu", " ",
                    menu_over_page(kMainMenu, kMainColumn, 1, shell::TheoryPages[3]), 2});
    road.push_back({"its item 4", downs(3),
                    menu_over_page(kMainMenu, kMainColumn, 4, shell::TheoryPages[3]), 2});
    road.push_back(
        {"the decimal-to-base section's first page", enter, page_is(shell::FromDecimalPages[0])});
    road.push_back({"its second page", " ", page_is(shell::FromDecimalPages[1])});
    road.push_back(
        {"the section menu, item 6", " " + downs(5),
         menu_over_page(kFromDecimalMenu, kSectionColumn, 6, shell::FromDecimalPages[1])});
}

// dechex through one number, on its graphics screen in demonstration mode, and the section
// menu back over it.
void through_dechex(std::vector<Step>& road) {
    const std::string enter(keys::kEnter);
    // dechex on its graphics screen, in demonstration mode.
    road.push_back({"dechex's question", enter,
                    screen_is({{1, "Будете переводить сами ? (y/n):"}}, {{1, 1, 0x07}})});
    // The answer's echo is black on black: it takes the first column unseen.
    road.push_back(
        {"its prompt", "n",
         screen_is({{1, "Будете переводить сами ? (y/n):"}, {2, "nВведите переводимое число:"}},
                   {{1, 2, 0x00}, {2, 2, 0x07}})});
    road.push_back(
        {"the first digit", "255.5" + enter,
         screen_is({{1, kDechexSplit},
                    {2, "255.000000 : 16 = 15.000000(целая часть)  ...Остаток 15.000000"},
                    {11, kDechexWhole},
                    {13, blanks(78) + "F"}},
                   {{1, 2, 0x07}, {1, 11, 0x0E}, {79, 13, 0x0E}})});
    // The second digit beside the first, so that they read as one number.
    road.push_back(
        {"the second digit", "x",
         screen_is({{1, kDechexSplit},
                    {2, "15.000000 : 16 = 0.937500(целая часть)  ...Остаток 15.00000000"},
                    {11, kDechexWhole},
                    {13, blanks(77) + "FF"}},
                   {{78, 13, 0x0E}, {79, 13, 0x0E}})});
    // A key ends the whole part, one more starts the fraction.
    road.push_back({"the fraction's digit", "xx",
                    screen_is(dechex_fraction_rows(), {{1, 16, 0x0A}, {5, 18, 0x0A}})});
    std::vector<RowText> over = dechex_fraction_rows();
    over.push_back({23, "Convertion is over"});
    road.push_back({"the end of the conversion", "x", screen_is(over, {{1, 23, 0x0C}})});
    // The band is cleared black on green, the lettering in it with it, and the question drawn
    // below it: the frame's rows that hold nothing go, the green ones included.
    road.push_back(
        {"the question", "x",
         both(screen_is({{24, "Convert another ?"}}, {{1, 24, 0x0C}}), [](const Seen& seen) {
             for (int row = 1; row < kRows; ++row) {
                 if (seen.cell(40, row).background != 2) {
                     return testing::AssertionFailure() << "row " << row << " is not green";
                 }
             }
             return testing::AssertionSuccess();
         })});
    road.push_back(
        {"the section menu back", "n", menu_over(kFromDecimalMenu, kSectionColumn, 6, {})});
}

// On to the to-decimal section, hexdec through one number, and the main menu back.
void through_hexdec(std::vector<Step>& road) {
    const std::string enter(keys::kEnter);
    // "Выход", then the to-decimal section.
    road.push_back(
        {"the main menu back, item 7", downs(1) + enter, menu_over(kMainMenu, kMainColumn, 7, {})});
    road.push_back({"the to-decimal section's page", choose(7, 5), page_is(shell::ToDecimalPage)});
    road.push_back({"its menu, item 6", " " + downs(5),
                    menu_over_page(kToDecimalMenu, kSectionColumn, 6, shell::ToDecimalPage)});

    // hexdec in demonstration mode.
    // Its title's "p" is a Latin letter, as hexdec writes it.
    road.push_back({"hexdec's question", enter,
                    screen_is({{1, "Пеpевод чисел из HEX в DEC"}, {2, "Переведете сами ? (y/n)"}},
                              {{1, 1, 0x0E}, {1, 2, 0x0B}})});
    road.push_back({"its first prompt", "n",
                    screen_is({{1, "Введите целую часть шестнадцатиричного числа:"}})});
    road.push_back({"its second prompt", "1a" + enter,
                    screen_is({{1, "Введите целую часть шестнадцатиричного числа:"},
                               {2, "1a"},
                               {3, "Введите дробную часть шестнадцатиричного числа:"}})});
    std::vector<RowText> result(kHexdecEnd.begin(), kHexdecEnd.end() - 1);
    road.push_back({"its result", "8" + enter, screen_is(result)});
    // The prompts in cyan, the typed parts in green, the number and its value in light green.
    road.push_back({"its question", " ",
                    screen_is(kHexdecEnd, {{1, 1, 0x03},
                                           {1, 2, 0x02},
                                           {1, 5, 0x0A},
                                           {1, 7, 0x03},
                                           {33, 7, 0x0A},
                                           {1, 8, 0x0B}})});
    road.push_back({"the section menu over hexdec's screen", "n",
                    menu_over(kToDecimalMenu, kSectionColumn, 6, kHexdecEnd)});
    road.push_back(
        {"the main menu, item 7", downs(1) + enter, menu_over(kMainMenu, kMainColumn, 7, {})});
}

std::vector<Step> the_road() {
    std::vector<Step> road;
    into_the_first_section(road);
    through_dechex(road);
    through_hexdec(road);
    return road;
}

// A terminal the road is driven through.
class RoadTerminal {
  public:
    virtual ~RoadTerminal() = default;
    // Keys, as the terminal sends them.
    virtual void press(std::string_view keys) = 0;
    // Waits until what the terminal shows passes `check`: the last failure when it never does,
    // and a failure at once when the terminal shows the size notice.
    virtual testing::AssertionResult comes_to(const Check& check, int first_row) = 0;

  protected:
    // Whether the look at `seen` ends the wait, and its verdict.
    static bool judged(const PaneCapture& seen, const Check& check, int first_row,
                       testing::AssertionResult& verdict) {
        if (holds_notice(seen.text())) {
            verdict = testing::AssertionFailure() << "the size notice shows:\n" << seen.text();
            return true;
        }
        verdict = check(Seen{seen, first_row});
        return bool(verdict);
    }
};

// Drives the road; each step's failure says which step it was.
void drive(RoadTerminal& terminal) {
    for (const Step& step : the_road()) {
        SCOPED_TRACE(step.what);
        if (!step.keys.empty())
            terminal.press(step.keys);
        ASSERT_TRUE(terminal.comes_to(step.shows, step.first_row));
    }
    terminal.press(keys::kEnter);  // the main menu's "Выход": the end
}

class TmuxRoad : public RoadTerminal {
  public:
    explicit TmuxRoad(TmuxSession& tmux) : tmux_(tmux) {}
    void press(std::string_view keys) override { tmux_.send_bytes(keys); }
    testing::AssertionResult comes_to(const Check& check, int first_row) override {
        testing::AssertionResult verdict = testing::AssertionFailure();
        eventually([&] { return judged(tmux_.capture(), check, first_row, verdict); });
        return verdict;
    }

  private:
    TmuxSession& tmux_;
};

// What the played terminal shows: what the program wrote after its start-up queries, fed
// into a model of the terminal. Anything that would make it scroll is noted as a problem: on
// 24 rows nothing is to.
TerminalDouble glass_of(const PlayedTerminal& terminal) {
    TerminalDouble glass(terminal.columns(), terminal.rows());
    glass.feed(terminal.shown());
    return glass;
}

PaneCapture seen_on(const TerminalDouble& glass, int rows) {
    PaneCapture seen;
    for (int row = 0; row < rows; ++row) {
        std::vector<PaneCell>& cells = seen.cells.emplace_back();
        for (int column = 0; column < kColumns; ++column) {
            const TerminalDouble::Cell& cell = glass.cell(column, row);
            PaneCell& shown = cells.emplace_back();
            static_cast<Pen&>(shown) = cell;
            shown.text = cell.text;
        }
    }
    return seen;
}

class PlayedRoad : public RoadTerminal {
  public:
    explicit PlayedRoad(PlayedTerminal& terminal) : terminal_(terminal) {}
    void press(std::string_view keys) override { terminal_.send(keys); }
    testing::AssertionResult comes_to(const Check& check, int first_row) override {
        testing::AssertionResult verdict = testing::AssertionFailure();
        std::size_t looked_at = std::string::npos;  // how much output the last look saw
        terminal_.read_until([&](std::string_view) {
            if (terminal_.output().size() == looked_at)
                return false;
            looked_at = terminal_.output().size();
            return judged(seen_on(glass_of(terminal_), terminal_.rows()), check, first_row,
                          verdict);
        });
        return verdict;
    }

  private:
    PlayedTerminal& terminal_;
};

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RoadAtDefaultSize, InTmux) {
    ASSERT_TRUE(programs_built({"tutor", "opening", "dechex", "hexdec"}));
    // Everything tutor writes goes to a file as well, for the notice that may stand too briefly
    // for a look at the pane: tutor starts only once the file is being written.
    TempDir folder("road-24");
    const std::string written = folder.file("written");
    TmuxOptions options;
    options.columns = kColumns;
    options.rows = kRows;
    TmuxSession tmux("read go && " + program_path("tutor"), options);
    ASSERT_TRUE(tmux.started());
    tmux.tmux({"pipe-pane", "-t", "main", "cat > '" + written + "'"});
    ASSERT_TRUE(eventually([&] { return tmux.query("#{pane_pipe}") == "1"; }));
    tmux.send_key("Enter");

    TmuxRoad road(tmux);
    drive(road);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(tmux.wait_for_exit(), 0) << tmux.capture().text();
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_TRUE(tmux.cursor().visible);
    std::string all_written;
    ASSERT_TRUE(eventually([&] {
        all_written = file_text(written);
        return all_written.find("\x1b[?1049l") != std::string::npos;
    })) << "the log of what tutor wrote has not its end";
    EXPECT_FALSE(holds_notice(all_written)) << "a size notice was written";
}

TEST(RoadAtDefaultSize, InAPlayedTerminal) {
    ASSERT_TRUE(programs_built({"tutor", "opening", "dechex", "hexdec"}));
    PlayedTerminalOptions options;
    options.columns = kColumns;
    options.rows = kRows;
    options.answers = "\x1b[?62;22c";  // the device attributes: no pictures, no colours asked
    PlayedTerminal terminal(program_path("tutor"), options);
    ASSERT_TRUE(terminal.started());

    PlayedRoad road(terminal);
    drive(road);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(terminal.wait_for_exit(), 0);
    EXPECT_TRUE(is_learners_mode(terminal.mode()));
    EXPECT_FALSE(holds_notice(terminal.output())) << "a size notice was written";
    EXPECT_TRUE(terminal.size_requests().empty()) << "the window was asked to change its size";
    TerminalDouble glass = glass_of(terminal);
    for (const std::string& problem : glass.problems)
        ADD_FAILURE() << "the terminal was sent " << problem;
    EXPECT_FALSE(glass.on_alternate_screen());
    const std::string& output = terminal.output();
    std::size_t shown = output.rfind("\x1b[?25h"), hidden = output.rfind("\x1b[?25l");
    EXPECT_TRUE(shown != std::string::npos && (hidden == std::string::npos || shown > hidden))
        << "the cursor is left hidden";
}

}  // namespace
