#include "console/present/pictures/pictures.h"

#include "console/present/pictures/cell_rendering.h"
#include "console/present/pictures/kitty.h"
#include "console/present/pictures/picture_geometry.h"
#include "console/present/pictures/sixel.h"

namespace console::pictures {

GraphicsArea graphics_area(const TerminalAbilities& abilities) {
    if (abilities.pixels == PixelProtocol::None)
        return {kFrameCellColumns, kFrameCellRows};
    // Without the cell size the picture is taken to be 80 x 30 cells of 8 x 16 pixels.
    int columns = kFrameCellColumns, rows = kFrameCellRows;
    if (cell_size_known(abilities)) {
        columns = ceil_div(kFrameWidth, abilities.cell_width_px);
        rows = ceil_div(kFrameHeight, abilities.cell_height_px);
    }
    // After a sixel picture the cursor goes below it: a row is kept free there, so that the
    // terminal never scrolls the picture up.
    if (abilities.pixels == PixelProtocol::Sixel)
        ++rows;
    return {columns, rows};
}

void append_graphics(std::string& out, const Screen& screen, Glass& glass,
                     const TerminalAbilities& abilities, bool full) {
    switch (abilities.pixels) {
        case PixelProtocol::Kitty:
            append_kitty(out, screen, glass, abilities, full);
            break;
        case PixelProtocol::Sixel:
            append_sixels(out, screen, glass, abilities, full);
            break;
        case PixelProtocol::None:
            append_cells(out, screen, glass, abilities, full);
            break;
    }
    glass.frame = screen.frame;
    glass.graphics_shown = true;
}

}  // namespace console::pictures
