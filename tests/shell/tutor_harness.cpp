/*
 * Checks what a console program left on its 80 by 25 screen, and sets up the folder it runs from.
 * The screen checks compare a snapshot cell by cell with a menu or with a page's lines, wrapped as
 * the console wraps them. An installation starts with the program under test alone; other programs
 * must be added before the run that needs them.
 */
#include "tests/shell/tutor_harness.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "console/screen/cp866.h"

namespace tutor_test {
namespace fs = std::filesystem;

namespace {

// Byte offset of character `column` (1-based) of a UTF-8 row.
std::size_t offset_of(const std::string& row, int column) {
    std::size_t at = 0;
    // Stops at the end of a short row, so a column past it gives the row's size and columns() an
    // empty string.
    for (int c = 1; c < column && at < row.size(); ++c) {
        ++at;
        // Bytes of the form 10xxxxxx continue a character, so a two-byte Cyrillic letter counts as
        // one column.
        while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

std::string hex(std::uint8_t attribute) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[attribute >> 4], kDigits[attribute & 0x0F]};
}

int rows_of(const shell::PageLine& line) {
    // CP866 has one byte per character, so size is width: 77 gives 1 row, 80 and 81 give 2.
    return static_cast<int>(line.text.size() / 80) + 1;
}

}  // namespace

std::string columns(const std::string& row, int from, int count) {
    std::size_t begin = offset_of(row, from);
    std::size_t end = offset_of(row, from + count);
    return row.substr(begin, end - begin);
}

testing::AssertionResult shows_only_menu(const Snapshot& screen, const MenuLabels& menu, int column,
                                         int selected) {
    if (auto menu_shown = shows_menu(screen, menu, column, selected); !menu_shown)
        return menu_shown;
    for (int row = 1; row <= 25; ++row) {
        for (int x = 1; x <= 80; ++x) {
            if (row >= kMenuTop && row <= menu_bottom(menu) && x >= column && x < column + 25)
                continue;
            // A row that ends before this column yields an empty string and fails too.
            if (columns(screen.row(row), x, 1) != " ") {
                return testing::AssertionFailure()
                       << "row " << row << " is not blank around the menu\n"
                       << screen.text();
            }
        }
    }
    return testing::AssertionSuccess();
}

std::string page_row(shell::Page page, int row) {
    // A line of 80 characters or more wraps: the console goes on in the next row, and the
    // line break after it moves down once more.
    int at_row = 1;
    for (const shell::PageLine& line : page) {
        int rows = rows_of(line);
        if (row < at_row + rows) {
            int start = (row - at_row) * 80;
            // With lines of 81, the second starts at row 3; row 4 then has start 80 and shows its
            // character 81 alone.
            return padded(columns(console::cp866_to_utf8(line.text), start + 1, 80));
        }
        at_row += rows;
    }
    // Rows below the page's last line must be blank.
    return padded("");
}

testing::AssertionResult shows_page(const Snapshot& screen, shell::Page page) {
    for (int row = 1; row <= 25; ++row) {
        std::string expected = page_row(page, row);
        if (screen.row(row) != expected) {
            return testing::AssertionFailure() << "row " << row << " shows\n[" << screen.row(row)
                                               << "]\nnot\n[" << expected << "]";
        }
    }
    // Colours: each line in its own, on black.
    int row = 1;
    for (const shell::PageLine& line : page) {
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            int y = row + static_cast<int>(i / 80);
            int x = static_cast<int>(i % 80) + 1;
            // Blanks are skipped, since a text colour does not show on them.
            if (line.text[i] != ' ' && screen.attr(x, y) != line.colour) {
                return testing::AssertionFailure()
                       << "row " << y << " column " << x << " has colours "
                       << hex(screen.attr(x, y)) << ", not " << hex(line.colour);
            }
        }
        row += rows_of(line);
    }
    return testing::AssertionSuccess();
}

std::string choose(int from, int to, int items) {
    std::string keys;
    // Goes down past the last item to the first: from 4 to 2 of 5 passes 5 and 1, three presses.
    // The target must lie in 1 to items, or the loop never ends.
    for (int n = from; n != to; n = n % items + 1)
        keys += keys::kDown;
    return keys + std::string(keys::kEnter);
}

Installation::Installation() {
    add("tutor", "tutor");
}

void Installation::add(std::string_view as, std::string_view from) const {
    // Overwriting lets a later add replace a program already installed under that name.
    fs::copy_file(program_path(from), folder() / as, fs::copy_options::overwrite_existing);
    fs::permissions(folder() / as, fs::perms::owner_all, fs::perm_options::add);
}

void Installation::add_stand_ins(const std::vector<std::string_view>& names) const {
    for (std::string_view name : names)
        add(name, "stand_in");
}

RunResult Installation::run(std::string_view keys, const RunOptions& options) const {
    return run_headless((folder() / "tutor").string(), keys, options);
}

}  // namespace tutor_test
