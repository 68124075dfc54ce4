// How the terminal presenter shows the graphics screen, checked on what a terminal would
// show: the bytes go into a terminal double, and its cells and pixels are compared with the
// frame. Each way of showing is checked whole and after one more digit is drawn, which must
// send only the part of the picture that changed. In character cells, the lettering the
// canvas drew is shown as its characters, and pixels under no standing lettering as braille.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "console/conio.h"
#include "console/console.h"
#include "console/graph.h"
#include "console/graphics/lettering.h"
#include "console/present/pictures/pictures.h"
#include "console/runtime.h"
#include "console/screen/cp866.h"
#include "console/text/text_in_frame.h"
#include "tests/console/graphics_terminal.h"
#include "tests/support/headless_console.h"

using namespace console;
using tutor_test::TerminalDouble;

namespace {

constexpr Lettering kTriplex{FontKind::Triplex, 4};

// A screen and what a terminal that has been shown it shows, as the presenter keeps them.
struct ShownScreen : Screen {
    Glass glass{};
};

// The decimal-to-base screen: console text in rows 1 and 2, then the drawn lines.
std::unique_ptr<ShownScreen> layout_screen() {
    auto screen = std::make_unique<ShownScreen>();
    screen->mode = VideoMode::Graphics;
    std::string_view line = "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000"_cp866;
    for (std::size_t i = 0; i < line.size(); ++i) {
        screen->cells[0][i].ch = static_cast<std::uint8_t>(line[i]);
        paint_cell(*screen, static_cast<int>(i), 0);
    }
    screen->cells[1][0] = Cell{'>', 0x1E};  // yellow on blue
    paint_cell(*screen, 0, 1);
    draw_text(screen->frame, 5, 160, 14, kTriplex, "The whole part of Hex. number is");
    draw_text(screen->frame, 620, 190, 14, kTriplex, "F");
    draw_text(screen->frame, 600, 190, 14, kTriplex, "F");
    draw_text(screen->frame, 5, 230, 10, kTriplex, "The fractional part of Hex. number is");
    draw_text(screen->frame, 25, 270, 10, kTriplex, "8");
    draw_text(screen->frame, 5, 350, 12, kTriplex, "Convertion is over");
    draw_text(screen->frame, 5, 400, 12, kTriplex, "Convert another ?");
    return screen;
}

// One more integer digit, third from the right, and the cells its 20 x 30 pixel place
// touches in a terminal of `cell_width` x `cell_height` pixel cells.
constexpr int kNewDigitX = 580, kNewDigitY = 190;
void draw_new_digit(Screen& screen) {
    draw_text(screen.frame, kNewDigitX, kNewDigitY, 14, kTriplex, "B");
}

std::string show(const Screen& screen, Glass& glass, const TerminalAbilities& abilities,
                 bool full) {
    std::string out;
    pictures::append_graphics(out, screen, glass, abilities, full);
    return out;
}
std::string show(ShownScreen& screen, const TerminalAbilities& abilities, bool full) {
    return show(screen, screen.glass, abilities, full);
}

TerminalAbilities abilities_of(PixelProtocol pixels, int cell_width, int cell_height) {
    TerminalAbilities abilities;
    abilities.probed = true;
    abilities.pixels = pixels;
    abilities.cell_width_px = static_cast<std::uint16_t>(cell_width);
    abilities.cell_height_px = static_cast<std::uint16_t>(cell_height);
    return abilities;
}

// The pixels the double shows differ from the frame at this many places.
int picture_difference(const TerminalDouble& glass, const Screen& screen) {
    int wrong = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            wrong += glass.pixel(x, y) != screen.frame[y][x];
    return wrong;
}

tutor_test::Picture picture_of(const Screen& screen) {
    tutor_test::Picture picture;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            picture.set(x, y, screen.frame[y][x]);
    return picture;
}

std::string braille_problems(const TerminalDouble& glass, const Screen& screen, int first_row) {
    return tutor_test::braille_problems(
        [&](int column, int row) {
            const TerminalDouble::Cell& cell = glass.cell(column, row);
            return tutor_test::ShownCell{cell.text, cell.foreground, cell.background};
        },
        picture_of(screen), first_row);
}

TEST(GraphicsArea, IsThePictureInCellsOfTheTerminal) {
    struct Case {
        PixelProtocol pixels;
        int cell_width, cell_height, columns, rows;
    };
    for (Case c :
         {Case{PixelProtocol::None, 0, 0, 80, 30}, Case{PixelProtocol::None, 10, 20, 80, 30},
          Case{PixelProtocol::Kitty, 8, 16, 80, 30}, Case{PixelProtocol::Kitty, 10, 20, 64, 24},
          Case{PixelProtocol::Kitty, 7, 15, 92, 32}, Case{PixelProtocol::Kitty, 0, 0, 80, 30},
          Case{PixelProtocol::Sixel, 10, 20, 64, 25}, Case{PixelProtocol::Sixel, 9, 17, 72, 30},
          Case{PixelProtocol::Sixel, 0, 0, 80, 31}}) {
        pictures::GraphicsArea area =
            pictures::graphics_area(abilities_of(c.pixels, c.cell_width, c.cell_height));
        EXPECT_EQ(area.columns, c.columns) << static_cast<int>(c.pixels) << " " << c.cell_width;
        EXPECT_EQ(area.rows, c.rows) << static_cast<int>(c.pixels) << " " << c.cell_width;
    }
}

TEST(GraphicsCells, ConsoleTextAsCharactersAndTheDrawingAsBrailleDots) {
    auto screen = layout_screen();
    TerminalAbilities abilities = abilities_of(PixelProtocol::None, 0, 0);
    TerminalDouble glass(80, 30);
    glass.feed(show(*screen, abilities, true));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();

    std::string row1;
    for (int x = 0; x < 80; ++x)
        row1 += glass.cell(x, 0).text;
    EXPECT_EQ(row1, "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000" +
                        std::string(18, ' '));
    EXPECT_EQ(glass.cell(0, 0).foreground, 7);
    EXPECT_EQ(glass.cell(0, 1).text, ">");
    EXPECT_EQ(glass.cell(0, 1).foreground, 14);
    EXPECT_EQ(glass.cell(0, 1).background, 1);

    // Every other cell is a braille pattern (or a blank) for its 8 x 16 pixels, each dot
    // standing for 4 x 4 of them. The strokes are thinned first, so a lit dot always has ink
    // under it but ink need not light its own dot; it always lights one next to it, so that
    // nothing drawn goes missing.
    EXPECT_EQ(braille_problems(glass, *screen, 2), "");
}

TEST(GraphicsCells, EveryDigitKeepsAShapeOfItsOwnAtTheToolsPlaces) {
    // Strokes that no standing lettering covers (drawn straight into the frame here) are
    // dots: at each place the tools draw digits, the sixteen digits come out as different
    // patterns, none closing up into another's blob. Only 6 and 8 may look alike: what tells
    // them apart, the top of the 8's upper bowl, is smaller than a dot. The tools' own digits
    // are shown as characters (GraphicsLettering below).
    for (auto [x, y] : {std::pair{620, 190}, {600, 190}, {25, 270}, {45, 270}}) {
        std::map<std::string, std::string> shapes;  // pattern -> the digits showing it
        std::string all;
        for (char digit : std::string_view("0123456789ABCDEF")) {
            auto screen = std::make_unique<ShownScreen>();
            screen->mode = VideoMode::Graphics;
            draw_text(screen->frame, x, y, 14, kTriplex, std::string(1, digit));
            TerminalDouble glass(80, 30);
            glass.feed(show(*screen, abilities_of(PixelProtocol::None, 0, 0), true));
            std::string shape;
            for (int row = y / 16; row <= (y + 29) / 16; ++row) {
                for (int column = x / 8; column <= (x + 19) / 8 && column < 80; ++column)
                    shape += glass.cell(column, row).text;
                shape += "\n";
            }
            shapes[shape] += digit;
            all += std::string(1, digit) + ":\n" + shape;
        }
        for (const auto& [shape, digits] : shapes) {
            EXPECT_TRUE(digits.size() == 1 || digits == "68")
                << digits << " look alike at " << x << "," << y << "\n"
                << all;
        }
    }
}

TEST(GraphicsCells, OneMoreDigitRewritesOnlyTheCellsItTouches) {
    auto screen = layout_screen();
    TerminalAbilities abilities = abilities_of(PixelProtocol::None, 0, 0);
    TerminalDouble glass(80, 30);
    std::string whole = show(*screen, abilities, true);
    glass.feed(whole);
    glass.take_written();
    EXPECT_EQ(show(*screen, abilities, false), "");  // nothing changed, nothing sent

    draw_new_digit(*screen);
    std::string update = show(*screen, abilities, false);
    glass.feed(update);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    auto written = glass.take_written();
    ASSERT_FALSE(written.empty());
    for (auto [column, row] : written) {
        EXPECT_GE(column, kNewDigitX / 8);
        EXPECT_LE(column, (kNewDigitX + 19) / 8);
        EXPECT_GE(row, kNewDigitY / 16);
        EXPECT_LE(row, (kNewDigitY + 29) / 16);
    }
    EXPECT_LT(update.size() * 20, whole.size());

    // The glass now holds what a whole new showing would.
    TerminalDouble fresh(80, 30);
    ShownScreen copy = *screen;
    fresh.feed(show(copy, abilities, true));
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 80; ++column)
            EXPECT_EQ(glass.cell(column, row).text, fresh.cell(column, row).text)
                << column << "," << row;
}

TEST(GraphicsCells, AConsoleCellThatChangesIsRewrittenAlone) {
    auto screen = layout_screen();
    TerminalAbilities abilities = abilities_of(PixelProtocol::None, 0, 0);
    abilities.colours = ColourDepth::Direct;
    TerminalDouble glass(80, 30);
    glass.feed(show(*screen, abilities, true));
    glass.take_written();
    screen->cells[1][5] = Cell{'x', 0x8C};  // light red, blinking
    paint_cell(*screen, 5, 1);
    glass.feed(show(*screen, abilities, false));
    auto written = glass.take_written();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::pair(5, 1));
    EXPECT_EQ(glass.cell(5, 1).text, "x");
    EXPECT_EQ(glass.cell(5, 1).foreground, 12);
    EXPECT_EQ(glass.cell(5, 1).background, 0);
    EXPECT_TRUE(glass.cell(5, 1).blink);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
}

struct PictureCase {
    const char* name;
    PixelProtocol pixels;
    int cell_width, cell_height;
};

class GraphicsPictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(GraphicsPictures, TheWholePictureThenOnlyTheTilesThatChanged) {
    const PictureCase& c = GetParam();
    auto screen = layout_screen();
    TerminalAbilities abilities = abilities_of(c.pixels, c.cell_width, c.cell_height);
    pictures::GraphicsArea area = pictures::graphics_area(abilities);
    TerminalDouble glass(area.columns, area.rows, c.cell_width, c.cell_height);
    std::string whole = show(*screen, abilities, true);
    glass.feed(whole);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(picture_difference(glass, *screen), 0);
    if (c.pixels == PixelProtocol::Kitty) {
        ASSERT_EQ(glass.kitty_images().size(), 1u);
        EXPECT_EQ(glass.kitty_images()[0].image.width, 640);
        EXPECT_EQ(glass.kitty_images()[0].image.height, 480);
        EXPECT_EQ(glass.kitty_images()[0].column, 0);
        EXPECT_EQ(glass.kitty_images()[0].row, 0);
    } else {
        EXPECT_EQ(glass.sixel_pictures, 1);
    }
    EXPECT_EQ(show(*screen, abilities, false), "");

    draw_new_digit(*screen);
    int pictures_before = glass.sixel_pictures + glass.kitty_pictures;
    std::string update = show(*screen, abilities, false);
    glass.feed(update);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(picture_difference(glass, *screen), 0);
    // The digit's place spans at most two tiles across and three cell rows down.
    int tiles = glass.sixel_pictures + glass.kitty_pictures - pictures_before;
    EXPECT_GE(tiles, 1);
    EXPECT_LE(tiles, 6);
    EXPECT_LT(update.size() * 5, whole.size());
}

INSTANTIATE_TEST_SUITE_P(Protocols, GraphicsPictures,
                         ::testing::Values(PictureCase{"kitty_8x16", PixelProtocol::Kitty, 8, 16},
                                           PictureCase{"kitty_10x20", PixelProtocol::Kitty, 10, 20},
                                           PictureCase{"kitty_7x15", PixelProtocol::Kitty, 7, 15},
                                           PictureCase{"sixel_10x20", PixelProtocol::Sixel, 10, 20},
                                           PictureCase{"sixel_9x17", PixelProtocol::Sixel, 9, 17}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GraphicsPictureScaled, WithoutTheCellSizeTheWholePictureIsScaledToTheArea) {
    for (PixelProtocol pixels : {PixelProtocol::Kitty, PixelProtocol::Sixel}) {
        auto screen = layout_screen();
        TerminalAbilities abilities = abilities_of(pixels, 0, 0);
        pictures::GraphicsArea area = pictures::graphics_area(abilities);
        TerminalDouble glass(area.columns, area.rows);
        glass.feed(show(*screen, abilities, true));
        draw_new_digit(*screen);
        glass.feed(show(*screen, abilities, false));
        EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
        if (pixels == PixelProtocol::Kitty) {
            ASSERT_EQ(glass.kitty_images().size(), 1u);
            const auto& shown = glass.kitty_images()[0];
            EXPECT_EQ(shown.scaled_columns, 80);
            EXPECT_EQ(shown.scaled_rows, 30);
            int wrong = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    wrong += shown.image.at(x, y) != screen->frame[y][x];
            EXPECT_EQ(wrong, 0);
        } else {
            EXPECT_EQ(glass.sixel_pictures, 2);
            EXPECT_EQ(picture_difference(glass, *screen), 0);
        }
    }
}

// ---- Lettering shown as characters --------------------------------------------------

Screen& live_screen() {
    return Runtime::get().screen();
}
// What this program's presenter would keep as shown, were it a terminal.
Glass& live_glass() {
    return run_memory().presentation.glass;
}

void start_graphics() {
    graph::closegraph();
    TextMode(3);
    std::int16_t driver = 0, mode = 0;
    graph::initgraph(&driver, &mode, "");
    ASSERT_EQ(graph::graphresult(), 0);
}

void letter(int x, int y, int colour, int font, std::string_view text) {
    graph::setcolor(colour);
    graph::settextstyle(font, 0, 4);
    graph::outtextxy(x, y, text);
}

constexpr std::string_view kSplitLine =
    "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000";
constexpr std::string_view kLastStep =
    "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000";

// The screen of dechex at the end of a pass over 255.5, drawn as the tool draws it, with the
// limit message at its place too.
void draw_dechex_screen() {
    start_graphics();
    conio::printf("%s\n",
                  "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000"_cp866.data());
    conio::printf("%s\r",
                  "0.500000 * 16 =   8.000000 Целая часть + Остаток= 0.0000000000"_cp866.data());
    letter(5, 160, 14, 1, "The whole part of Hex. number is");
    letter(620, 190, 14, 1, "F");
    letter(600, 190, 14, 1, "F");
    letter(5, 230, 10, 1, "The fractional part of Hex. number is");
    letter(25, 270, 10, 1, "8");
    letter(5, 300, 12, 3, "Sorry, I can`t convert this number...");
    letter(5, 350, 12, 1, "Convertion is over");
    letter(5, 400, 12, 1, "Convert another ?");
}

const TerminalAbilities kCells = abilities_of(PixelProtocol::None, 0, 0);

// The cell rendering of the screen as it is now, shown whole on a fresh terminal.
std::unique_ptr<TerminalDouble> shown_whole(const Screen& screen) {
    auto copy = std::make_unique<ShownScreen>();
    static_cast<Screen&>(*copy) = screen;
    auto glass = std::make_unique<TerminalDouble>(80, 30);
    glass->feed(show(*copy, kCells, true));
    return glass;
}

std::string row_of(const TerminalDouble& glass, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
        text += glass.cell(column, row).text;
    return text;
}

// A row of plain ASCII text from the column, blank to the 80th.
std::string padded(std::string_view text, std::size_t column = 0) {
    std::string row = std::string(column, ' ') + std::string(text);
    return row + std::string(80 - row.size(), ' ');
}

bool is_braille(const std::string& text) {
    return text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
           (static_cast<unsigned char>(text[1]) & 0xFC) == 0xA0;
}

// Cells showing braille dots, as "column,row ".
std::string braille_cells(const TerminalDouble& glass) {
    std::string found;
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 80; ++column)
            if (is_braille(glass.cell(column, row).text))
                found += std::to_string(column) + "," + std::to_string(row) + " ";
    return found;
}

// What differs between two terminals, cell by cell (text and colours).
std::string differences(const TerminalDouble& a, const TerminalDouble& b) {
    std::string found;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 80; ++column) {
            const auto& x = a.cell(column, row);
            const auto& y = b.cell(column, row);
            bool same_look = x.text == y.text && x.background == y.background &&
                             (x.text == " " || x.foreground == y.foreground);
            if (!same_look)
                found += std::to_string(column) + "," + std::to_string(row) + ": '" + x.text +
                         "' / '" + y.text + "'\n";
        }
    }
    return found;
}

TEST(GraphicsLettering, TheToolsLinesAndDigitsStandOnTheirRowsAsText) {
    draw_dechex_screen();
    auto glass = shown_whole(live_screen());
    EXPECT_TRUE(glass->problems.empty()) << glass->problems.front();

    // Rows 0-based: the terminal's row 11 is row 10 here.
    struct Line {
        int row, column, colour;
        std::string_view text;
    };
    for (Line line :
         {Line{10, 0, 14, "The whole part of Hex. number is"},
          Line{15, 0, 10, "The fractional part of Hex. number is"},
          Line{19, 0, 12, "Sorry, I can`t convert this number..."},
          Line{22, 0, 12, "Convertion is over"}, Line{25, 0, 12, "Convert another ?"}}) {
        SCOPED_TRACE(line.text);
        EXPECT_EQ(row_of(*glass, line.row), padded(line.text, line.column));
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const auto& cell = glass->cell(line.column + static_cast<int>(i), line.row);
            if (cell.text != " ") {
                EXPECT_EQ(cell.foreground, line.colour) << i;
            }
            EXPECT_EQ(cell.background, 0) << i;
        }
    }
    // The integer digits from x = 620 and 600 leftwards, the fraction digit from x = 25.
    EXPECT_EQ(row_of(*glass, 12), std::string(76, ' ') + "F F ");
    EXPECT_EQ(glass->cell(76, 12).foreground, 14);
    EXPECT_EQ(glass->cell(78, 12).foreground, 14);
    EXPECT_EQ(row_of(*glass, 17), padded("8", 4));
    EXPECT_EQ(glass->cell(4, 17).foreground, 10);

    // The console text as it was; nothing else on the screen, and no dots left of the strokes.
    std::string split_line = row_of(*glass, 0);
    EXPECT_EQ(split_line.substr(0, kSplitLine.size()), kSplitLine);
    EXPECT_EQ(row_of(*glass, 1).substr(0, kLastStep.size()), kLastStep);
    for (int row : {2, 5, 9, 11, 13, 14, 16, 18, 20, 21, 23, 24, 26, 29})
        EXPECT_EQ(row_of(*glass, row), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(braille_cells(*glass), "");
}

TEST(GraphicsLettering, EveryDigitInItsOwnColumnInTheOrderItIsRead) {
    // Sixteen integer digits from the right (k = 1 at x = 620) and sixteen fraction digits from
    // the left (k = 1 at x = 25), so that each row reads 0 to F.
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    start_graphics();
    for (int k = 1; k <= 16; ++k) {
        letter(640 - 20 * k, 190, 14, 1, kDigits.substr(static_cast<std::size_t>(16 - k), 1));
        letter(20 * k + 5, 270, 10, 1, kDigits.substr(static_cast<std::size_t>(k - 1), 1));
    }
    auto glass = shown_whole(live_screen());
    for (auto [row, colour] : {std::pair{12, 14}, {17, 10}}) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::string read;
        std::vector<int> columns;
        for (int column = 0; column < 80; ++column) {
            const auto& cell = glass->cell(column, row);
            if (cell.text == " ")
                continue;
            read += cell.text;
            columns.push_back(column);
            EXPECT_EQ(cell.foreground, colour) << column;
        }
        EXPECT_EQ(read, kDigits);
        for (std::size_t i = 1; i < columns.size(); ++i) {
            EXPECT_GE(columns[i] - columns[i - 1], 2) << i;
            EXPECT_LE(columns[i] - columns[i - 1], 3) << i;
        }
        EXPECT_EQ(row == 12 ? columns.back() : columns.front(), row == 12 ? 78 : 4);
    }
    EXPECT_EQ(braille_cells(*glass), "");
}

TEST(GraphicsLettering, OneMoreDigitRewritesOnlyTheCellsOfItsStrokes) {
    draw_dechex_screen();
    Screen& screen = live_screen();
    TerminalDouble glass(80, 30);
    glass.feed(show(screen, live_glass(), kCells, true));
    glass.take_written();
    EXPECT_EQ(show(screen, live_glass(), kCells, false), "");

    letter(kNewDigitX, kNewDigitY, 14, 1, "B");
    glass.feed(show(screen, live_glass(), kCells, false));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    auto written = glass.take_written();
    ASSERT_FALSE(written.empty());
    for (auto [column, row] : written) {
        EXPECT_GE(column, kNewDigitX / 8);
        EXPECT_LE(column, (kNewDigitX + 19) / 8);
        EXPECT_GE(row, kNewDigitY / 16);
        EXPECT_LE(row, (kNewDigitY + 29) / 16);
    }
    EXPECT_EQ(row_of(glass, 12), std::string(73, ' ') + "B  F F ");
    EXPECT_EQ(differences(glass, *shown_whole(screen)), "");
}

TEST(GraphicsLettering, FallsOrGivesWayAsTheScreenChangesAndOnlyWhatChangedIsRewritten) {
    struct Case {
        const char* name;
        void (*change)();
        int row;
        std::string shown;  // the row afterwards
        int colour;         // of its first character, or of the blanks' background
    };
    const std::string heading = "The whole part of Hex. number is";
    const Case cases[] = {
        {"the question rubbed out in black", [] { letter(5, 400, 0, 1, "Convert another ?"); }, 25,
         std::string(80, ' '), 0},
        {"the console band cleared black on green",
         [] {
             conio::textcolor(0);
             conio::textbackground(2);
             conio::clrscr();
         },
         10, std::string(80, ' '), 2},
        {"the question still standing below the cleared band",
         [] {
             conio::textcolor(0);
             conio::textbackground(2);
             conio::clrscr();
         },
         25, padded("Convert another ?"), 12},
        {"another digit in another colour over the 8", [] { letter(25, 270, 12, 1, "1"); }, 17,
         padded("1", 4), 12},
        {"the 8 drawn again in another colour", [] { letter(25, 270, 11, 1, "8"); }, 17,
         padded("8", 4), 11},
        {"console text written over the heading",
         [] {
             GotoXY(1, 11);
             TextColor(15);
             Write("abc");
         },
         10, padded("abc" + heading.substr(3)), 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw_dechex_screen();
        Screen& screen = live_screen();
        TerminalDouble glass(80, 30);
        glass.feed(show(screen, live_glass(), kCells, true));
        c.change();
        glass.feed(show(screen, live_glass(), kCells, false));
        EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
        EXPECT_EQ(row_of(glass, c.row), c.shown);
        const auto& first = glass.cell(c.shown.find_first_not_of(' ') == std::string::npos
                                           ? 0
                                           : static_cast<int>(c.shown.find_first_not_of(' ')),
                                       c.row);
        EXPECT_EQ(first.text == " " ? first.background : first.foreground, c.colour);
        EXPECT_EQ(differences(glass, *shown_whole(screen)), "");
        EXPECT_EQ(braille_cells(glass), "");
    }
}

}  // namespace
