// Reads a snapshot's picture of the graphics screen back as colour numbers, so that tests can
// check the pixels a learner would see at the places the screens put their lettering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tutor_test {

// A rectangle of pixels, both corners included.
struct PixelBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : bottom - top + 1; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The 640 x 480 picture, one palette colour number (0..15) per pixel.
class Picture {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    Picture() : pixels_(kWidth * kHeight, 0) {}

    // Colour of a pixel; points off the picture read as -1.
    int at(int x, int y) const;
    void set(int x, int y, std::uint8_t colour);
    // How many pixels of `box` (clipped to the picture) have `colour`.
    int count(const PixelBox& box, int colour) const;
    // How many pixels of `box` are not `background`.
    int count_not(const PixelBox& box, int background = 0) const;
    // The smallest box holding every pixel of `region` that is not `background`; empty when
    // there is none.
    PixelBox lit_box(const PixelBox& region, int background = 0) const;
    // How many pixels differ from `other` (the same size always).
    int difference(const Picture& other) const;

  private:
    std::vector<std::uint8_t> pixels_;
};

inline constexpr PixelBox kWholePicture{0, 0, Picture::kWidth - 1, Picture::kHeight - 1};

// Loads a PNG of 640 x 480 pixels: a palette picture gives its indices as they are, a
// true-colour one is matched to the nearest of the 16 colours. Throws std::runtime_error when
// the file is missing, unreadable or of another size.
Picture read_png(const std::string& path);
// Any palette PNG held in memory (a terminal picture, say), as its width, height and colour
// numbers row by row; throws std::runtime_error when it is not one.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
IndexedImage decode_png(const std::string& bytes);

// Writes the picture as the snapshots do (for making reference pictures); throws on failure.
void write_png(const std::string& path, const Picture& picture);

}  // namespace tutor_test
