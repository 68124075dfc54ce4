// How the terminal presenter shows the graphics screen, checked on what a terminal would
// show: the bytes go into a terminal double, and its cells and pixels are compared with the
// frame. Each way of showing is checked whole and after one more digit is drawn, which must
// send only the part of the picture that changed.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "console/band.h"
#include "console/cp866.h"
#include "console/lettering.h"
#include "console/present_graphics.h"
#include "tests/console/graphics_terminal.h"

using namespace console;
using tutor_test::TerminalDouble;

namespace {

constexpr Lettering kTriplex{FontKind::Triplex, 4};

// The decimal-to-base screen: console text in rows 1 and 2, then the drawn lines.
std::unique_ptr<Screen> layout_screen() {
    auto screen = std::make_unique<Screen>();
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

std::string show(Screen& screen, const TerminalAbilities& abilities, bool full) {
    std::string out;
    append_graphics(out, screen, screen.glass, abilities, full);
    return out;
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
        GraphicsArea area = graphics_area(abilities_of(c.pixels, c.cell_width, c.cell_height));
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
    // At each place the tools draw digits, the sixteen digits come out as different patterns
    // of dots: none closes up into another's blob. Only 6 and 8 may look alike: what tells
    // them apart, the top of the 8's upper bowl, is smaller than a dot.
    for (auto [x, y] : {std::pair{620, 190}, {600, 190}, {25, 270}, {45, 270}}) {
        std::map<std::string, std::string> shapes;  // pattern -> the digits showing it
        std::string all;
        for (char digit : std::string_view("0123456789ABCDEF")) {
            auto screen = std::make_unique<Screen>();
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
    Screen copy = *screen;
    fresh.feed(show(copy, abilities, true));
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 80; ++column)
            EXPECT_EQ(glass.cell(column, row).text, fresh.cell(column, row).text)
                << column << "," << row;
}

TEST(GraphicsCells, AConsoleCellThatChangesIsRewrittenAlone) {
    auto screen = layout_screen();
    TerminalAbilities abilities = abilities_of(PixelProtocol::None, 0, 0);
    abilities.truecolor = true;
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
    GraphicsArea area = graphics_area(abilities);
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
        GraphicsArea area = graphics_area(abilities);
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

}  // namespace
