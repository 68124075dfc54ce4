// The graphics canvas as the programs use it: start-up and its failures, the error texts, and
// where lettering lands on the frame (checked on the pixels, not on the drawing log).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/conio.h"
#include "console/console.h"
#include "console/graph.h"
#include "console/graphics/lettering.h"
#include "console/runtime.h"
#include "console/screen/cp866.h"
#include "console/screen/fonts.h"
#include "decimal_to_base/profile.h"
#include "shell/shell.h"
#include "tests/support/headless_console.h"
#include "tests/support/png_read.h"

using namespace console;
using namespace console::graph;
using tutor_test::Picture;
using tutor_test::PixelBox;

namespace {

// Returns the live screen by reference, so the tests both read its state and write straight into
// it, for instance to plant a pixel or blank rows.
Screen& screen() {
    return Runtime::get().screen();
}

// The lettering marks, the oldest first.
std::vector<LetteringMark> marks() {
    // The marks form a ring in which `next` is the slot to be written next, and so the oldest once
    // all are in use. Starting there and wrapping gives the order of drawing: with 4 slots and
    // next = 1 the slots are read 1, 2, 3, 0.
    const LetteringMarks& all = screen().lettering;
    std::vector<LetteringMark> found;
    for (std::size_t i = 0; i < LetteringMarks::kCount; ++i) {
        const LetteringMark& mark = all.marks[(all.next + i) % LetteringMarks::kCount];
        // A length of 0 means a slot holding no lettering; skipping it makes the size of the
        // result the number of marks in use.
        if (mark.length > 0)
            found.push_back(mark);
    }
    return found;
}

std::string text_of(const LetteringMark& mark) {
    // Only the first `length` characters of the mark's storage belong to it.
    return std::string(mark.text.begin(), mark.text.begin() + mark.length);
}

// Copies the frame pixel by pixel, so a picture taken before a change stays as it was and can be
// compared with one taken after. The frame is indexed row first, the picture column first.
Picture frame_picture() {
    Picture picture;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            picture.set(x, y, screen().frame[y][x]);
    return picture;
}

// Puts each test into a newly started graphics screen. The runtime is shared by the whole process,
// so SetUp first leaves whatever mode the test before ended in, and TearDown closes graphics
// again.
class Canvas : public ::testing::Test {
  protected:
    void SetUp() override {
        closegraph();
        TextMode(3);
        std::int16_t driver = 0, mode = 0;
        initgraph(&driver, &mode, "");
        // Reading the result also clears it, so a test that calls graphresult() sees only its own
        // calls. A failure here is fatal, and the test body is then not run.
        ASSERT_EQ(graphresult(), 0);
    }
    void TearDown() override { closegraph(); }

    // Draws at size 4, the size the tools use. Colour and style stay set afterwards, so a bare
    // outtextxy() that follows would inherit them.
    static void draw(int x, int y, int colour, int font, std::string_view text) {
        setcolor(colour);
        settextstyle(font, 0, 4);
        outtextxy(x, y, text);
    }
};

// Not on the Canvas fixture: the start-up tests need text mode and their own screen contents
// before initgraph() is called.
TEST(CanvasStartUp, PicksTheVgaModeAndStartsBlack) {
    TextMode(3);
    Write("text before");
    screen().frame[300][300] = 9;  // what an earlier graphics screen left
    // The pixel above was written past the drawing calls, so the flag has to be set by hand to
    // agree with the frame.
    screen().frame_black = false;
    // Starting from -1 shows that the mode read back below was written by initgraph() and was not
    // simply left over.
    std::int16_t driver = 0, mode = -1;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), 0);
    EXPECT_EQ(graphresult(), 0);  // read once: nothing is left over
    EXPECT_EQ(mode, 2);           // 640 x 480, 16 colours
    EXPECT_EQ(screen().mode, VideoMode::Graphics);
    // A picture with nothing lit gives the empty box, which is what a default PixelBox is.
    EXPECT_EQ(frame_picture().lit_box(tutor_test::kWholePicture), PixelBox{});
    EXPECT_EQ(screen().cells[0][0].ch, ' ');

    closegraph();
    EXPECT_EQ(screen().mode, VideoMode::Text);
    EXPECT_EQ(screen().cursor_x, 0);
    EXPECT_EQ(screen().cursor_y, 0);
}

TEST(CanvasStartUp, SwitchedOffFailsWithHardwareNotDetectedAndCloseChangesNothing) {
    TextMode(3);
    Write("Graphics error:");
    setenv("TUTOR_GRAPHICS", "off", 1);
    std::int16_t driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
    // The variable belongs to the process, so it is removed right after the one call it is meant
    // for; left set, it would make the later tests that start graphics fail.
    unsetenv("TUTOR_GRAPHICS");
    EXPECT_EQ(graphresult(), -2);
    EXPECT_EQ(screen().mode, VideoMode::Text);

    std::size_t logged = Runtime::get().drawing_log().size();
    outtextxy(5, 160, "nothing");
    // Without graphics the call leaves no log entry. This differs from text drawn off the edge of
    // a working graphics screen, which is logged.
    EXPECT_EQ(Runtime::get().drawing_log().size(), logged);

    closegraph();
    EXPECT_EQ(screen().mode, VideoMode::Text);
    EXPECT_EQ(screen().cells[0][0].ch, 'G');  // the screen was not switched
    // "Graphics error:" is 15 characters long, and the cursor counts from 0, so it still stands
    // right behind the text.
    EXPECT_EQ(screen().cursor_x, 15);
}

TEST(CanvasStartUp, ADisplayOrModeThatIsNotThereIsRefused) {
    TextMode(3);
    struct Case {
        std::int16_t driver, mode, result;
    };
    for (Case c : {Case{9, 0, -10}, Case{4, 0, -2}, Case{-3, 0, -2}}) {
        // initgraph() takes both by pointer and may write to them, so it gets copies and the case
        // keeps its numbers for the failure message.
        std::int16_t driver = c.driver, mode = c.mode;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), c.result) << "driver " << c.driver << " mode " << c.mode;
        EXPECT_EQ(screen().mode, VideoMode::Text);
    }
    // The same driver 9 was refused above with mode 0; with mode 2 it starts, so the -10 was about
    // the mode and not the driver.
    std::int16_t driver = 9, mode = 2;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), 0);
    closegraph();
}

// The canvas's own texts, and each family's texts for the codes past them.
TEST(CanvasErrorTexts, EveryCodeInBothFamilies) {
    struct Case {
        std::int16_t code;
        const char* shell;
        const char* tools;  // nullptr: as the shell
    };
    // From 0 to -14 both families read alike. For negative codes without a text of their own the
    // shell prints the signed number, the tools the same 16 bits unsigned: -15 becomes 65536 - 15
    // = 65521, and -32768 becomes 32768. Positive codes come out the same in both.
    const Case cases[] = {
        {0, "No error", nullptr},
        {-1, "Graphics not installed", nullptr},
        {-2, "Graphics hardware not detected", nullptr},
        {-3, "Device driver file not found (VGA16.DRV)", nullptr},
        {-4, "Invalid device driver file (VGA16.DRV)", nullptr},
        {-5, "Not enough memory to load driver", nullptr},
        {-6, "Out of memory in scan fill", nullptr},
        {-7, "Out of memory in flood fill", nullptr},
        {-8, "Font file not found (TRIPLEX.FNT)", nullptr},
        {-9, "Not enough memory to load font", nullptr},
        {-10, "Invalid graphics mode for selected driver", nullptr},
        {-11, "Graphics error", nullptr},
        {-12, "Graphics I/O error", nullptr},
        {-13, "Invalid font file (TRIPLEX.FNT)", nullptr},
        {-14, "Invalid font number", nullptr},
        {-15, "Graphics error (-15)", "Graphics error (65521)"},
        {-16, "Graphics error (-16)", "Invalid Printer Initialize"},
        {-17, "Graphics error (-17)", "Printer Module Not Linked"},
        {-18, "Invalid version", "Invalid File Version Number"},
        {-19, "Graphics error (-19)", "Graphics error (65517)"},
        {1, "Graphics error (1)", nullptr},
        {32767, "Graphics error (32767)", nullptr},
        {-32768, "Graphics error (-32768)", "Graphics error (32768)"},
    };
    for (const Case& c : cases) {
        // The family's texts are passed in as an argument, so each code can be asked for twice
        // here without any graphics being started.
        EXPECT_EQ(grapherrormsg(c.code, shell::kGraphicsErrorTexts), c.shell) << c.code;
        EXPECT_EQ(grapherrormsg(c.code, decimal_to_base::kSharedTexts.graphics_error_texts),
                  c.tools ? c.tools : c.shell)
            << c.code;
    }
}

TEST_F(Canvas, DigitsLandInTheirBoxesAtTheToolsPlaces) {
    // The two lowest integer digits and the first fraction digit, as the tools place them.
    draw(620, 190, 14, 1, "F");
    // Integer digit k stands at x = 640 - 20k, so this second digit is at 600 and its place ends
    // at 619, just before the first one's.
    draw(600, 190, 14, 1, "8");
    draw(25, 270, 10, 1, "8");
    Picture picture = frame_picture();
    struct Case {
        PixelBox pitch;  // the 20-pixel place of the digit, as tall as a line
        int colour;
    };
    for (Case c : {Case{{620, 190, 639, 219}, 14}, Case{{600, 190, 619, 219}, 14},
                   Case{{25, 270, 44, 299}, 10}}) {
        // The search is limited to the digit's own place. Ink spilling out of it is caught by the
        // strict left and right checks and by the total count at the end.
        PixelBox ink = picture.lit_box(c.pitch);
        SCOPED_TRACE("digit at " + std::to_string(c.pitch.left) + "," +
                     std::to_string(c.pitch.top));
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(ink.top, c.pitch.top);    // the top of the text is at y
        EXPECT_GT(ink.left, c.pitch.left);  // clear of the neighbour on each side
        EXPECT_LT(ink.right, c.pitch.right);
        EXPECT_GE(ink.height(), 16);
        EXPECT_LE(ink.bottom, c.pitch.top + 21);
        EXPECT_GE(ink.width(), 8);
        // Every lit pixel has the digit's exact colour: there are no blended shades at the edges
        // of the strokes.
        EXPECT_EQ(picture.count(c.pitch, c.colour), picture.count_not(c.pitch));
    }
    // Nothing else was drawn.
    EXPECT_EQ(picture.count_not({0, 0, 639, 479}),
              picture.count_not({600, 190, 639, 219}) + picture.count_not({25, 270, 44, 299}));
}

TEST_F(Canvas, TheToolsLinesFitTheirPlaces) {
    // The widest heading from x = 5, and each line clear of the line below it.
    draw(5, 160, 14, 1, "The whole part of Octal number is");
    draw(5, 230, 10, 1, "The fractional part of Octal number is");
    draw(5, 300, 12, 3, "Sorry, I can`t convert this number...");
    draw(5, 350, 12, 1, "The convertion is over");
    draw(5, 400, 12, 1, "Convert another ?");
    Picture picture = frame_picture();
    // For the last line `next` is 480, one past the bottom row of the screen.
    struct Case {
        int top, next;  // this line's y and the y of what is drawn below it
    };
    for (Case c :
         {Case{160, 190}, Case{230, 270}, Case{300, 350}, Case{350, 400}, Case{400, 480}}) {
        // The box starts ten rows above y, so ink sticking out above the line's y would show up as
        // a smaller ink.top.
        PixelBox ink = picture.lit_box({0, c.top - 10, 639, c.next - 1});
        SCOPED_TRACE("line at y = " + std::to_string(c.top));
        EXPECT_EQ(ink.top, c.top);
        EXPECT_LT(ink.bottom, c.top + 30);
        EXPECT_LT(ink.bottom, c.next);
        EXPECT_GE(ink.left, 5);
        // The box searched ends at column 639, so a text cut off by the edge could light that
        // column; ending before it shows that the text stopped by itself.
        EXPECT_LT(ink.right, 639);  // all of it on the screen
    }
}

TEST_F(Canvas, TextIsClippedAtEveryEdgeAndDrawnWhereItFalls) {
    // What shows of a text placed across an edge is that part of the same text drawn whole.
    draw(100, 100, 15, 1, "8A");
    // The reference: the same text drawn where no edge touches it.
    Picture whole = frame_picture();
    struct Case {
        const char* edge;
        int x, y;
    };
    for (Case c : {Case{"left", -9, 100}, Case{"right", 615, 100}, Case{"top", 100, -8},
                   Case{"bottom", 100, 465}, Case{"corner", -9, -8}}) {
        SCOPED_TRACE(c.edge);
        // ClrScr() reaches only the console band, rows 0 to 399, so the rows below it have to be
        // blanked by hand. Otherwise ink of the previous case would be counted in this one.
        ClrScr();
        for (int y = 400; y < 480; ++y)
            screen().frame[y].fill(0);
        draw(c.x, c.y, 15, 1, "8A");
        Picture clipped = frame_picture();
        int wrong = 0, shown = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // Maps a screen pixel back to the reference drawn at (100, 100). With the text at
                // x = -9, screen column 0 is compared with column 109, the tenth column of the
                // text. A negative value counts as black.
                int source = whole.at(x - c.x + 100, y - c.y + 100);
                wrong += clipped.at(x, y) != (source < 0 ? 0 : source);
                shown += clipped.at(x, y) != 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        // Guards against a case whose visible part has no ink, which would pass by comparing black
        // with black.
        EXPECT_GT(shown, 0);
    }
}

TEST(Lettering, EveryGlyphsInkLiesWithinTheTextsReach) {
    // Black drawn where the reach is black already is passed over: ink beyond the reach would
    // stay when lettering is rubbed out.
    auto frame = std::make_unique<Frame>();
    // Works on a frame of its own through draw_text(), so it needs no graphics mode and leaves the
    // shared screen alone.
    for (FontKind font : {FontKind::Bitmap, FontKind::Triplex, FontKind::SansSerif}) {
        for (int size : {1, 4, 10}) {
            for (int c = 1; c < 256; ++c) {
                for (auto& row : *frame)
                    row.fill(0);
                std::string text(1, static_cast<char>(c));
                Lettering style{font, size};
                InkBox ink = draw_text(*frame, 200, 150, 15, style, text);
                InkBox reach = text_reach(200, 150, style, text);
                // A character such as the blank lights nothing, and an empty box has no edges to
                // compare.
                if (ink.empty())
                    continue;
                EXPECT_TRUE(ink.left >= reach.left && ink.right <= reach.right &&
                            ink.top >= reach.top && ink.bottom <= reach.bottom)
                    << "font " << static_cast<int>(font) << " size " << size << " char " << c;
            }
        }
    }
}

// Drawing the same text again in black must hit exactly the pixels it lit the first time; a single
// one missed would remain as a speck.
TEST_F(Canvas, LetteringRubbedOutInBlackGoesAndBlackOverBlackChangesNothing) {
    draw(5, 400, 12, 1, "Convert another ?");
    draw(5, 400, 0, 1, "Convert another ?");
    EXPECT_EQ(frame_picture().count_not(tutor_test::kWholePicture), 0);
    // Over black, drawn or passed over alike: still black, still logged.
    std::size_t logged = Runtime::get().drawing_log().size();
    draw(5, 400, 0, 1, "Convert another ?");
    EXPECT_EQ(frame_picture().count_not(tutor_test::kWholePicture), 0);
    EXPECT_EQ(Runtime::get().drawing_log().size(), logged + 1);
}

TEST_F(Canvas, TextWhollyOffTheScreenDrawsNothingAndIsStillLogged) {
    std::size_t logged = Runtime::get().drawing_log().size();
    // The integer digits past the 32nd and the fraction digits past the 31st, and far beyond.
    for (auto [x, y] : {std::pair{-20, 190},
                        {-100, 190},
                        {645, 270},
                        {705, 270},
                        {0, -40},
                        {0, 480},
                        {INT_MIN, 190},
                        {INT_MAX, 190},
                        {300, INT_MIN},
                        {300, INT_MAX}}) {
        // Integer digit 33 falls at 640 - 660 = -20 and fraction digit 32 at 640 + 5 = 645. The
        // INT_MIN and INT_MAX places check that adding a text's width or height to its position
        // does not go wrong at the limits of int.
        draw(x, y, 14, 1, "7");
    }
    // To reach column 0 from here, each of the 5000 characters would have to be 200 pixels wide.
    draw(-1000000, 200, 14, 1, std::string(5000, 'W'));  // a long text that never reaches us
    EXPECT_EQ(frame_picture().count_not(tutor_test::kWholePicture), 0);
    // The log and the marks differ here: the log records the call, a mark needs characters on the
    // screen.
    EXPECT_TRUE(marks().empty());
    const auto& log = Runtime::get().drawing_log();
    // Ten places from the loop and the one long text.
    ASSERT_EQ(log.size(), logged + 11);
    // An entry reads x, y, colour, font, size, text. The position is logged as it was given, not
    // moved to the edge, which the INT_MIN entry confirms.
    EXPECT_EQ(log[logged], "-20 190 14 1 4 7");
    EXPECT_EQ(log[logged + 6], std::to_string(INT_MIN) + " 190 14 1 4 7");
}

TEST_F(Canvas, AFontThatIsNotThereLeavesTheStyle) {
    setcolor(10);
    settextstyle(3, 0, 4);
    EXPECT_EQ(graphresult(), 0);
    for (int font : {2, 4, -1, 11}) {
        // Size 2 comes along with each refused font. The log below still shows font 3 at size 4,
        // so the whole call is dropped and not just the font.
        settextstyle(font, 0, 2);
        EXPECT_EQ(graphresult(), -14) << font;  // for whoever asks: "Invalid font number"
    }
    outtextxy(5, 300, "x");
    settextstyle(0, 0, 1);
    outtextxy(5, 420, "y");
    const auto& log = Runtime::get().drawing_log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "5 300 10 3 4 x");
    EXPECT_EQ(log.back(), "5 420 10 0 1 y");
}

TEST_F(Canvas, BitmapFontIsTheCellFontScaledBySize) {
    setcolor(11);
    settextstyle(0, 0, 1);
    outtextxy(8, 410, "\x80");  // А
    settextstyle(0, 0, 2);
    outtextxy(100, 410, "\x80");
    Picture picture = frame_picture();
    const auto& glyph = kCellFont[0x80];
    int wrong = 0;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Each glyph row is one byte with its leftmost pixel in the highest bit: column 0
            // tests 0x80, column 7 tests 0x01.
            int expected = (glyph[row] & (0x80 >> column)) ? 11 : 0;
            wrong += picture.at(8 + column, 410 + row) != expected;
            // At size 2 each glyph pixel becomes a 2 x 2 block: column 3 of row 5 covers x 106 to
            // 107 and y 420 to 421.
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    wrong += picture.at(100 + 2 * column + dx, 410 + 2 * row + dy) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Canvas, CharactersTheStrokedFontLacksShowAsABoxAndNothingBreaks) {
    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        every += static_cast<char>(byte);
    draw(5, 100, 15, 1, "\xB0");  // a shade block
    Picture picture = frame_picture();
    // Searching from row 90 lets the check on box.top notice ink above the text's y. Lit corners
    // around a dark centre then show an outline and not a filled block.
    PixelBox box = picture.lit_box({0, 90, 639, 140});
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.top, 100);
    EXPECT_EQ(picture.at(box.left, box.top), 15);
    EXPECT_EQ(picture.at(box.right, box.bottom), 15);
    EXPECT_EQ(picture.at((box.left + box.right) / 2, (box.top + box.bottom) / 2), 0);  // empty
    for (int font : {0, 1, 3}) {
        for (int size : {1, 4, 10}) {
            setcolor(9);
            settextstyle(font, 0, size);
            // No result is checked here: the point is that every byte can be drawn while crossing
            // the edges. In the bitmap font at size 1 the 255 characters take 2040 pixels, so they
            // run from -300 past the right edge too.
            outtextxy(-300, 200, every);
        }
    }
}

TEST_F(Canvas, ConsoleClearFillsTheBandAndLeavesRow400AndBelow) {
    draw(5, 160, 14, 1, "The whole part of Hex. number is");
    draw(5, 400, 12, 1, "Convert another ?");
    Picture before = frame_picture();
    PixelBox question = before.lit_box({0, 400, 639, 479});
    // There must be ink below the band, or the comparison of the rows from 400 on would prove
    // nothing.
    ASSERT_FALSE(question.empty());

    conio::textcolor(0);
    conio::textbackground(2);
    conio::clrscr();
    Picture after = frame_picture();
    // The band is 25 text rows of 16 pixels, 400 in all, and every pixel of it must now have the
    // background colour.
    EXPECT_EQ(after.count({0, 0, 639, 399}, 2), 640 * 400);  // drawn text included
    int changed_below = 0;
    for (int y = 400; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            changed_below += after.at(x, y) != before.at(x, y);
    EXPECT_EQ(changed_below, 0);
}

TEST_F(Canvas, TheQuestionDrawnBlackOverItselfIsGone) {
    draw(5, 400, 12, 1, "Convert another ?");
    ASSERT_GT(frame_picture().count_not({0, 400, 639, 479}), 0);
    draw(5, 400, 0, 1, "Convert another ?");
    EXPECT_EQ(frame_picture().count_not({0, 400, 639, 479}), 0);
}

TEST_F(Canvas, ConsoleTextIsDrawnInItsCellsOfTheBand) {
    TextColor(14);
    TextBackground(1);
    // GotoXY() counts from 1, so column 3 of row 2 begins at pixel (2 * 8, 1 * 16) = (16, 16).
    GotoXY(3, 2);
    Write("Ж"_cp866);
    Picture picture = frame_picture();
    // CP866 letters lie above 0x7F. Where char is signed, the uncast value would be a negative
    // index into the font.
    const auto& glyph = kCellFont[static_cast<unsigned char>("Ж"_cp866[0])];
    int wrong = 0;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8; ++column)
            wrong +=
                picture.at(16 + column, 16 + row) != ((glyph[row] & (0x80 >> column)) ? 14 : 1);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Canvas, LetteringIsMarkedWithItsTextColourAndTheBoxOfItsInk) {
    struct Case {
        int x, y, colour, font;
        const char* text;
    };
    const Case cases[] = {
        {5, 160, 14, 1, "The whole part of Octal number is"},
        {620, 190, 14, 1, "F"},
        {5, 230, 10, 1, "The fractional part of Hex. number is"},
        {25, 270, 10, 1, "1"},
        {5, 300, 12, 3, "Sorry, I can`t convert this number..."},
        {5, 350, 12, 1, "The convertion is over"},
        {5, 400, 12, 1, "Convert another ?"},
        {64, 425, 2, 1, "0 1 2 3 4 5 6 7 8 9 A B C D E F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The mark's box is compared with everything lit in the picture, so no ink of the case
        // before may remain, in the band or below it.
        ClrScr();
        for (int y = 400; y < 480; ++y)
            screen().frame[y].fill(0);
        draw(c.x, c.y, c.colour, c.font, c.text);
        Picture picture = frame_picture();
        ASSERT_FALSE(marks().empty());
        // Copied, since marks() returns a temporary vector and a reference into it would not
        // outlive this statement.
        LetteringMark mark = marks().back();
        EXPECT_EQ(text_of(mark), c.text);
        EXPECT_EQ(mark.colour, c.colour);
        EXPECT_EQ(mark.x, c.x);
        EXPECT_EQ(mark.y, c.y);
        PixelBox box{mark.left, mark.top, mark.right, mark.bottom};
        EXPECT_EQ(box, picture.lit_box(tutor_test::kWholePicture));
        // `lit` counts the pixels of the text's colour inside the box, not the area of the box.
        EXPECT_EQ(static_cast<int>(mark.lit), picture.count(box, c.colour));
    }
}

TEST_F(Canvas, AMarkKeepsOnlyTheCharactersOnTheScreen) {
    // Digits are 18 pixels wide at size 4: a character is kept when its middle is on the
    // screen.
    struct Case {
        int x, y, colour, font, size;
        std::string text;
        std::string kept;  // "": no mark
    };
    // "12" at x = -10 has its first digit on columns -10 to 7, with its middle off the screen, so
    // only "2" is kept. At 625 the first digit ends at 642 but its middle is still on, so "1"
    // stays. The 200 small characters are 8 pixels wide, and 640 / 8 = 80 of them fit.
    const Case cases[] = {
        {-20, 190, 14, 1, 4, "7", ""},  // the integer digits past the 32nd
        {645, 270, 10, 1, 4, "7", ""},  // the fraction digits past the 31st
        {0, -40, 14, 1, 4, "7", ""},
        {0, 480, 14, 1, 4, "7", ""},
        {-10, 100, 14, 1, 4, "12", "2"},
        {625, 100, 14, 1, 4, "12", "1"},
        {100, 470, 14, 1, 4, "12", "12"},  // what shows of its top half
        {0, 100, 15, 3, 1, std::string(200, 'x'), std::string(80, 'x')},
        {5, 400, 0, 1, 4, "Convert another ?", ""},  // black rubs lettering out
        {5, 100, 14, 1, 4, "   ", ""},               // lights nothing
        {5, 100, 14, 1, 4, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + c.text);
        ClrScr();
        for (int y = 400; y < 480; ++y)
            screen().frame[y].fill(0);
        // Counted after the clearing, so the test does not depend on whether clearing drops
        // earlier marks.
        std::size_t before = marks().size();
        setcolor(c.colour);
        settextstyle(c.font, 0, c.size);
        outtextxy(c.x, c.y, c.text);
        std::vector<LetteringMark> found = marks();
        if (c.kept.empty()) {
            EXPECT_EQ(found.size(), before);
            continue;
        }
        // Growth by one can be seen only while the ring has a free slot, so the table of cases has
        // to leave fewer marks than kCount.
        ASSERT_EQ(found.size(), before + 1);
        const LetteringMark& mark = found.back();
        EXPECT_EQ(text_of(mark), c.kept);
        EXPECT_GE(mark.left, 0);
        EXPECT_LE(mark.right, 639);
        EXPECT_GE(mark.top, 0);
        EXPECT_LE(mark.bottom, 479);
        EXPECT_LE(mark.left, mark.right);
        EXPECT_LE(mark.top, mark.bottom);
    }
}

TEST_F(Canvas, ModeSwitchesForgetTheMarks) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*switch_mode)();
    };
    for (Case c :
         {Case{"initgraph",
               [] {
                   std::int16_t driver = 0, mode = 0;
                   initgraph(&driver, &mode, "");
               }},
          Case{"closegraph", [] { closegraph(); }}, Case{"TextMode", [] { TextMode(3); }}}) {
        SCOPED_TRACE(c.name);
        std::int16_t driver = 0, mode = 0;
        // Graphics is started anew for each case, because the one before may have ended in text
        // mode.
        initgraph(&driver, &mode, "");
        draw(5, 160, 14, 1, "The whole part of Hex. number is");
        draw(5, 400, 12, 1, "Convert another ?");
        // Shows that there are marks to forget before the switch is made.
        ASSERT_EQ(marks().size(), 2u);
        c.switch_mode();
        EXPECT_TRUE(marks().empty());
    }
}

TEST_F(Canvas, WhenEveryMarkIsInUseTheOldestIsTakenAgain) {
    std::size_t count = LetteringMarks::kCount;
    // Draws one text more than there are slots. The places stay within x 0 to 580 and y 100 to
    // 340, so each text is on the screen and takes a mark.
    for (std::size_t i = 0; i <= count; ++i)
        draw(static_cast<int>(i % 30) * 20, 100 + static_cast<int>(i % 7) * 40, 14, 1,
             std::string(1, static_cast<char>('A' + i % 26)));
    std::vector<LetteringMark> found = marks();
    ASSERT_EQ(found.size(), count);
    EXPECT_EQ(text_of(found.front()), "B");  // the first, "A", is gone
    // The last text has i = count, so its letter follows from count modulo 26 and the check holds
    // for whatever size the ring has.
    EXPECT_EQ(text_of(found.back()), std::string(1, static_cast<char>('A' + count % 26)));
}

}  // namespace
