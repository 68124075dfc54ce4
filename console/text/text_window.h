// The window of the text console: a 1-based rectangle of the screen that writing, scrolling
// and clearing keep to.
#pragma once

#include "console/screen/screen.h"

namespace console {

struct TextWindow {
    int left = 1, top = 1, right = kColumns, bottom = kRows;  // 1-based, inclusive
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

}  // namespace console
