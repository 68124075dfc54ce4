// help as the learner sees it: one page, every menu item and key explained, nothing scrolled.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_run.h"

using namespace tutor_test;

namespace {

// Column (1-based) where `text` begins in the UTF-8 row, or 0.
int column_of(const std::string& row, std::string_view text) {
    std::size_t at = row.find(text);
    if (at == std::string::npos)
        return 0;
    int column = 1;
    for (std::size_t i = 0; i < at; ++i)
        column += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
    return column;
}

}  // namespace

TEST(Help, IsOnePageThatFitsTheScreen) {
    RunResult run = run_headless("help", "x");
    ASSERT_EQ(run.exit_code, 0) << run.error_output;
    ASSERT_EQ(run.snapshots.size(), 1u);
    const Snapshot& s = run.last();
    EXPECT_FALSE(s.graphics());
    EXPECT_EQ(s.row(1), padded("                   СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом"));
    for (int x = 1; x <= 80; ++x)
        ASSERT_EQ(s.attr(x, 1), 0x1F) << "title bar, column " << x;
    EXPECT_EQ(s.row_trimmed(2),
              "Пакет рассказывает о двоичной, восьмеричной, десятичной и шестнадцатеричной");
    EXPECT_EQ(s.row_trimmed(24),
              "    клавише после каждой цифры). Ответ n на вопрос в конце - возврат в меню.");
    EXPECT_EQ(s.row(25), padded("                             Нажмите любую клавишу"));
    EXPECT_EQ(s.attr(80, 25), 0x07) << "the bottom right cell is never written";
    // A black background everywhere but on the title bar, for the shell's menu to stand on.
    for (int y = 2; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(s.attr(x, y) >> 4, 0) << x << ", " << y;
    }
}

TEST(Help, NamesEveryMenuItemKeyAndAnswer) {
    RunResult run = run_headless("help", "x");
    ASSERT_EQ(run.snapshots.size(), 1u);
    const Snapshot& s = run.last();
    struct Name {
        int row;
        std::string_view text;
    };
    // The main menu's items as the shell labels them, the keys, the answers to the questions.
    const Name names[] = {
        {9, "Помощь"},
        {9, "Начало"},
        {10, "Таблица"},
        {11, "Выход"},
        {12, "Перевод из десятичной"},
        {15, "Перевод в десятичную"},
        {17, "2-8-16-ричные переводы"},
        {5, "Стрелки вверх и вниз"},
        {6, "Enter"},
        {6, "любая клавиша"},
        {7, "  y "},
        {21, " y "},
        {23, " n "},
    };
    for (const Name& name : names) {
        int column = column_of(s.row(name.row), name.text);
        ASSERT_NE(column, 0) << "\"" << name.text << "\" on row " << name.row << "\n" << s.text();
        int first = column + static_cast<int>(name.text.find_first_not_of(' '));
        EXPECT_EQ(s.attr(first, name.row), 0x0E) << name.text;
    }
    for (int heading : {4, 8, 20})
        EXPECT_EQ(s.attr(1, heading), 0x0B) << "heading " << heading;
    // The question is quoted as the tools ask it.
    EXPECT_NE(s.row(21).find("\"Переведете сами ?\""), std::string::npos);
}
