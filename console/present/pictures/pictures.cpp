#include "console/present/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "console/present/glass/escapes.h"
#include "console/present/pictures/cell_rendering.h"
#include "console/present/pictures/inline_image.h"
#include "console/present/pictures/kitty.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/sixel.h"

namespace console::pictures {
namespace {

// The graphics screen takes 80 x 30 cells, as the text screen takes 80 x 25: a picture fills
// their pixels (or the window's, where it is smaller).
constexpr int kAreaColumns = kFrameCellColumns;
constexpr int kAreaRows = kFrameCellRows;

// Without the cell size the picture is taken to be 80 x 30 cells of 8 x 16 pixels.
struct CellSize {
    int width = kCellWidth, height = kCellHeight;
    bool known = false;
};
CellSize cell_size(const TerminalAbilities& abilities) {
    if (!cell_size_known(abilities))
        return {};
    return {abilities.cell_width_px, abilities.cell_height_px, true};
}

// The least picture: five eighths of the frame, where each cell of console text has five pixels
// across, the least that keeps every letter's strokes apart (Ш, М and Ж need five), and rows
// of about ten (glyph_scaling.h); a window a pixel or three lower than 300 takes it that much
// lower. Smaller, the graphics screen is shown in cells, its text as text.
constexpr int kLeastPictureWidth = 400;
constexpr int kLeastPictureHeight = 297;

// After a sixel picture or an inline image the cursor goes below it: a row is kept free there,
// so that the terminal never scrolls the picture up.
int rows_kept_free(const TerminalAbilities& abilities) {
    return abilities.pixels == PixelProtocol::Sixel ||
                   abilities.pixels == PixelProtocol::InlineImage
               ? 1
               : 0;
}

// A kitty picture of another size than the frame's takes whole cells. Of the sizes in cells
// that keep the frame's shape within 2 %, the largest, or one nearly as large (within 4 % of
// its pixels) whose cells match the frame's pixels in smaller blocks: the blocks a change is
// sent in where kitty scales the picture.
void choose_kitty_cells(GraphicsLayout& layout, int area_columns, int area_rows) {
    const double cw = layout.cell_width_px, ch = layout.cell_height_px;
    struct Candidate {
        int columns = 0, rows = 0;
        double pixels = 0;
        int block = 0;  // cells in the smallest block of whole frame pixels
    };
    // Calls visit(candidate) for each size within 2 % of the frame's shape.
    auto each_candidate = [&](auto visit) {
        for (int rows = 1; rows <= area_rows; ++rows) {
            double shaped = rows * ch * 4 / 3 / cw;  // the columns of the frame's shape
            int first = std::max(1, static_cast<int>(std::ceil(shaped * 0.98)));
            int last = std::min(area_columns, static_cast<int>(std::floor(shaped * 1.02)));
            for (int columns = first; columns <= last; ++columns) {
                visit(Candidate{columns, rows, columns * cw * rows * ch,
                                columns / std::gcd(columns, kFrameWidth) *
                                    (rows / std::gcd(rows, kFrameHeight))});
            }
        }
    };
    double largest = 0;
    each_candidate([&](const Candidate& c) { largest = std::max(largest, c.pixels); });
    // The frame's shape in whole cells where none comes within 2 % (cells of an odd shape).
    Candidate best{std::clamp(static_cast<int>(std::lround(layout.width_px / cw)), 1, area_columns),
                   std::clamp(static_cast<int>(std::lround(layout.height_px / ch)), 1, area_rows)};
    bool found = false;
    each_candidate([&](const Candidate& c) {
        if (c.pixels < 0.96 * largest)
            return;
        if (!found || c.block < best.block || (c.block == best.block && c.pixels > best.pixels))
            best = c;
        found = true;
    });
    layout.columns = static_cast<std::uint8_t>(best.columns);
    layout.rows = static_cast<std::uint8_t>(best.rows);
    layout.width_px = static_cast<std::uint16_t>(best.columns * layout.cell_width_px);
    layout.height_px = static_cast<std::uint16_t>(best.rows * layout.cell_height_px);
}

// The picture in the area the window leaves it, when it comes out at the least size or more.
std::optional<GraphicsLayout> picture_layout(const TerminalAbilities& abilities, int columns,
                                             int rows) {
    CellSize cell = cell_size(abilities);
    int area_columns = std::min(columns, kAreaColumns);
    int area_rows = std::min(rows - rows_kept_free(abilities), kAreaRows);
    if (area_columns <= 0 || area_rows <= 0)
        return std::nullopt;
    // The frame's shape, 4 : 3, in whole pixels, no larger than the largest; at its least, a
    // little lower where the window is a pixel or three short of it.
    const int area_width = area_columns * cell.width, area_height = area_rows * cell.height;
    int width = std::min({area_width, area_height * 4 / 3, kLargestPictureWidth}) / 4 * 4;
    int height = width * 3 / 4;
    if (width < kLeastPictureWidth && area_width >= kLeastPictureWidth &&
        area_height >= kLeastPictureHeight) {
        width = kLeastPictureWidth;
        height = std::min(area_height, kLeastPictureWidth * 3 / 4);
    }
    if (width < kLeastPictureWidth)
        return std::nullopt;
    GraphicsLayout layout;
    layout.shape = GraphicsShape::Picture;
    layout.cells_known = cell.known;
    layout.cell_width_px = static_cast<std::uint16_t>(cell.width);
    layout.cell_height_px = static_cast<std::uint16_t>(cell.height);
    layout.width_px = static_cast<std::uint16_t>(width);
    layout.height_px = static_cast<std::uint16_t>(height);
    if (abilities.pixels == PixelProtocol::Kitty && (width != kFrameWidth || !cell.known)) {
        choose_kitty_cells(layout, area_columns, area_rows);
        if (layout.width_px < kLeastPictureWidth || layout.height_px < kLeastPictureHeight)
            return std::nullopt;
        // Kitty drops strokes one pixel wide when it makes a picture smaller: a smaller one is
        // scaled here, as for sixel, and kitty scales only to enlarge (or to fill the cells
        // of a size it did not say).
        layout.scaled_by_terminal =
            !cell.known || (layout.width_px >= kFrameWidth && layout.height_px >= kFrameHeight);
        return layout;
    }
    layout.columns = static_cast<std::uint8_t>(ceil_div(width, cell.width));
    layout.rows = static_cast<std::uint8_t>(ceil_div(layout.height_px, cell.height));
    return layout;
}

// The least window for a picture of the least size.
GraphicsArea least_picture_area(const TerminalAbilities& abilities) {
    CellSize cell = cell_size(abilities);
    return {ceil_div(kLeastPictureWidth, cell.width),
            ceil_div(kLeastPictureHeight, cell.height) + rows_kept_free(abilities)};
}

}  // namespace

std::optional<GraphicsLayout> graphics_layout(const TerminalAbilities& abilities, int columns,
                                              int rows) {
    if (abilities.pixels != PixelProtocol::None) {
        if (auto picture = picture_layout(abilities, columns, rows))
            return picture;
    }
    if (columns < kFrameCellColumns || rows < kLeastCellRows)
        return std::nullopt;
    GraphicsLayout cells;
    cells.shape = GraphicsShape::Cells;
    cells.columns = kFrameCellColumns;
    cells.rows = static_cast<std::uint8_t>(std::min(rows, kFrameCellRows));
    cells.width_px = cells.height_px = 0;
    return cells;
}

GraphicsArea graphics_area(const TerminalAbilities& abilities, int columns, int rows) {
    const GraphicsArea cells{kFrameCellColumns, kLeastCellRows};
    if (abilities.pixels == PixelProtocol::None)
        return cells;
    GraphicsArea picture = least_picture_area(abilities);
    if (picture.columns > kAreaColumns || picture.rows > kAreaRows + rows_kept_free(abilities))
        return cells;  // cells too small for the least picture in 80 x 30 of them
    auto fits = [&](GraphicsArea a) { return a.columns <= columns && a.rows <= rows; };
    if (fits(picture) || fits(cells))
        return fits(picture) ? picture : cells;
    auto added = [&](GraphicsArea a) {
        return std::max(a.columns, columns) * std::max(a.rows, rows) - columns * rows;
    };
    return added(picture) < added(cells) ? picture : cells;
}

GraphicsArea graphics_area_in_full(const TerminalAbilities& abilities) {
    return {kAreaColumns, kAreaRows + rows_kept_free(abilities)};
}

void append_graphics(std::string& out, const Screen& screen, Glass& glass,
                     const TerminalAbilities& abilities, const GraphicsLayout& layout, bool full) {
    full = full || !glass.graphics_shown || glass.layout != layout;
    const Rect whole{0, 0, kFrameWidth, kFrameHeight};
    Rect changed = full ? whole : changed_box(screen.frame, glass.frame);
    if (layout.shape == GraphicsShape::Cells) {
        // Kitty's pictures outlive a cleared screen: a window grown too small for one leaves
        // them behind the cells otherwise.
        if (full && abilities.pixels == PixelProtocol::Kitty)
            out += escapes::kKittyDeleteAll;
        append_cells(out, screen, glass, abilities, layout, changed, full);
    } else if (abilities.pixels == PixelProtocol::Kitty) {
        append_kitty(out, screen, glass, layout, changed, full);
    } else {
        append_placed_pictures(
            out, screen, glass, layout, changed, full,
            abilities.pixels == PixelProtocol::InlineImage ? kInlineImage : kSixel);
    }
    copy_pixels(glass.frame, screen.frame, changed);  // what the glass shows now
    glass.layout = layout;
    glass.graphics_shown = true;
}

}  // namespace console::pictures
