// opening: the title screen shown once when the package starts. Drawn in stroked lettering on
// the graphics screen, or in text when there is no graphics screen; it ends on a key or by
// itself after ten seconds, leaving the screen in 80 x 25 colour text mode.
#include <array>
#include <cstdint>
#include <string_view>

#include "companions/companion.h"
#include "console/console.h"
#include "console/graph.h"

namespace {

using companions::colours;
using companions::kAfterPrevious;
using companions::PlacedText;
using namespace console::literals;
namespace graph = console::graph;

constexpr int kShowMs = 10000;

constexpr int kTriplex = 1;
constexpr int kSansSerif = 3;
constexpr int kSize = 4;

struct Drawn {
    int x;
    int y;
    int colour;
    int font;
    std::string_view text;
};

// The lettering: the package's name, the number of the theory pages' examples in the four
// systems, and the sixteen digits. The stroked fonts have Latin letters only, so the Russian
// lines are console text (below).
constexpr auto kDrawing = std::to_array<Drawn>({
    {183, 30, 14, kTriplex, "NUMBER SYSTEMS"},
    {165, 140, 11, kSansSerif, "DEC"},
    {275, 140, 15, kSansSerif, "173.625"},
    {165, 180, 11, kSansSerif, "BIN"},
    {275, 180, 15, kSansSerif, "10101101.101"},
    {165, 220, 11, kSansSerif, "OCT"},
    {275, 220, 15, kSansSerif, "255.5"},
    {165, 260, 11, kSansSerif, "HEX"},
    {275, 260, 15, kSansSerif, "AD.A"},
    {64, 425, 2, kTriplex, "0 1 2 3 4 5 6 7 8 9 A B C D E F"},
});

// What the package is, in Russian: on either screen.
constexpr std::string_view kSubtitle = "обучающий пакет программ"_cp866;
constexpr std::array<std::string_view, 3> kAbout{
    "Двоичная, восьмеричная, десятичная и шестнадцатеричная системы счисления:"_cp866,
    "запись чисел, правила перевода и десять программ, которые переводят"_cp866,
    "целые числа и дроби шаг за шагом."_cp866,
};
constexpr std::string_view kKeyHint = "Нажмите любую клавишу"_cp866;

// Console text over the drawing, in the rows the lettering leaves free (16 pixels a row).
constexpr auto kGraphicsTexts = std::to_array<PlacedText>({
    {6, 32, colours(11), "СИСТЕМЫ СЧИСЛЕНИЯ"_cp866},
    {7, 28, colours(7), kSubtitle},
    {20, 4, colours(10), kAbout[0]},
    {21, 6, colours(10), kAbout[1]},
    {22, 24, colours(10), kAbout[2]},
    {24, 30, colours(3), kKeyHint},
});

// The same title on the text screen.
constexpr auto kTextTitle = std::to_array<PlacedText>({
    {3, 11, colours(14), "╔══════════════════════════════════════════════════════════╗"_cp866},
    {4, 11, colours(14), "║                    СИСТЕМЫ СЧИСЛЕНИЯ                     ║"_cp866},
    {5, 11, colours(14), "║                 "_cp866},
    {5, kAfterPrevious, colours(14), kSubtitle},
    {5, kAfterPrevious, colours(14), "                 ║"_cp866},
    {6, 11, colours(14), "╚══════════════════════════════════════════════════════════╝"_cp866},
    {9, 30, colours(11), "DEC"_cp866},
    {9, kAfterPrevious, colours(15), "   173.625"_cp866},
    {11, 30, colours(11), "BIN"_cp866},
    {11, kAfterPrevious, colours(15), "   10101101.101"_cp866},
    {13, 30, colours(11), "OCT"_cp866},
    {13, kAfterPrevious, colours(15), "   255.5"_cp866},
    {15, 30, colours(11), "HEX"_cp866},
    {15, kAfterPrevious, colours(15), "   AD.A"_cp866},
    {18, 4, colours(10), kAbout[0]},
    {19, 6, colours(10), kAbout[1]},
    {20, 24, colours(10), kAbout[2]},
    {23, 30, colours(3), kKeyHint},
});

bool start_graphics() {
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    graph::initgraph(&driver, &mode, "");
    return graph::graphresult() == 0;
}

void draw_title() {
    for (const Drawn& text : kDrawing) {
        graph::setcolor(text.colour);
        graph::settextstyle(text.font, 0, kSize);
        graph::outtextxy(text.x, text.y, text.text);
    }
    console::TextBackground(0);
    console::HIDECURSOR();
    companions::show(kGraphicsTexts);
}

}  // namespace

int main() {
    if (start_graphics()) {
        draw_title();
        companions::wait_for_key_within(kShowMs);
        graph::closegraph();
    } else {
        companions::begin_text_screen();
        companions::show(kTextTitle);
        companions::wait_for_key_within(kShowMs);
    }
    console::TextMode(3);
    return 0;
}
