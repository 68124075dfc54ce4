// How the terminal presenter fits the graphics screen to a terminal and shows it as a picture,
// checked on what a terminal would show: the bytes go into a terminal double, and its pixels
// are compared with the frame. The frame fills 80 x 30 cells (or the window, where smaller),
// scaled here where that is smaller and sent at its own size (kitty scales it only to enlarge
// it); each change then goes as one picture of the part that changed, never costing more than
// the whole picture would.
#include <gtest/gtest.h>

#include <memory>

#include "console/conio.h"
#include "console/console.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/picture_scaling.h"
#include "console/screen/cp866.h"
#include "tests/console/graphics_screens.h"

using namespace console;
using namespace graphics_test;
using console::pictures::ceil_div;

namespace {

TEST(GraphicsLayout, TheFrameFillsEightyByThirtyCellsOrTheWindowKeepingItsShape) {
    struct Case {
        const char* terminal;
        PixelProtocol pixels;
        int cell_width, cell_height, columns, rows;
        // Expected: a picture (its pixels as shown, its cells, scaled by the terminal or not),
        // or cells (rows), or nothing (none).
        const char* shape;
        int width_px, height_px, shown_columns, shown_rows;
        bool scaled_by_terminal;
    };
    const Case cases[] = {
        {"cells at 80 x 30", PixelProtocol::None, 0, 0, 80, 30, "cells", 0, 0, 80, 30, false},
        {"cells at 80 x 24", PixelProtocol::None, 9, 20, 80, 24, "cells", 0, 0, 80, 24, false},
        {"cells at 100 x 50", PixelProtocol::None, 0, 0, 100, 50, "cells", 0, 0, 80, 30, false},
        {"cells at 80 x 23", PixelProtocol::None, 0, 0, 80, 23, "none", 0, 0, 0, 0, false},
        {"cells at 79 x 30", PixelProtocol::None, 0, 0, 79, 30, "none", 0, 0, 0, 0, false},
        {"kitty 8 x 16 at 80 x 30", PixelProtocol::Kitty, 8, 16, 80, 30, "picture", 640, 480, 80,
         30, false},
        {"kitty 10 x 20 at 64 x 24", PixelProtocol::Kitty, 10, 20, 64, 24, "picture", 640, 480, 64,
         24, false},
        // Smaller than the frame: scaled here, in whole cells, and sent at its own size.
        {"kitty 8 x 16 at 80 x 24", PixelProtocol::Kitty, 8, 16, 80, 24, "picture", 512, 384, 64,
         24, false},
        // kitty's own first window, 640 x 400 pixels.
        {"kitty 9 x 20 at 71 x 20", PixelProtocol::Kitty, 9, 20, 71, 20, "picture", 540, 400, 60,
         20, false},
        {"kitty 7 x 15 at 80 x 30", PixelProtocol::Kitty, 7, 15, 80, 30, "picture", 560, 420, 80,
         28, false},
        // Larger: kitty enlarges it, to cells that hold the frame's pixels in whole blocks
        // where a size nearly as large has them.
        {"kitty 9 x 20 at 80 x 30", PixelProtocol::Kitty, 9, 20, 80, 30, "picture", 720, 540, 80,
         27, true},
        {"a browser's 960 x 810 pixels", PixelProtocol::Kitty, 12, 27, 80, 30, "picture", 960, 729,
         80, 27, true},
        {"kitty, cells unknown", PixelProtocol::Kitty, 0, 0, 80, 30, "picture", 640, 480, 80, 30,
         true},
        {"kitty 9 x 20 at 30 x 10", PixelProtocol::Kitty, 9, 20, 30, 10, "none", 0, 0, 0, 0, false},
        // xterm's default font: the picture at three quarters, a row kept free below it.
        {"sixel 6 x 13 at 80 x 30", PixelProtocol::Sixel, 6, 13, 80, 30, "picture", 480, 360, 80,
         28, false},
        {"sixel 10 x 20 at 64 x 25", PixelProtocol::Sixel, 10, 20, 64, 25, "picture", 640, 480, 64,
         24, false},
        {"sixel 8 x 16 at 80 x 31", PixelProtocol::Sixel, 8, 16, 80, 31, "picture", 640, 480, 80,
         30, false},
        {"sixel 8 x 16 at 80 x 30", PixelProtocol::Sixel, 8, 16, 80, 30, "picture", 616, 462, 77,
         29, false},
        {"sixel 12 x 27 at 80 x 30", PixelProtocol::Sixel, 12, 27, 80, 30, "picture", 960, 720, 80,
         27, false},
        // mlterm's default window: 672 x 504 pixels end inside the 68th column and 23rd row.
        {"sixel 10 x 22 at 80 x 24", PixelProtocol::Sixel, 10, 22, 80, 24, "picture", 672, 504, 68,
         23, false},
        {"sixel, cells unknown", PixelProtocol::Sixel, 0, 0, 80, 31, "picture", 640, 480, 80, 30,
         false},
        // Below 400 x 300: the cell rendering, which fits; xterm as a VT340, its window three
        // pixels short of 300, gets the least picture that much lower.
        {"sixel 4 x 8 at 80 x 30", PixelProtocol::Sixel, 4, 8, 80, 30, "cells", 0, 0, 80, 30,
         false},
        {"sixel 5 x 10 at 80 x 30", PixelProtocol::Sixel, 5, 10, 80, 30, "cells", 0, 0, 80, 30,
         false},
        {"sixel 6 x 13 at 80 x 24", PixelProtocol::Sixel, 6, 13, 80, 24, "picture", 400, 299, 67,
         23, false},
        {"sixel 6 x 13 at 50 x 20", PixelProtocol::Sixel, 6, 13, 50, 20, "none", 0, 0, 0, 0, false},
        // Inline images as sixel: at their own size, a row kept free below. tutor-web's page
        // has cells of 8 x 17, and the frame one pixel a pixel on 29 rows of them.
        {"tutor-web's page", PixelProtocol::InlineImage, 8, 17, 80, 30, "picture", 640, 480, 80, 29,
         false},
        {"inline images, 6 x 13", PixelProtocol::InlineImage, 6, 13, 80, 30, "picture", 480, 360,
         80, 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        auto layout = pictures::graphics_layout(abilities_of(c.pixels, c.cell_width, c.cell_height),
                                                c.columns, c.rows);
        std::string_view shape = c.shape;
        ASSERT_EQ(layout.has_value(), shape != "none");
        if (!layout)
            continue;
        EXPECT_EQ(layout->shape == GraphicsShape::Picture, shape == "picture");
        EXPECT_EQ(layout->columns, c.shown_columns);
        EXPECT_EQ(layout->rows, c.shown_rows);
        if (shape == "picture") {
            EXPECT_EQ(layout->width_px, c.width_px);
            EXPECT_EQ(layout->height_px, c.height_px);
            EXPECT_EQ(layout->scaled_by_terminal, c.scaled_by_terminal);
        }
    }
}

TEST(GraphicsArea, NamesTheLeastTerminalThatShowsTheGraphicsScreen) {
    struct Case {
        const char* terminal;
        PixelProtocol pixels;
        int cell_width, cell_height, columns, rows;
        int needed_columns, needed_rows;
    };
    const Case cases[] = {
        {"cells", PixelProtocol::None, 9, 20, 60, 20, 80, 24},
        {"cells that fit", PixelProtocol::None, 0, 0, 80, 30, 80, 24},
        // The least picture, 400 x 297, needs 45 x 15 cells of 9 x 20: nearer than 80 x 24.
        {"kitty too small", PixelProtocol::Kitty, 9, 20, 30, 10, 45, 15},
        {"kitty that fits", PixelProtocol::Kitty, 9, 20, 71, 20, 45, 15},
        {"sixel too small", PixelProtocol::Sixel, 6, 13, 50, 20, 67, 24},
        {"sixel far too narrow", PixelProtocol::Sixel, 6, 13, 20, 30, 67, 24},
        // Both need five rows more: the cells.
        {"sixel wide but short", PixelProtocol::Sixel, 6, 13, 80, 19, 80, 24},
        // 4 x 8 pixel cells: the least picture takes more than 80 x 30 of them.
        {"sixel of tiny cells", PixelProtocol::Sixel, 4, 8, 60, 20, 80, 24},
        {"inline images too small", PixelProtocol::InlineImage, 8, 17, 40, 20, 50, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        TerminalAbilities abilities = abilities_of(c.pixels, c.cell_width, c.cell_height);
        pictures::GraphicsArea needed = pictures::graphics_area(abilities, c.columns, c.rows);
        EXPECT_EQ(needed.columns, c.needed_columns);
        EXPECT_EQ(needed.rows, c.needed_rows);
        // What it names fits exactly where the graphics screen can be shown.
        bool fits = needed.columns <= c.columns && needed.rows <= c.rows;
        EXPECT_EQ(fits, pictures::graphics_layout(abilities, c.columns, c.rows).has_value());
        EXPECT_TRUE(pictures::graphics_layout(abilities, needed.columns, needed.rows).has_value());
        // In full: the frame at the size of 80 x 30 cells, or cells on all 30 rows.
        pictures::GraphicsArea full = pictures::graphics_area_in_full(abilities);
        auto layout = pictures::graphics_layout(abilities, full.columns, full.rows);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->rows, layout->shape == GraphicsShape::Cells
                                    ? 30
                                    : ceil_div(layout->height_px, layout->cell_height_px));
        EXPECT_EQ(
            full.rows,
            30 + (c.pixels == PixelProtocol::Sixel || c.pixels == PixelProtocol::InlineImage ? 1
                                                                                             : 0));
    }
}

// ---- Pictures --------------------------------------------------------------------------

// What is wrong with the picture the double shows against the frame: in the frame's own
// pixels where kitty scales it, otherwise in the scaled picture's, as the terminal shows them.
// A sixel picture or an inline image is padded in black out to the whole cells it takes, where
// they are known, and paints nothing beyond them.
int picture_difference(TerminalDouble& glass, const Screen& screen, const Terminal& terminal) {
    GraphicsLayout layout = terminal.layout();
    const bool kitty = terminal.abilities.pixels == PixelProtocol::Kitty;
    int wrong = 0;
    if (kitty && layout.scaled_by_terminal) {
        TerminalDouble::KittyPicture shown = glass.kitty_picture();
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                wrong += shown.at(x, y) != screen.frame[y][x];
        return wrong;
    }
    pictures::ScaledFrame scaled(screen, layout.width_px, layout.height_px);
    std::vector<std::uint8_t> expected = scaled.pixels({0, 0, layout.width_px, layout.height_px});
    TerminalDouble::KittyPicture shown;
    if (kitty) {
        shown = glass.kitty_picture();
        if (shown.width != layout.width_px || shown.height != layout.height_px)
            return -1;
    }
    for (int y = 0; y < layout.height_px; ++y) {
        for (int x = 0; x < layout.width_px; ++x) {
            int colour = kitty ? shown.at(x, y) : glass.pixel(x, y);
            wrong += colour != expected[static_cast<std::size_t>(y) * layout.width_px +
                                        static_cast<std::size_t>(x)];
        }
    }
    if (kitty)
        return wrong;
    const bool padded = layout.cells_known;
    const int padded_width = padded ? layout.columns * layout.cell_width_px : layout.width_px;
    const int padded_height = padded ? layout.rows * layout.cell_height_px : layout.height_px;
    for (int y = 0; y < terminal.rows * layout.cell_height_px; ++y) {
        for (int x = 0; x < terminal.columns * layout.cell_width_px; ++x) {
            if (x < layout.width_px && y < layout.height_px)
                continue;
            bool padding = x < padded_width && y < padded_height;
            wrong += glass.pixel(x, y) != (padding ? 0 : -1);
        }
    }
    return wrong;
}

int pictures_in(const TerminalDouble& glass) {
    return glass.sixel_pictures + glass.kitty_pictures + glass.inline_images;
}

struct PictureCase {
    const char* name;
    PixelProtocol pixels;
    int cell_width, cell_height, columns, rows;
};

class GraphicsPictures : public ::testing::TestWithParam<PictureCase> {
  protected:
    Terminal terminal() const {
        const PictureCase& c = GetParam();
        return {abilities_of(c.pixels, c.cell_width, c.cell_height), c.columns, c.rows};
    }
};

TEST_P(GraphicsPictures, TheWholePictureThenOnePictureOfWhatChanged) {
    const Terminal terminal = this->terminal();
    auto screen = layout_screen();
    TerminalDouble glass = terminal.double_of();
    std::string whole = show(*screen, terminal, true);
    glass.feed(whole);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(pictures_in(glass), 1);
    EXPECT_EQ(picture_difference(glass, *screen, terminal), 0);
    EXPECT_EQ(show(*screen, terminal, false), "");

    draw_new_digit(*screen);
    std::string update = show(*screen, terminal, false);
    glass.feed(update);
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(pictures_in(glass), 2);
    EXPECT_EQ(picture_difference(glass, *screen, terminal), 0);
    EXPECT_LT(update.size() * 5, whole.size()) << update.size() << " of " << whole.size();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GraphicsPictures,
    ::testing::Values(PictureCase{"kitty_8x16", PixelProtocol::Kitty, 8, 16, 80, 30},
                      PictureCase{"kitty_10x20", PixelProtocol::Kitty, 10, 20, 64, 24},
                      PictureCase{"kitty_7x15_scaled", PixelProtocol::Kitty, 7, 15, 80, 30},
                      PictureCase{"kitty_9x20_at_71x20", PixelProtocol::Kitty, 9, 20, 71, 20},
                      PictureCase{"kitty_9x20_at_80x30", PixelProtocol::Kitty, 9, 20, 80, 30},
                      PictureCase{"kitty_cells_unknown", PixelProtocol::Kitty, 0, 0, 80, 30},
                      PictureCase{"sixel_10x20", PixelProtocol::Sixel, 10, 20, 64, 25},
                      PictureCase{"sixel_9x17_scaled", PixelProtocol::Sixel, 9, 17, 80, 30},
                      PictureCase{"sixel_6x13_scaled", PixelProtocol::Sixel, 6, 13, 80, 30},
                      PictureCase{"sixel_10x22_at_80x24", PixelProtocol::Sixel, 10, 22, 80, 24},
                      PictureCase{"inline_8x17", PixelProtocol::InlineImage, 8, 17, 80, 30},
                      PictureCase{"inline_6x13_scaled", PixelProtocol::InlineImage, 6, 13, 80, 30},
                      PictureCase{"inline_10x22_at_80x24", PixelProtocol::InlineImage, 10, 22, 80,
                                  24}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GraphicsPictureScaled, ASixelTerminalOfUnknownCellsGetsTheWholePictureAgain) {
    const Terminal terminal{abilities_of(PixelProtocol::Sixel, 0, 0), 80, 31};
    auto screen = layout_screen();
    TerminalDouble glass = terminal.double_of();
    glass.feed(show(*screen, terminal, true));
    draw_new_digit(*screen);
    glass.feed(show(*screen, terminal, false));
    EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
    EXPECT_EQ(glass.sixel_pictures, 2);
    EXPECT_EQ(picture_difference(glass, *screen, terminal), 0);
}

// The steps of a pass of dechex over 255.5, as the tool takes them, through this program's
// own console.
void pass_steps(const std::function<void(const char* step)>& after) {
    start_graphics();
    after("the graphics screen started");
    conio::printf("%s\n", "Будете переводить сами ? (y/n):"_cp866.data());
    conio::printf("%s\n", " Введите переводимое число:"_cp866.data());
    conio::printf("%s\n", "255.5");
    after("the mode question and the number");
    conio::textcolor(0);
    conio::textbackground(0);
    conio::clrscr();
    conio::printf("%s\n", utf8_to_cp866(kSplitLine).c_str());
    letter(5, 160, 14, 1, "The whole part of Hex. number is");
    letter(620, 190, 14, 1, "F");
    after("the first digit");
    letter(600, 190, 14, 1, "F");
    after("the second digit");
    letter(5, 230, 10, 1, "The fractional part of Hex. number is");
    letter(25, 270, 10, 1, "8");
    after("the fraction");
    letter(5, 350, 12, 1, "Convertion is over");
    after("the end message");
    conio::textcolor(0);
    conio::textbackground(2);
    conio::clrscr();
    letter(5, 400, 12, 1, "Convert another ?");
    after("the clear to green before the question");
    conio::textcolor(0);
    conio::textbackground(0);
    letter(5, 400, 0, 1, "Convert another ?");
    conio::printf("%s\n", "Будете переводить сами ? (y/n):"_cp866.data());
    after("the next pass");
}

TEST(GraphicsPictures, NoChangeCostsMoreThanTheWholePictureAtTheSameState) {
    for (const Terminal& terminal :
         {Terminal{abilities_of(PixelProtocol::Kitty, 8, 16), 80, 30},
          Terminal{abilities_of(PixelProtocol::Kitty, 9, 20), 71, 20},
          Terminal{abilities_of(PixelProtocol::Sixel, 10, 20), 64, 25},
          Terminal{abilities_of(PixelProtocol::Sixel, 6, 13), 80, 30},
          Terminal{abilities_of(PixelProtocol::Sixel, 10, 22), 80, 24},
          Terminal{abilities_of(PixelProtocol::InlineImage, 8, 17), 80, 30}}) {
        SCOPED_TRACE(static_cast<int>(terminal.abilities.pixels));
        SCOPED_TRACE(std::to_string(terminal.abilities.cell_width_px));
        TerminalDouble glass = terminal.double_of();
        bool first = true;
        pass_steps([&](const char* step) {
            SCOPED_TRACE(step);
            Screen& screen = live_screen();
            std::string sent = show(screen, live_glass(), terminal, first);
            first = false;
            auto fresh = std::make_unique<ShownScreen>();
            static_cast<Screen&>(*fresh) = screen;
            std::size_t whole = show(*fresh, terminal, true).size();
            EXPECT_LE(sent.size(), whole);
            glass.feed(sent);
            EXPECT_TRUE(glass.problems.empty()) << glass.problems.front();
            EXPECT_EQ(picture_difference(glass, screen, terminal), 0);
        });
    }
}

}  // namespace
