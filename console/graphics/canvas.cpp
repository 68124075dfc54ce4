#include "console/graphics/canvas.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/graphics/lettering.h"
#include "console/screen/cp866.h"

namespace console {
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
    std::vector<long long> edges = character_edges(style, text);
    auto middle = [&](std::size_t i) { return x + (edges[i] + edges[i + 1]) / 2; };
    std::size_t first = 0;
    while (first < text.size() && middle(first) < 0)
        ++first;
    std::size_t end = first;
    while (end < text.size() && end - first < LetteringMark::kMaxText && middle(end) < kFrameWidth)
        ++end;
    if (end == first)
        return;
    auto lit = static_cast<std::uint32_t>(count_colour(screen.frame, ink, colour));

    LetteringMarks& marks = screen.lettering;
    LetteringMark& mark = marks.marks[marks.next % LetteringMarks::kCount];
    marks.next = static_cast<std::uint16_t>((marks.next + 1) % LetteringMarks::kCount);
    mark = LetteringMark{};
    mark.length = static_cast<std::uint8_t>(end - first);
    mark.colour = colour;
    mark.left = static_cast<std::int16_t>(ink.left);
    mark.top = static_cast<std::int16_t>(ink.top);
    mark.right = static_cast<std::int16_t>(ink.right);
    mark.bottom = static_cast<std::int16_t>(ink.bottom);
    mark.x = static_cast<std::int32_t>(x + edges[first]);
    mark.y = y;
    mark.lit = lit;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(first),
              text.begin() + static_cast<std::ptrdiff_t>(end), mark.text.begin());
}

}  // namespace

void Canvas::open(std::int16_t* driver, std::int16_t* mode) {
    std::int16_t asked = driver != nullptr ? *driver : kDetect;
    std::int16_t result = kNoError;
    if (!host_.graphics_available()) {
        result = kHardwareNotDetected;
    } else if (asked != kDetect && asked != kVgaDriver) {
        result = kHardwareNotDetected;  // the one display there is is the VGA
    } else if (asked == kVgaDriver && (mode == nullptr || *mode != kVgaHighMode)) {
        result = kInvalidMode;
    }
    if (result != kNoError) {
        result_ = result;
        if (driver != nullptr)
            *driver = result;
        return;
    }
    Screen& screen = host_.screen();
    reset_cells(screen);
    if (!screen.frame_black) {
        for (auto& row : screen.frame)
            row.fill(0);
        screen.frame_black = true;
    }
    screen.lettering.clear();
    screen.mode = VideoMode::Graphics;
    result_ = kNoError;
    open_ = true;
    colour_ = 15;
    style_ = TextStyle{};
    if (driver != nullptr)
        *driver = kVgaDriver;
    if (mode != nullptr)
        *mode = kVgaHighMode;
}

std::int16_t Canvas::take_result() {
    std::int16_t result = result_;
    result_ = kNoError;
    return result;
}

std::optional<std::string> Canvas::error_message(std::int16_t code) {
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
            return std::nullopt;
    }
}

void Canvas::set_colour(int colour) {
    colour_ = colour & 0x0F;
}

void Canvas::set_text_style(int font, int direction, int size) {
    if (!font_available(font)) {
        result_ = kInvalidFont;  // no such font here: the style stays
        return;
    }
    style_ = TextStyle{font, direction, std::clamp(size, kMinTextSize, kMaxTextSize)};
}

void Canvas::draw_text(int x, int y, std::string_view text) {
    Screen& screen = host_.screen();
    if (!open_ || screen.mode != VideoMode::Graphics)
        return;
    host_.record_drawing(std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(colour_) + " " + std::to_string(style_.font) + " " +
                         std::to_string(style_.size) + " " + cp866_to_utf8(text));
    Lettering lettering{static_cast<FontKind>(style_.font), style_.size};
    auto colour = static_cast<std::uint8_t>(colour_);
    // Black over black changes nothing (the programs rub their lettering out in black, and
    // often where nothing was drawn), and black leaves no mark.
    if (colour == 0) {
        if (screen.frame_black)
            return;
        InkBox reach = text_reach(x, y, lettering, text);
        auto area = static_cast<std::uint64_t>(reach.right - reach.left + 1) *
                    static_cast<std::uint64_t>(reach.bottom - reach.top + 1);
        if (reach.empty() || count_colour(screen.frame, reach, 0) == area)
            return;
    }
    screen.frame_black = false;
    InkBox ink = console::draw_text(screen.frame, x, y, colour, lettering, text);
    mark_lettering(screen, x, y, colour, lettering, text, ink);
}

void Canvas::close() {
    if (!open_)
        return;
    open_ = false;
    Screen& screen = host_.screen();
    screen.mode = VideoMode::Text;
    screen.lettering.clear();
    reset_cells(screen);
}

}  // namespace console
