// The calls of console.h, each on the program's one console.
#include "console/console.h"

#include "console/runtime.h"
#include "console/system/process.h"

namespace console {

// The mode number is ignored: TextMode(3) and TextMode(0) make the same call.
void TextMode(int) {
    Runtime::get().text().text_mode();
}
void Window(int x1, int y1, int x2, int y2) {
    Runtime::get().text().set_window(x1, y1, x2, y2);
}
void GotoXY(int x, int y) {
    Runtime::get().text().go_to(x, y);
}
void ClrScr() {
    Runtime::get().text().clear_window();
}
void TextColor(int colour) {
    Runtime::get().text().text_colour(colour);
}
void TextBackground(int colour) {
    Runtime::get().text().text_background(colour);
}
void Write(std::string_view cp866_text) {
    Runtime::get().text().write(cp866_text);
}
void Write(char c) {
    Runtime::get().text().write(c);
}
void WriteNumber(long long n) {
    Runtime::get().text().write_number(n);
}
void WriteLn() {
    Runtime::get().text().write_line_break();
}
// The text and the line break go out as two separate writes, in this order.
void WriteLn(std::string_view cp866_text) {
    auto& text = Runtime::get().text();
    text.write(cp866_text);
    text.write_line_break();
}
std::string ReadLn(std::size_t capacity) {
    return Runtime::get().text().read_line(capacity);
}
unsigned char ReadKey() {
    return Runtime::get().text().read_key();
}
bool KeyPressed() {
    Runtime& runtime = Runtime::get();
    // A key without a character takes two reads, 0 and then its scan code. Between them the scan
    // code counts as a waiting key, so a loop that tests KeyPressed before ReadKey gets the second
    // half too; key_waiting is asked only when no scan code is pending.
    return runtime.text().scan_code_pending() || runtime.key_waiting();
}

void Sound(int hz) {
    Runtime::get().sound(hz);
}
void NoSound() {
    Runtime::get().no_sound();
}
void Delay(int ms) {
    Runtime::get().delay(ms);
}

void HIDECURSOR() {
    Runtime::get().text().hide_cursor();
}

bool RunProgram(const std::string& path) {
    return Runtime::get().run_program(path);
}

// Does not go through Runtime::get(), so asking for the directory does not itself bring the
// console up.
std::string ExecutableDirectory() {
    return executable_directory();
}

void PresentAsSession() {
    Runtime::get().presenter().present_as_session();
}

}  // namespace console
