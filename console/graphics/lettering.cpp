#include "console/graphics/lettering.h"

#include <algorithm>
#include <cstring>

#include "console/screen/fonts.h"

namespace console {
namespace {

// Font units to pixels: size n draws n * 9/40 pixels per unit, so that at size 4 (0.9) a
// digit's 20-unit advance is 18 pixels and its ink about 13, leaving a clear gap at the
// tools' 20-pixel pitch, and the longest heading, "The fractional part of Octal number is",
// is about 620 pixels wide.
constexpr long long kScaleNumerator = 9;
constexpr long long kScaleDenominator = 40;
// The lowest descender of the stroked fonts lies 7 units below the baseline.
constexpr int kStrokeDescent = 7;

// Missing characters: an empty box from the capital line to the baseline.
constexpr int kBoxLeft = 2, kBoxRight = 14, kBoxAdvance = 16;
constexpr int kInkMargin = 16;

long long floor_div(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

long long scaled(long long units, int size) {
    return floor_div(units * size * kScaleNumerator * 2 + kScaleDenominator, 2 * kScaleDenominator);
}

// Bresenham's line from (x0, y0) to (x1, y1), both ends included, so that strokes sharing a
// point join: visit(x, y) for each of its pixels.
template <typename T, typename Visit>
void walk_line(T x0, T y0, T x1, T y1, Visit visit) {
    T dx = x1 > x0 ? x1 - x0 : x0 - x1;
    T dy = y1 > y0 ? y0 - y1 : y1 - y0;  // negative
    T sx = x0 < x1 ? 1 : -1;
    T sy = y0 < y1 ? 1 : -1;
    T error = dx + dy;
    for (;;) {
        visit(x0, y0);
        if (x0 == x1 && y0 == y1)
            return;
        T twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// Plots into the frame and keeps the box of the pixels it lit.
class Pen {
  public:
    Pen(Frame& frame, std::uint8_t colour) : frame_(frame), colour_(colour) {}

    void plot(long long x, long long y) {
        if (x < 0 || y < 0 || x >= kFrameWidth || y >= kFrameHeight)
            return;
        frame_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour_;
        take_in(static_cast<int>(x), static_cast<int>(y));
    }

    // A line (walk_line), wholly on the frame drawn without a test at each pixel.
    void line(long long x0, long long y0, long long x1, long long y1) {
        if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= kFrameWidth && x1 >= kFrameWidth) ||
            (y0 >= kFrameHeight && y1 >= kFrameHeight)) {
            return;
        }
        if (on_frame(x0, y0) && on_frame(x1, y1)) {
            line_on_frame(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                          static_cast<int>(y1));
            return;
        }
        walk_line(x0, y0, x1, y1, [&](long long x, long long y) { plot(x, y); });
    }

    void block(long long x, long long y, int side) {
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column)
                plot(x + column, y + row);
    }

    const InkBox& lit() const { return lit_; }

  private:
    static bool on_frame(long long x, long long y) {
        return x >= 0 && y >= 0 && x < kFrameWidth && y < kFrameHeight;
    }

    // The same line as line(), both ends on the frame: every pixel of it is.
    void line_on_frame(int x0, int y0, int x1, int y1) {
        take_in(x0, y0);
        take_in(x1, y1);
        walk_line(x0, y0, x1, y1, [&](int x, int y) {
            frame_[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour_;
        });
    }

    // The lit box grown to hold (x, y).
    void take_in(int x, int y) {
        if (lit_.empty()) {
            lit_ = InkBox{x, y, x, y};
            return;
        }
        lit_.left = std::min(lit_.left, x);
        lit_.right = std::max(lit_.right, x);
        lit_.top = std::min(lit_.top, y);
        lit_.bottom = std::max(lit_.bottom, y);
    }

    Frame& frame_;
    std::uint8_t colour_;
    InkBox lit_{};
};

const StrokeFont& stroke_font(FontKind font) {
    return font == FontKind::Triplex ? kTriplexFont : kSansFont;
}

int clamped_size(int size) {
    return std::clamp(size, kMinTextSize, kMaxTextSize);
}

int advance_units(const StrokeGlyph& glyph) {
    return glyph.present ? glyph.right - glyph.left : kBoxAdvance;
}

void draw_stroked(Pen& pen, long long x, long long y, const StrokeFont& font, int size,
                  std::string_view text) {
    long long origin = 0;  // the pen's place on the line, in font units
    for (char c : text) {
        const StrokeGlyph& glyph = font.glyphs[static_cast<unsigned char>(c)];
        int advance = advance_units(glyph);
        // A glyph far off the frame to the left or right is not looked at; Hershey ink stays
        // well within a margin of its bearings.
        long long left_edge = x + scaled(origin - kInkMargin, size);
        long long right_edge = x + scaled(origin + advance + kInkMargin, size);
        if (right_edge >= 0 && left_edge < kFrameWidth) {
            auto px = [&](int units) { return x + scaled(origin + units, size); };
            auto py = [&](int units) { return y + scaled(units - font.top, size); };
            if (!glyph.present) {
                long long l = px(kBoxLeft), r = px(kBoxRight);
                long long t = py(kStrokeCapLine), b = py(kStrokeBaseline);
                pen.line(l, t, r, t);
                pen.line(r, t, r, b);
                pen.line(r, b, l, b);
                pen.line(l, b, l, t);
            } else {
                bool down = false;
                long long last_x = 0, last_y = 0;
                for (std::size_t i = glyph.first; i < glyph.first + glyph.count; ++i) {
                    const StrokePoint& point = font.points[i];
                    if (point.x == kPenUp) {
                        down = false;
                        continue;
                    }
                    long long nx = px(point.x - glyph.left), ny = py(point.y);
                    if (down) {
                        pen.line(last_x, last_y, nx, ny);
                    } else {
                        pen.plot(nx, ny);  // a run of one point is a dot
                    }
                    last_x = nx;
                    last_y = ny;
                    down = true;
                }
            }
        }
        origin += advance;
    }
}

void draw_bitmap(Pen& pen, long long x, long long y, int size, std::string_view text) {
    long long cell = static_cast<long long>(kCellWidth) * size;
    for (std::size_t i = 0; i < text.size(); ++i) {
        long long left = x + static_cast<long long>(i) * cell;
        if (left + cell <= 0 || left >= kFrameWidth)
            continue;
        const auto& glyph = kCellFont[static_cast<unsigned char>(text[i])];
        for (int row = 0; row < kCellHeight; ++row) {
            for (int column = 0; column < kCellWidth; ++column) {
                if (glyph[row] & (0x80 >> column)) {
                    pen.block(left + column * size, y + static_cast<long long>(row) * size, size);
                }
            }
        }
    }
}

}  // namespace

std::uint64_t count_colour(const Frame& frame, const InkBox& box, std::uint8_t colour) {
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t pattern = colour * 0x0101010101010101ull;
    std::uint64_t count = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
        const std::uint8_t* row = &frame[static_cast<std::size_t>(y)][0];
        int x = box.left;
        for (; x + 8 <= box.right + 1; x += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, row + x, sizeof word);
            // A byte of `differs` is 0 exactly where the pixel is `colour`; its top bit then
            // stays clear in `set`, and every other byte's is set.
            std::uint64_t differs = word ^ pattern;
            std::uint64_t set = (((differs & kLow) + kLow) | differs) & ~kLow;
            // The top bits summed: each moved to its byte's lowest, the bytes added up.
            count += 8 - ((set >> 7) * 0x0101010101010101ull >> 56);
        }
        for (; x <= box.right; ++x)
            count += row[x] == colour ? 1 : 0;
    }
    return count;
}

bool font_available(int font) {
    return font == static_cast<int>(FontKind::Bitmap) ||
           font == static_cast<int>(FontKind::Triplex) ||
           font == static_cast<int>(FontKind::SansSerif);
}

InkBox draw_text(Frame& frame, long long x, long long y, std::uint8_t colour, Lettering style,
                 std::string_view text) {
    Pen pen(frame, static_cast<std::uint8_t>(colour & 0x0F));
    int size = clamped_size(style.size);
    if (style.font == FontKind::Bitmap) {
        draw_bitmap(pen, x, y, size, text);
    } else {
        draw_stroked(pen, x, y, stroke_font(style.font), size, text);
    }
    return pen.lit();
}

InkBox text_reach(long long x, long long y, Lettering style, std::string_view text) {
    int size = clamped_size(style.size);
    long long left = x, right = x + text_width(style, text), top = y, bottom = y;
    if (style.font == FontKind::Bitmap) {
        bottom = y + static_cast<long long>(kCellHeight) * size;
    } else {
        const StrokeFont& font = stroke_font(style.font);
        left = x + scaled(-kInkMargin, size);
        right += scaled(kInkMargin, size);
        top = y + scaled(-kInkMargin, size);
        bottom = y + scaled(kStrokeBaseline + kStrokeDescent + kInkMargin - font.top, size);
    }
    InkBox reach{static_cast<int>(std::clamp<long long>(left, 0, kFrameWidth - 1)),
                 static_cast<int>(std::clamp<long long>(top, 0, kFrameHeight - 1)),
                 static_cast<int>(std::clamp<long long>(right, -1, kFrameWidth - 1)),
                 static_cast<int>(std::clamp<long long>(bottom, -1, kFrameHeight - 1))};
    if (right < 0 || bottom < 0 || left >= kFrameWidth || top >= kFrameHeight)
        return {};
    return reach;
}

long long text_width(Lettering style, std::string_view text) {
    int size = clamped_size(style.size);
    if (style.font == FontKind::Bitmap) {
        return static_cast<long long>(text.size()) * kCellWidth * size;
    }
    const StrokeFont& font = stroke_font(style.font);
    long long units = 0;
    for (char c : text)
        units += advance_units(font.glyphs[static_cast<unsigned char>(c)]);
    return scaled(units, size);
}

int text_height(Lettering style) {
    int size = clamped_size(style.size);
    if (style.font == FontKind::Bitmap)
        return kCellHeight * size;
    return static_cast<int>(
        scaled(kStrokeBaseline + kStrokeDescent - stroke_font(style.font).top, size));
}

std::vector<long long> character_edges(Lettering style, std::string_view text) {
    int size = clamped_size(style.size);
    std::vector<long long> edges;
    edges.reserve(text.size() + 1);
    edges.push_back(0);
    long long units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (style.font == FontKind::Bitmap) {
            edges.push_back(static_cast<long long>(i + 1) * kCellWidth * size);
        } else {
            units +=
                advance_units(stroke_font(style.font).glyphs[static_cast<unsigned char>(text[i])]);
            edges.push_back(scaled(units, size));
        }
    }
    return edges;
}

}  // namespace console
