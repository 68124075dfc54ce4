/*
 * Builds the bilingual text that fills a terminal too small for the screen and appends it, with
 * its escape sequences, to the caller's string. The sizes are first turned into phrases with the
 * right Russian and English number forms, then set into fixed paragraphs. Each paragraph is
 * wrapped to the window's width and its lines are placed row by row until the rows run out.
 * Nothing is kept between calls, so every call clears and lays out the notice afresh.
 */
#include "console/present/terminal/size_notice.h"

#include <string_view>
#include <vector>

#include "console/present/glass/escapes.h"

namespace console::term {
namespace {

// Splits UTF-8 text into its characters.
std::vector<std::string_view> characters_of(std::string_view text) {
    // The views point into `text`, which must outlive them. Bytes of the form 10xxxxxx continue
    // the character before them, so a line is never cut inside one.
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
    // Width is counted in characters, one cell each, so wide or combining characters would upset
    // the layout. `width` must be at least 1.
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
        // The 1 is the joining space. At width 10, "keys do" takes 7; "nothing" would make 7 + 1 +
        // 7 = 15, so it starts a new line.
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
        // Only the plain space parts words; a no-break space is a different character and stays
        // inside its word.
        if (c == " ") {
            put_word();
        } else {
            word.push_back(c);
        }
    }
    put_word();
    // An empty paragraph still yields one empty line, which the caller counts as a blank row.
    if (line_length > 0 || lines.empty())
        flush();
    return lines;
}

// A number and its unit, held together by a no-break space: a line never parts them.
constexpr std::string_view kNoBreakSpace = "\u00A0";

std::string counted(int n, std::string_view unit) {
    return std::to_string(n) + std::string(kNoBreakSpace) + std::string(unit);
}

// The Russian form after the number n: one, few (2..4) or many (5..20, 0).
enum class RussianForm { One, Few, Many };
RussianForm russian_form(int n) {
    int tens = n % 100, units = n % 10;
    // The teens go first, as their last digit misleads: 111 gives 11 and so Many, while 21 falls
    // through to One.
    if (tens >= 11 && tens <= 14)
        return RussianForm::Many;
    if (units == 1)
        return RussianForm::One;
    return units >= 2 && units <= 4 ? RussianForm::Few : RussianForm::Many;
}

// "нужен 81 столбец", "нужна 21 строка", "нужно 80 столбцов".
std::string russian_needed(int n, std::string_view one, std::string_view few, std::string_view many,
                           std::string_view needed_one) {
    RussianForm form = russian_form(n);
    std::string_view noun = form == RussianForm::One ? one : form == RussianForm::Few ? few : many;
    // Only the One form agrees with the noun's gender, hence `needed_one`; 22 and 80 both take
    // "нужно".
    return std::string(form == RussianForm::One ? needed_one : "нужно") + " " + counted(n, noun);
}
std::string russian_columns(int n) {
    return russian_needed(n, "столбец", "столбца", "столбцов", "нужен");
}
std::string russian_rows(int n) {
    return russian_needed(n, "строка", "строки", "строк", "нужна");
}
// The rows after the columns: "нужно 80 столбцов и 24 строки".
std::string russian_more_rows(int n) {
    // Drops the verb by cutting at the first plain space. The number and noun are joined by a
    // no-break space, so "24 строки" survives whole.
    std::string rows = russian_rows(n);
    return rows.substr(rows.find(' ') + 1);
}
std::string english_columns(int n) {
    return counted(n, n == 1 ? "column" : "columns");
}
std::string english_rows(int n) {
    return counted(n, n == 1 ? "row" : "rows");
}

}  // namespace

void append_size_notice(std::string& out, int columns, int rows, int needed_columns,
                        int needed_rows) {
    out += escapes::kPlainColours;
    out += escapes::kHideCursor;
    out += escapes::kCursorHome;
    out += escapes::kClearScreen;
    // Past this point `columns` is positive, as the cast to an unsigned width and the wrapping
    // need.
    if (columns <= 0 || rows <= 0)
        return;
    // At least one size must fall short: the last branch takes it that the rows do. With 60 x 24
    // against 80 x 24, only the columns are named: "80 columns needed, 60 now".
    bool narrow = columns < needed_columns;
    bool low = rows < needed_rows;
    std::string russian, english;
    if (narrow && low) {
        russian = russian_columns(needed_columns) + " и " + russian_more_rows(needed_rows) +
                  ", сейчас " + std::to_string(columns) + std::string(kNoBreakSpace) + "и" +
                  std::string(kNoBreakSpace) + std::to_string(rows);
        english = english_columns(needed_columns) + " and " + english_rows(needed_rows) +
                  " needed, " + std::to_string(columns) + std::string(kNoBreakSpace) + "and" +
                  std::string(kNoBreakSpace) + std::to_string(rows) + " now";
    } else if (narrow) {
        russian = russian_columns(needed_columns) + ", сейчас " + std::to_string(columns);
        english = english_columns(needed_columns) + " needed, " + std::to_string(columns) + " now";
    } else {
        russian = russian_rows(needed_rows) + ", сейчас " + std::to_string(rows);
        english = english_rows(needed_rows) + " needed, " + std::to_string(rows) + " now";
    }
    const std::string paragraphs[] = {
        "Окно терминала слишком мало: " + russian + ". Увеличьте окно.",
        "Пока оно мало, клавиши не действуют (Ctrl-C — выход).",
        "",
        "The terminal window is too small: " + english + ". Please make it larger.",
        "Until then keys do nothing (Ctrl-C quits).",
    };
    int row = 0;
    for (const std::string& paragraph : paragraphs) {
        for (const std::string& line : wrapped(paragraph, static_cast<std::size_t>(columns))) {
            // A short window loses the end of the notice, so the English goes before the Russian.
            if (row >= rows)
                return;
            if (!line.empty()) {
                // Each line is placed by its own cursor move, not a line break, so filling the
                // last row doesn't scroll the window.
                escapes::append_move(out, row + 1, 1);
                out += line;
            }
            ++row;
        }
    }
}

}  // namespace console::term
