// Line input over any keys: the result never exceeds the capacity or the 126-character limit,
// and the screen and cursor stay inside the window.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "console/input/key_decoder.h"
#include "console/text/text_console.h"

namespace {

// Turns the decoder's End into Enter (13), so a read that goes past the input's last byte still
// gets a key; kinds other than Character and Extended are passed over.
class DecodedKeys final : public console::KeySupply {
  public:
    explicit DecodedKeys(console::KeyDecoder& decoder) : decoder_(decoder) {}
    console::Key next_key() override {
        for (;;) {
            console::Key key = decoder_.next();
            if (key.kind == console::Key::Kind::End)
                return {console::Key::Kind::Character, 13};
            if (key.kind == console::Key::Kind::Character ||
                key.kind == console::Key::Kind::Extended)
                return key;
        }
    }

  private:
    console::KeyDecoder& decoder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Three bytes choose the window, mode and capacity; the rest are keys.
    if (size < 3)
        return 0;
    auto screen = std::make_unique<console::Screen>();
    console::MemoryByteSource source({data + 3, size - 3});
    console::KeyDecoder decoder(source);
    DecodedKeys keys(decoder);
    console::TextConsole text(*screen, keys);
    // The third byte serves twice, so graphics mode is set just for odd capacities.
    if (data[2] & 1)
        screen->mode = console::VideoMode::Graphics;
    // Corners count from 1: bytes 200 and 30 give left 41 and top 6.
    int left = 1 + data[0] % 80, top = 1 + data[1] % 25;
    text.set_window(left, top, 80, 25);
    std::size_t capacity = data[2];
    // Position counts from the fourth byte, hence size - 3; a three-byte input reads no line.
    for (int line = 0; line < 4 && source.position() < size - 3; ++line) {
        std::string result = text.read_line(capacity);
        if (result.size() > capacity || result.size() > console::kLineInputLimit)
            std::abort();
        // The cursor counts from 0 but the window from 1: with left 41, cursor_x 40 passes and 39
        // aborts.
        if (screen->cursor_x + 1 < left || screen->cursor_y + 1 < top)
            std::abort();
        if (screen->cursor_x >= console::kColumns || screen->cursor_y >= console::kRows)
            std::abort();
    }
    return 0;
}
