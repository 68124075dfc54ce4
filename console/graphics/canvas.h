// The graphics canvas: the 640 x 480, 16-colour screen with stroked lettering, drawn into the
// screen's frame.
//
// While graphics is on, console text keeps being drawn into pixel rows 0..399 (80 x 25 cells
// of 8 x 16 pixels; see console/text/text_in_frame.h), and clearing the console clears that
// band, drawn text included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/screen.h"

namespace console {

// What the canvas needs of the program it draws for.
class CanvasHost {
  public:
    virtual Screen& screen() = 0;
    // Whether the program's display can show the graphics screen now.
    virtual bool graphics_available() = 0;
    // Each drawn text, for whoever keeps a record of them: "x y colour font size text", the
    // text in UTF-8.
    virtual void record_drawing(std::string line) = 0;

  protected:
    ~CanvasHost() = default;
};

class Canvas {
  public:
    explicit Canvas(CanvasHost& host) : host_(host) {}

    // Driver 0 detects the display and picks its best mode (640 x 480, 16 colours), written
    // back into `mode`; driver 9 (VGA) with mode 2 asks for that mode itself. On success the
    // screen is in graphics mode and black; result() tells. Fails with -2 when the display
    // cannot show graphics.
    void open(std::int16_t* driver, std::int16_t* mode);
    // The code of the last operation (0 is success), cleared by reading it.
    std::int16_t take_result();
    void set_colour(int colour);
    // Font 0 (bitmap), 1 (triplex) or 3 (sans-serif); size 1..10 (others are taken to the
    // nearest); text runs horizontally whatever the direction. A font that cannot be had
    // leaves the style as it was (the result is then -14).
    void set_text_style(int font, int direction, int size);
    // Draws code page 866 text with its top-left corner at (x, y), clipped at the edges.
    void draw_text(int x, int y, std::string_view text);
    // Back to the text mode in force before open; after a failed open, nothing.
    void close();

    // The English text for an error code the canvas knows (0 to -14); none for another.
    static std::optional<std::string> error_message(std::int16_t code);

  private:
    struct TextStyle {
        int font = 0;
        int direction = 0;
        int size = 1;
    };

    CanvasHost& host_;
    std::int16_t result_ = 0;
    bool open_ = false;
    int colour_ = 15;
    TextStyle style_{};
};

}  // namespace console
