#include "console/present/terminal/size_notice.h"

#include <string_view>
#include <vector>

#include "console/present/terminal/escapes.h"

namespace console::term {
namespace {

// Splits UTF-8 text into its characters.
std::vector<std::string_view> characters_of(std::string_view text) {
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

// Lines of at most `width` characters: words wrapped, a word longer than a line cut.
std::vector<std::string> wrapped(std::string_view paragraph, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t line_length = 0;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
        line_length = 0;
    };
    std::vector<std::string_view> word;
    auto put_word = [&] {
        if (word.empty())
            return;
        if (line_length > 0 && line_length + 1 + word.size() > width)
            flush();
        if (line_length > 0) {
            line += ' ';
            ++line_length;
        }
        for (std::string_view c : word) {
            if (line_length == width)
                flush();
            line += c;
            ++line_length;
        }
        word.clear();
    };
    for (std::string_view c : characters_of(paragraph)) {
        if (c == " ") {
            put_word();
        } else {
            word.push_back(c);
        }
    }
    put_word();
    if (line_length > 0 || lines.empty())
        flush();
    return lines;
}

}  // namespace

void append_size_notice(std::string& out, int columns, int rows, int needed_columns,
                        int needed_rows) {
    out += escapes::kPlainColours;
    out += escapes::kHideCursor;
    out += escapes::kCursorHome;
    out += escapes::kClearScreen;
    if (columns <= 0 || rows <= 0)
        return;
    std::string needed = std::to_string(needed_columns) + " × " + std::to_string(needed_rows);
    std::string now = std::to_string(columns) + " × " + std::to_string(rows);
    const std::string paragraphs[] = {
        "Окно терминала мало: нужно " + needed + ", сейчас " + now + ". Увеличьте окно.",
        "",
        "The terminal window is too small: " + needed + " needed, " + now +
            " now. Please make it larger.",
    };
    int row = 0;
    for (const std::string& paragraph : paragraphs) {
        for (const std::string& line : wrapped(paragraph, static_cast<std::size_t>(columns))) {
            if (row >= rows)
                return;
            if (!line.empty()) {
                escapes::append_move(out, row + 1, 1);
                out += line;
            }
            ++row;
        }
    }
}

}  // namespace console::term
