/*
 * Prepares graphics-mode screens, has the presenter turn them into terminal bytes, and turns what
 * a terminal double then shows into strings that tests can compare. A screen is painted straight
 * into its frame, drawn through the runtime's conio and graph calls, or rebuilt from a headless
 * run's snapshot. The bytes from show() depend on the Glass passed along with the screen, so an
 * incremental show needs the same Glass as the show before it. The readers at the end assume a
 * double of 80 columns.
 */
#include "tests/console/graphics_screens.h"

#include <gtest/gtest.h>

#include "console/conio.h"
#include "console/console.h"
#include "console/graph.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/runtime.h"
#include "console/screen/cp866.h"
#include "console/text/text_in_frame.h"
#include "tests/support/headless_console.h"
#include "tests/support/headless_run.h"
#include "tests/support/png_read.h"

namespace graphics_test {
using namespace console;

// With no layout for this size the expectation fails, but the test goes on with a default layout,
// as value_or does not throw on an empty optional.
GraphicsLayout Terminal::layout() const {
    auto layout = pictures::graphics_layout(abilities, columns, rows);
    EXPECT_TRUE(layout.has_value()) << columns << " x " << rows;
    return layout.value_or(GraphicsLayout{});
}

TerminalDouble Terminal::double_of() const {
    // A cell size that is not positive is replaced by 8 x 16, so 80 x 30 cells give a double of
    // 640 x 480 pixels.
    int width = abilities.cell_width_px > 0 ? abilities.cell_width_px : 8;
    int height = abilities.cell_height_px > 0 ? abilities.cell_height_px : 16;
    TerminalDouble glass(columns, rows, width, height);
    // Where the cells are known, whatever a sixel picture leaves of its cells shows, as in
    // mlterm: the presenter pads it to whole cells.
    glass.fills_cells_past_sixels = pictures::cell_size_known(abilities);
    return glass;
}

std::string show(const Screen& screen, Glass& glass, const Terminal& terminal, bool full) {
    std::string out;
    pictures::append_graphics(out, screen, glass, terminal.abilities, terminal.layout(), full);
    return out;
}

std::unique_ptr<ShownScreen> layout_screen() {
    auto screen = std::make_unique<ShownScreen>();
    screen->mode = VideoMode::Graphics;
    std::string_view line = "Целая и дробная части числа 255.500000 - 255.000000 и 0.500000"_cp866;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Cyrillic letters in CP866 lie above 127, so the byte goes through uint8_t to stay
        // positive where char is signed.
        screen->cells[0][i].ch = static_cast<std::uint8_t>(line[i]);
        paint_cell(*screen, static_cast<int>(i), 0);
    }
    // The cell is stored before paint_cell is called for it; note that cells are indexed row
    // first, while paint_cell takes the column first.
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

// Changes the frame alone and leaves any Glass untouched, so a following show() with full false
// has this digit as its difference.
void draw_new_digit(Screen& screen) {
    draw_text(screen.frame, kNewDigitX, kNewDigitY, 14, kTriplex, "B");
}

tutor_test::Picture picture_of(const Screen& screen) {
    tutor_test::Picture picture;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            picture.set(x, y, screen.frame[y][x]);
    return picture;
}

Screen& live_screen() {
    return Runtime::get().screen();
}

Glass& live_glass() {
    return run_memory().presentation.glass;
}

void start_graphics() {
    graph::closegraph();
    TextMode(3);
    std::int16_t driver = 0, mode = 0;
    graph::initgraph(&driver, &mode, "");
    // A failed assertion returns from this function only: a caller such as draw_dechex_screen()
    // carries on drawing.
    ASSERT_EQ(graph::graphresult(), 0);
}

void letter(int x, int y, int colour, int font, std::string_view text) {
    graph::setcolor(colour);
    graph::settextstyle(font, 0, 4);
    graph::outtextxy(x, y, text);
}

void draw_dechex_screen() {
    start_graphics();
    // The newline takes the next line to row 2, while the carriage return after that one leaves
    // the cursor at the start of its row.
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

std::unique_ptr<TerminalDouble> shown_whole(const Screen& screen, const Terminal& terminal) {
    auto copy = std::make_unique<ShownScreen>();
    // Assigns just the Screen part, so the copy keeps its own fresh Glass and the caller's record
    // of what is shown stays as it was.
    static_cast<Screen&>(*copy) = screen;
    auto glass = std::make_unique<TerminalDouble>(terminal.double_of());
    glass->feed(show(*copy, terminal, true));
    return glass;
}

std::string row_of(const TerminalDouble& glass, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column)
        text += glass.cell(column, row).text;
    return text;
}

// Column plus text must not exceed 80 bytes, or the unsigned subtraction wraps round and the
// string constructor throws. For "F" at column 75 the result is 75 spaces, the letter and 4
// spaces.
std::string padded(std::string_view text, std::size_t column) {
    std::string row = std::string(column, ' ') + std::string(text);
    return row + std::string(80 - row.size(), ' ');
}

bool is_braille(const std::string& text) {
    // U+2800 to U+28FF are the UTF-8 bytes E2 A0 80 to E2 A3 BF, so masking off the low two bits
    // of the second byte accepts A0 to A3.
    return text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
           (static_cast<unsigned char>(text[1]) & 0xFC) == 0xA0;
}

std::string braille_cells(const TerminalDouble& glass, int rows) {
    std::string found;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 80; ++column)
            if (is_braille(glass.cell(column, row).text))
                found += std::to_string(column) + "," + std::to_string(row) + " ";
    return found;
}

std::string differences(const TerminalDouble& a, const TerminalDouble& b, int rows) {
    std::string found;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 80; ++column) {
            const auto& x = a.cell(column, row);
            const auto& y = b.cell(column, row);
            // A space has no ink, so two spaces on the same background count as equal whatever
            // their foregrounds.
            bool same_look = x.text == y.text && x.background == y.background &&
                             (x.text == " " || x.foreground == y.foreground);
            if (!same_look)
                found += std::to_string(column) + "," + std::to_string(row) + ": '" + x.text +
                         "' / '" + y.text + "'\n";
        }
    }
    return found;
}

std::unique_ptr<Screen> screen_after(const std::string& program, std::string_view keys) {
    auto screen = std::make_unique<Screen>();
    tutor_test::RunResult run = tutor_test::run_headless(program, keys);
    // Without a final graphics snapshot the caller gets the screen just as constructed; empty() is
    // tested first because last() needs a snapshot.
    if (run.snapshots.empty() || !run.last().graphics())
        return screen;
    const tutor_test::Snapshot& shot = run.last();
    screen->mode = console::VideoMode::Graphics;
    tutor_test::Picture picture = tutor_test::read_png(shot.png_path);
    for (int y = 0; y < tutor_test::Picture::kHeight; ++y)
        for (int x = 0; x < tutor_test::Picture::kWidth; ++x)
            screen->frame[y][x] = static_cast<std::uint8_t>(picture.at(x, y));
    for (int row = 0; row < console::kRows; ++row) {
        // Converted to one byte per character, the row can be indexed by column, which its UTF-8
        // form would not allow.
        std::string text = console::utf8_to_cp866(shot.rows[static_cast<std::size_t>(row)]);
        for (int column = 0; column < console::kColumns; ++column) {
            screen->cells[row][column] = {static_cast<std::uint8_t>(text[column]),
                                          shot.attrs[row][column]};
        }
    }
    return screen;
}

}  // namespace graphics_test
