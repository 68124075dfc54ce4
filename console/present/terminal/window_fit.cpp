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

Area WindowFit::full_size(const Screen& screen) const {
    if (screen.mode == VideoMode::Graphics) {
        pictures::GraphicsArea graphics = pictures::graphics_area_in_full(abilities_);
        return {graphics.columns, graphics.rows};
    }
    return {kColumns, kRows};
}

bool WindowFit::may_ask_to_grow(const Screen& screen) const {
    if (glass_.columns_asked == 0)
        return true;
    Area full = full_size(screen);
    bool grew = glass_.columns_grown != 0;
    return grew && (full.columns > glass_.columns_asked || full.rows > glass_.rows_asked);
}

void WindowFit::append_grow_request(std::string& out, const Screen& screen) {
    if (glass_.columns_asked == 0) {
        glass_.columns_before = static_cast<std::uint16_t>(columns_);
        glass_.rows_before = static_cast<std::uint16_t>(rows_);
    }
    Area full = full_size(screen);
    int want_columns = std::max({columns_, full.columns, int{glass_.columns_asked}});
    int want_rows = std::max({rows_, full.rows, int{glass_.rows_asked}});
    glass_.columns_asked = static_cast<std::uint16_t>(want_columns);
    glass_.rows_asked = static_cast<std::uint16_t>(want_rows);
    before_request_ = {columns_, rows_};
    escapes::append_window_size(out, want_rows, want_columns);
}

void WindowFit::note_growth() {
    // Larger than it was, and no larger than asked: the window grew at the request.
    bool grew = columns_ >= before_request_.columns && rows_ >= before_request_.rows &&
                Area{columns_, rows_} != before_request_ && columns_ <= glass_.columns_asked &&
                rows_ <= glass_.rows_asked;
    if (grew) {
        glass_.columns_grown = static_cast<std::uint16_t>(columns_);
        glass_.rows_grown = static_cast<std::uint16_t>(rows_);
    }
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
    // A session gives the window back the size it had, where it grew at the run's request and
    // has kept that size. A tool alone leaves its last screen standing, and a window made
    // smaller under it would push that screen out of sight (some terminals keep their bottom
    // rows, some wrap every row afresh): it keeps the size it has.
    bool give_back = glass_.alternate_screen && glass_.columns_grown != 0 &&
                     glass_.columns_grown == columns_ && glass_.rows_grown == rows_;
    handover_.set_leaving_state(last_row, rows_, give_back ? glass_.columns_before : 0,
                                give_back ? glass_.rows_before : 0, modes_);
}

}  // namespace console::term
