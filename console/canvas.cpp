/*
 * Provides the graphics calls of the programs on top of the screen that the runtime shares with
 * the text console. initgraph checks the request, clears the screen and switches it to graphics;
 * the colour and style set afterwards are kept in one Canvas and used by each outtextxy, which
 * draws pixels and also notes the text for renderings in character cells. closegraph switches back
 * to text. Failures are not returned but left as a code that graphresult hands out once.
 */
#include "console/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/lettering.h"
#include "console/runtime.h"

namespace console::graph {
namespace {

constexpr std::int16_t kNoError = 0;
constexpr std::int16_t kHardwareNotDetected = -2;
constexpr std::int16_t kInvalidMode = -10;
constexpr std::int16_t kInvalidFont = -14;
constexpr std::int16_t kDetect = 0;
constexpr std::int16_t kVgaDriver = 9;
constexpr std::int16_t kVgaHighMode = 2;  // 640 x 480, 16 colours

// The canvas reads no files: its display code and fonts are built in. These are the files it
// would have wanted, named in the messages about missing or broken ones.
constexpr std::string_view kDisplayFile = "VGA16.DRV";
constexpr std::string_view kFontFile = "TRIPLEX.FNT";

struct TextStyle {
    int font = 0;
    int direction = 0;
    int size = 1;
};

// The canvas of this program.
struct Canvas {
    // Stays set until graphresult reads it or a successful initgraph resets it.
    std::int16_t result = kNoError;
    bool open = false;
    int color = 15;
    TextStyle style{};
};

Canvas& canvas() {
    static Canvas instance;
    return instance;
}

// Just the exact value "off" counts; an unset variable or "OFF" leaves graphics on.
bool graphics_switched_off() {
    const char* setting = std::getenv("TUTOR_GRAPHICS");
    return setting != nullptr && std::string(setting) == "off";
}

// A mode switch, like the display's own: the cells are blank and the cursor at the top left.
void reset_cells(Screen& screen) {
    for (auto& row : screen.cells)
        row.fill(Cell{});
    screen.cursor_x = 0;
    screen.cursor_y = 0;
    screen.cursor_visible = true;
}

// Remembers lettering just drawn, so that a rendering in character cells can show it as its
// characters: the characters whose middle is on the screen (as many as a terminal row holds)
// and the box of the pixels it lit. Black leaves no mark: it is how the programs rub
// lettering out, and on the black screen it shows nothing.
void mark_lettering(Screen& screen, int x, int y, std::uint8_t colour, Lettering style,
                    std::string_view text, InkBox ink) {
    if (colour == 0 || ink.empty())
        return;
    // Edges are offsets from x, one more than there are characters: character i lies between
    // edges[i] and edges[i + 1].
    std::vector<long long> edges = character_edges(style, text);
    // With x = -8 and edges 0 and 10 the middle is -3, so that character is skipped although its
    // right part is on the screen.
    auto middle = [&](std::size_t i) { return x + (edges[i] + edges[i + 1]) / 2; };
    std::size_t first = 0;
    while (first < text.size() && middle(first) < 0)
        ++first;
    std::size_t end = first;
    while (end < text.size() && end - first < LetteringMark::kMaxText && middle(end) < kFrameWidth)
        ++end;
    if (end == first)
        return;
    // Counts the pixels of this colour in the box, including any that were there before the text
    // was drawn. The right edge is inclusive, hence the + 1.
    std::uint32_t lit = 0;
    for (int row = ink.top; row <= ink.bottom; ++row)
        lit += static_cast<std::uint32_t>(
            std::count(&screen.frame[row][ink.left], &screen.frame[row][ink.right] + 1, colour));

    LetteringMarks& marks = screen.lettering;
    // The marks form a ring: once all kCount places are used, a new mark replaces the oldest.
    LetteringMark& mark = marks.marks[marks.next % LetteringMarks::kCount];
    marks.next = static_cast<std::uint16_t>((marks.next + 1) % LetteringMarks::kCount);
    mark = LetteringMark{};
    mark.length = static_cast<std::uint8_t>(end - first);
    mark.colour = colour;
    mark.left = static_cast<std::int16_t>(ink.left);
    mark.top = static_cast<std::int16_t>(ink.top);
    mark.right = static_cast<std::int16_t>(ink.right);
    mark.bottom = static_cast<std::int16_t>(ink.bottom);
    // The position of the first character kept, which differs from x when characters were skipped
    // at the left.
    mark.x = static_cast<std::int32_t>(x + edges[first]);
    mark.y = y;
    mark.lit = lit;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(first),
              text.begin() + static_cast<std::ptrdiff_t>(end), mark.text.begin());
}

}  // namespace

// Accepts detection (0, or a null driver) or the VGA with its high mode. Under detection the mode
// passed in is ignored, and on success both variables receive what was chosen, 9 and 2.
void initgraph(std::int16_t* driver, std::int16_t* mode, std::string_view /*path*/) {
    Runtime& runtime = Runtime::get();
    Canvas& state = canvas();
    std::int16_t asked = driver != nullptr ? *driver : kDetect;
    std::int16_t result = kNoError;
    if (graphics_switched_off() || !runtime.presenter().shows_graphics()) {
        result = kHardwareNotDetected;
    } else if (asked != kDetect && asked != kVgaDriver) {
        result = kHardwareNotDetected;  // the one display there is is the VGA
    } else if (asked == kVgaDriver && (mode == nullptr || *mode != kVgaHighMode)) {
        result = kInvalidMode;
    }
    // A refused request changes neither the screen nor the open flag, colour and style; the code
    // goes to graphresult and into the driver variable, while mode keeps its value.
    if (result != kNoError) {
        state.result = result;
        if (driver != nullptr)
            *driver = result;
        return;
    }
    Screen& screen = runtime.screen();
    reset_cells(screen);
    for (auto& row : screen.frame)
        row.fill(0);
    screen.lettering = LetteringMarks{};
    screen.mode = VideoMode::Graphics;
    // Starts again from colour 15 and the default style, and clears an error left by an earlier
    // call.
    state = Canvas{};
    state.open = true;
    if (driver != nullptr)
        *driver = kVgaDriver;
    if (mode != nullptr)
        *mode = kVgaHighMode;
}

// Reading resets the code, so a second call in a row gives 0; keep the value if it is needed
// twice.
std::int16_t graphresult() {
    std::int16_t result = canvas().result;
    canvas().result = kNoError;
    return result;
}

std::string grapherrormsg(std::int16_t code, ErrorFamily family) {
    switch (code) {
        case 0:
            return "No error";
        case -1:
            return "Graphics not installed";
        case -2:
            return "Graphics hardware not detected";
        case -3:
            return "Device driver file not found (" + std::string(kDisplayFile) + ")";
        case -4:
            return "Invalid device driver file (" + std::string(kDisplayFile) + ")";
        case -5:
            return "Not enough memory to load driver";
        case -6:
            return "Out of memory in scan fill";
        case -7:
            return "Out of memory in flood fill";
        case -8:
            return "Font file not found (" + std::string(kFontFile) + ")";
        case -9:
            return "Not enough memory to load font";
        case -10:
            return "Invalid graphics mode for selected driver";
        case -11:
            return "Graphics error";
        case -12:
            return "Graphics I/O error";
        case -13:
            return "Invalid font file (" + std::string(kFontFile) + ")";
        case -14:
            return "Invalid font number";
        default:
            break;
    }
    // The two families differ for codes outside 0 to -14: -18 has its own wording in each, and an
    // unknown -20 is shown as -20 for Shell but as 65516 otherwise.
    if (family == ErrorFamily::Shell) {
        if (code == -18)
            return "Invalid version";
        return "Graphics error (" + std::to_string(code) + ")";
    }
    switch (code) {
        case -16:
            return "Invalid Printer Initialize";
        case -17:
            return "Printer Module Not Linked";
        case -18:
            return "Invalid File Version Number";
        default:
            return "Graphics error (" + std::to_string(static_cast<std::uint16_t>(code)) + ")";
    }
}

// Keeps the low four bits, so 17 becomes 1.
void setcolor(int color) {
    canvas().color = color & 0x0F;
}

void settextstyle(int font, int direction, int size) {
    if (!font_available(font)) {
        canvas().result = kInvalidFont;  // no such font here: the style stays
        return;
    }
    canvas().style = TextStyle{font, direction, std::clamp(size, kMinTextSize, kMaxTextSize)};
}

void outtextxy(int x, int y, std::string_view text) {
    Canvas& state = canvas();
    Runtime& runtime = Runtime::get();
    Screen& screen = runtime.screen();
    // Both are checked because the mode belongs to the shared screen and the open flag to this
    // canvas.
    if (!state.open || screen.mode != VideoMode::Graphics)
        return;
    runtime.record_drawing(std::to_string(x) + " " + std::to_string(y) + " " +
                           std::to_string(state.color) + " " + std::to_string(state.style.font) +
                           " " + std::to_string(state.style.size) + " " + cp866_to_utf8(text));
    Lettering lettering{static_cast<FontKind>(state.style.font), state.style.size};
    auto colour = static_cast<std::uint8_t>(state.color);
    // Drawing comes first: the mark needs the ink box and counts the lit pixels in the finished
    // frame.
    InkBox ink = draw_text(screen.frame, x, y, colour, lettering, text);
    mark_lettering(screen, x, y, colour, lettering, text, ink);
}

// A second call does nothing, so text written since the first is not wiped. The frame's pixels
// stay until the next initgraph clears them.
void closegraph() {
    Canvas& state = canvas();
    if (!state.open)
        return;
    state.open = false;
    Screen& screen = Runtime::get().screen();
    screen.mode = VideoMode::Text;
    screen.lettering = LetteringMarks{};
    reset_cells(screen);
}

}  // namespace console::graph
