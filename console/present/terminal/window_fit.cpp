#include "console/present/terminal/window_fit.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "console/present/glass/escapes.h"
#include "console/present/pictures/pictures.h"
#include "console/present/terminal/size_notice.h"
#include "console/present/terminal/text_frame.h"

namespace console::term {

bool WindowFit::read_size() {
    modes_.take_resized();
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    const WindowSize before = window();
    bool changed = size.ws_col != columns_ || size.ws_row != rows_;
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    width_px_ = size.ws_xpixel;
    height_px_ = size.ws_ypixel;
    // The cells may have another size now, and the next picture is laid out for it. The
    // program's first look only notes the size: what the run found out stands.
    bool cells_changed = size_read_ && learn_from_resize(abilities_, before, window());
    size_read_ = true;
    if (changed)
        update_leaving_state();
    return changed || cells_changed;
}

Area WindowFit::needed(const Screen& screen) const {
    if (screen.mode == VideoMode::Graphics) {
        pictures::GraphicsArea area = pictures::graphics_area(abilities_, columns_, rows_);
        return {area.columns, area.rows};
    }
    return {kColumns, kTextRowsNeeded};
}

void WindowFit::append_grow_request(std::string& out) {
    glass_.size_asked = true;
    glass_.columns_before = static_cast<std::uint16_t>(columns_);
    glass_.rows_before = static_cast<std::uint16_t>(rows_);
    // Large enough for every screen of the run, so that it is asked only once.
    pictures::GraphicsArea graphics = pictures::graphics_area_in_full(abilities_);
    int want_columns = std::max({columns_, kColumns, graphics.columns});
    int want_rows = std::max({rows_, kRows, graphics.rows});
    escapes::append_window_size(out, want_rows, want_columns);
}

bool WindowFit::append_notice(std::string& out, Area needed) {
    if (notice_shown_ && notice_size_ == Area{columns_, rows_} && notice_needed_ == needed)
        return false;
    append_size_notice(out, columns_, rows_, needed.columns, needed.rows);
    notice_shown_ = true;
    notice_size_ = {columns_, rows_};
    notice_needed_ = needed;
    glass_.valid = false;
    glass_.graphics_shown = false;
    glass_.cursor_visible = false;
    return true;
}

void WindowFit::update_leaving_state() {
    int last_row = 0;
    if (glass_.valid && glass_.graphics_shown) {
        last_row = std::min(rows_, static_cast<int>(glass_.layout.rows));
    } else if (glass_.valid) {
        last_row = last_row_in_use(glass_, rows_);
    }
    bool resized =
        glass_.size_asked && (glass_.columns_before != columns_ || glass_.rows_before != rows_);
    handover_.set_leaving_state(last_row, rows_, resized ? glass_.columns_before : 0,
                                resized ? glass_.rows_before : 0, modes_);
}

}  // namespace console::term
