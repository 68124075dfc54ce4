// The calls of graph.h, each on the program's one canvas.
#include "console/graph.h"

#include <optional>

#include "console/runtime.h"

namespace console::graph {

// The path is ignored, as the canvas reads no files. Either pointer may be null; on failure the
// error code is also written into driver.
void initgraph(std::int16_t* driver, std::int16_t* mode, std::string_view /*path*/) {
    Runtime::get().canvas().open(driver, mode);
}

// Reading clears the code, so a second call gives 0: keep the value if it is to be both tested and
// shown.
std::int16_t graphresult() {
    return Runtime::get().canvas().take_result();
}

std::string grapherrormsg(std::int16_t code, const OwnErrorTexts& own) {
    // The canvas's texts win, so an entry in own for 0 to -14 is not reached.
    if (std::optional<std::string> known = Canvas::error_message(code))
        return *known;
    for (const OwnErrorTexts::Text& text : own.texts) {
        if (text.code == code)
            return std::string(text.text);
    }
    // Code -15 without a text becomes 65521 when unsigned, else -15.
    std::string number = own.code_as_unsigned ? std::to_string(static_cast<std::uint16_t>(code))
                                              : std::to_string(code);
    return "Graphics error (" + number + ")";
}

void setcolor(int colour) {
    Runtime::get().canvas().set_colour(colour);
}

void settextstyle(int font, int direction, int size) {
    Runtime::get().canvas().set_text_style(font, direction, size);
}

void outtextxy(int x, int y, std::string_view text) {
    Runtime::get().canvas().draw_text(x, y, text);
}

void closegraph() {
    Runtime::get().canvas().close();
}

}  // namespace console::graph
