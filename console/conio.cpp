/*
 * Puts C-style input and output on the text console that the one Runtime holds. printf and gets
 * pass that console's normal attribute, while textcolor and textbackground only update the
 * runtime's c_attribute, which getche and clrscr read when called. A colour call therefore matters
 * only to later echoes and clears.
 */
#include "console/conio.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/runtime.h"

namespace console::conio {

int printf(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    // The measuring pass uses up its argument list, so the second pass needs this copy.
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    // "\n" is a line end: back to the first column and down a row.
    std::string console_text;
    for (char c : text) {
        if (c == '\n')
            console_text += '\r';
        // "a\n" goes out as three bytes, yet printf returns 2, the length before expansion.
        console_text += c;
    }
    auto& text_console = Runtime::get().text();
    text_console.write_in(text_console.normal_attribute(), console_text);
    return length;
}

char* gets(std::span<char> buffer) {
    // Without this, size() - 1 would wrap round to a huge limit.
    if (buffer.empty())
        return buffer.data();
    auto& text_console = Runtime::get().text();
    std::string line =
        text_console.read_line_in(text_console.normal_attribute(), buffer.size() - 1);
    std::memcpy(buffer.data(), line.data(), line.size());
    buffer[line.size()] = '\0';
    return buffer.data();
}

int getch() {
    return Runtime::get().text().read_key();
}

int getche() {
    Runtime& runtime = Runtime::get();
    int c = runtime.text().read_key();
    runtime.text().write_in(runtime.c_attribute, std::string(1, static_cast<char>(c)));
    return c;
}

void clrscr() {
    Runtime& runtime = Runtime::get();
    // clear_window takes no colour, so the attribute is swapped in and then restored for later
    // writes.
    Attribute saved = runtime.text().attribute();
    runtime.text().set_attribute(runtime.c_attribute);
    runtime.text().clear_window();
    runtime.text().set_attribute(saved);
}

void textcolor(int colour) {
    Runtime& runtime = Runtime::get();
    runtime.c_attribute = runtime.c_attribute.with_foreground(colour);
}

void textbackground(int colour) {
    Runtime& runtime = Runtime::get();
    runtime.c_attribute = runtime.c_attribute.with_background(colour);
}

}  // namespace console::conio
