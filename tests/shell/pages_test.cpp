// The page texts as data: the size of every page and line, the rows that stand exactly as
// given, the colours, and the shape of the prose (indents, evened-out lines, word breaks).
#include "shell/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "console/screen/cp866.h"
#include "tests/support/headless_run.h"

namespace {

using shell::Page;
using shell::PageLine;

enum PageId { Theory1, Theory2, Theory3, Theory4, From1, From2, To, Binary };

constexpr PageId kAllPages[] = {Theory1, Theory2, Theory3, Theory4, From1, From2, To, Binary};

constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kLightGreen = 10;
constexpr std::uint8_t kLightRed = 12;

struct PageShape {
    const char* name;
    Page page;
    std::size_t rows;
    std::size_t width;
};

PageShape shape_of(PageId id) {
    switch (id) {
        case Theory1:
            return {"theory page 1", shell::TheoryPages[0], 23, 77};
        case Theory2:
            return {"theory page 2", shell::TheoryPages[1], 23, 77};
        case Theory3:
            return {"theory page 3", shell::TheoryPages[2], 24, 77};
        case Theory4:
            return {"theory page 4", shell::TheoryPages[3], 24, 78};
        case From1:
            return {"from-decimal page 1", shell::FromDecimalPages[0], 22, 78};
        case From2:
            return {"from-decimal page 2", shell::FromDecimalPages[1], 22, 78};
        case To:
            return {"to-decimal page", shell::ToDecimalPage, 10, 81};
        case Binary:
            return {"binary-octal-hex page", shell::BinaryOctHexPage, 22, 70};
    }
    return {};
}

// Theory page 3 is 77 wide but for rows 9 and 22-24, which are 78.
std::size_t width_of(PageId id, std::size_t row) {
    if (id == Theory3 && (row == 9 || row >= 22))
        return 78;
    return shape_of(id).width;
}

// A row past the end of a page reads as a line that no check accepts.
const PageLine& line_at(PageId id, std::size_t row) {
    static const PageLine kMissing{0, "(no such row)"};
    Page page = shape_of(id).page;
    return row >= 1 && row <= page.size() ? page[row - 1] : kMissing;
}

std::string utf8(std::string_view cp866) {
    return console::cp866_to_utf8(cp866);
}

std::string where_is(PageId id, std::size_t row) {
    return std::string(shape_of(id).name) + ", row " + std::to_string(row);
}

// The rows that stand exactly as given: colour, blanks before the text, the text.
struct ExactRow {
    PageId page;
    std::size_t row;
    std::uint8_t colour;
    std::size_t blanks;
    const char* text;
};

constexpr ExactRow kExactRows[] = {
    {Theory1, 9, kLightGreen, 5, "I - 1   V - 5   X - 10   L - 50   C -100   D - 500   M - 1000"},
    {Theory1, 14, kLightGreen, 13, "1000+(1000-100)+50+10+10+10+(10-1)=1989"},
    {Theory2, 4, kLightGreen, 25, "1,2,3,4,5,6,7,8,9,0"},
    {Theory2, 7, kLightGreen, 1,
     "X=E(r)S^n+E(r-1)S^(n-1)+..+E(1)S^1+E(0)S^0+E(-1)S^(-1)+E(-2)S^(-2)..  ,где"},
    {Theory2, 11, kLightGreen, 14, "X=E(r)E(r-1)E(r-2)..E(2)E(1)E(0),E(-1)E(-2).."},
    {Theory2, 15, kYellow, 0, "разрядами."},
    {Theory2, 18, kLightGreen, 1,
     "173,625 = 1 * 10^2 + 7 * 10^1 + 3 * 10^0 + 6 * 10^-1 + 2 * 10^-2 + 5 * 10^-3"},
    {Theory2, 21, kLightGreen, 6, "X=a(m)a(m-1)a(m-2)..a(1)a(0),a(-1)a(-2)..   ,где"},
    {Theory3, 2, kLightGreen, 6, "X=a(m)*2^(m)+a(m-1)*2^(m-1)+..+a(1)*2^1+"},
    {Theory3, 3, kLightGreen, 24, "+a(0)*2^0+a(-1)*2^(-1)+a(-2)*2^(-2).."},
    {Theory3, 4, kLightRed, 6, "Например,двоичное число:"},
    {Theory3, 5, kLightGreen, 6, "(10101101,101)B = 1*2^7+0*2^6+1*2^5+0*2^4+1*2^3+"},
    {Theory3, 6, kLightGreen, 14, "+1*2^2+0*2^1+1*2^0+1*2^(-1)+0*2^(-2)+1*2^(-3) = (173,625)D"},
    {Theory3, 10, kLightGreen, 6, "X=b(n)b(n-1)b(n-2)..b(1)b(0),b(-1)b(-2)..   ,где"},
    {Theory3, 13, kLightGreen, 6, "X=b(n)*8^(n)+b(n-1)*8^(n-1)+..+b(1)*8^1+"},
    {Theory3, 14, kLightGreen, 24, "+b(0)*8^0+b(-1)*8^(-1)+b(-2)*8^(-2).."},
    {Theory3, 15, kLightRed, 6, "Например,восьмеричное число:"},
    {Theory3, 16, kLightGreen, 6, "(255.5)O = 2*8^2+5*8^1+5*8^0+5*8^(-1) = (173.625)D"},
    {Theory3, 21, kYellow, 0, "10 - A , 11 - B , 12 - C , 13 - D , 14 - E , 15 - F."},
    {Theory3, 24, kLightGreen, 6, "X=y(k)y(k-1)y(k-2)..y(1)y(0),y(-1)y(-2)..   ,где"},
    {Theory4, 5, kLightGreen, 6, "X=y(k)*16^(k)+y(k-1)*16^(k-1)+..+y(1)*16^1+"},
    {Theory4, 6, kLightGreen, 24, "+y(0)*16^0+y(-1)*16^(-1)+y(-2)*16^(-2).."},
    {Theory4, 7, kLightRed, 6, "Например,шестнадцатиричное число:"},
    {Theory4, 8, kLightGreen, 6, "(AD.A)H = 10*16^1+13*16^0+10*16^(-1) = 173.625"},
    {Theory4, 13, kLightRed, 6, "Например, число 173.625 в двоично-десятичной системах счисления"},
    {Theory4, 14, kLightRed, 0, "будет иметь вид :"},
    {Theory4, 15, kLightGreen, 5, "0001 0111 0011 . 0110 0010 0101"},
    {Theory4, 19, kYellow, 6, "Рассмотрим их:"},
    {From1, 1, kLightGreen, 6, "Перевод из десятичной системы счисления в другие."},
    {From1, 2, kLightRed, 6, "ОБЩЕЕ ПРАВИЛО:"},
    {From1, 14, kLightRed, 6, "Например:"},
    {From1, 15, kLightGreen, 8, "173:2=86  остаток  1"},
    {From1, 16, kLightGreen, 9, "86:2=43  остаток  0"},
    {From1, 17, kLightGreen, 9, "43:2=21  остаток  1"},
    {From1, 18, kLightGreen, 9, "21:2=10  остаток  1"},
    {From1, 19, kLightGreen, 9, "10:2=5   остаток  0"},
    {From1, 20, kLightGreen, 10, "5:2=2   остаток  1"},
    {From1, 21, kLightGreen, 10, "2:2=1   остаток  0"},
    {From1, 22, kLightGreen, 14, "1<2     -->    дв. число = 10101101"},
    {From2, 2, kLightRed, 6, "Например:"},
    {From2, 3, kLightGreen, 8, "173:16=10(A) остаток 13(D)<16    -->   шестн. число = AD"},
    {From2, 12, kLightRed, 6, "Например:"},
    {From2, 13, kLightGreen, 8, "0.625*2=1.25"},
    {From2, 14, kLightGreen, 9, "0.25*2=0.5"},
    {From2, 15, kLightGreen, 10, "0.5*2=1    -->    дв. число = 0.101"},
    {From2, 17, kLightRed, 6, "Например:"},
    {From2, 18, kLightGreen, 8, "0.625*8=5   -->    восьм. число = 0.5"},
    {To, 3, kLightGreen, 6, "Перевод чисел из 2, 8 или 16-ной системы счисления в 10-ную:"},
    {To, 4, kYellow, 6, "Перевод очень прост, он осуществляется по формуле:"},
    {To, 5, kLightGreen, 6, "X=E(r)S^n+E(r-1)S^(n-1)+..+E(1)S^1+E(0)S^0+E(-1)S^(-1)+E(-2)S^(-2).."},
    {To, 6, kYellow, 6, "где E(i) - цифры исходного числа, S - основание системы счисления."},
    {To, 7, kLightRed, 6, "Например:"},
    {To, 8, kLightGreen, 6, "(10101101)B=1*2^7+0*2^6+1*2^5+0*2^4+1*2^3+1*2^2+0*2^1+1*2^0=(173)D"},
    {To, 9, kLightGreen, 6, "(AD)H=10*16^1+13*16^0=(173)D"},
    {Binary, 3, kLightGreen, 6, "Перевод из 2-ной в 8 и 16-ную и наоборот:"},
    {Binary, 11, kLightRed, 6, "Например:"},
    {Binary, 12, kLightGreen, 6, "( 10101101 )B=( 010 101 101 )B=( 2 5 5 )O"},
    {Binary, 13, kLightGreen, 6, "( 10101101 )B=( 1010 1101 )B=( A D )H"},
    {Binary, 18, kLightRed, 6, "Например:"},
    {Binary, 19, kLightGreen, 6, "( 2 5 5 )O=( 010 101 101 )B=( 10101101 )B"},
    {Binary, 20, kLightGreen, 6, "( A D )H=( 1010 1101 )B=( 10101101 )B"},
};

// The prose paragraphs: their rows and the blanks their first line begins with (none for a
// paragraph that goes on from a formula ending in ",где", one after page 2's formula).
struct Paragraph {
    PageId page;
    std::size_t first;
    std::size_t last;
    std::size_t indent;
};

constexpr Paragraph kParagraphs[] = {
    {Theory1, 2, 6, 6},   {Theory1, 7, 8, 6},   {Theory1, 10, 13, 6}, {Theory1, 15, 17, 6},
    {Theory1, 18, 23, 6}, {Theory2, 2, 3, 6},   {Theory2, 5, 6, 6},   {Theory2, 8, 10, 1},
    {Theory2, 12, 15, 6}, {Theory2, 16, 17, 6}, {Theory2, 19, 20, 6}, {Theory2, 22, 23, 0},
    {Theory3, 8, 9, 6},   {Theory3, 11, 12, 0}, {Theory3, 18, 21, 6}, {Theory3, 22, 23, 6},
    {Theory4, 3, 4, 0},   {Theory4, 10, 12, 6}, {Theory4, 17, 18, 6}, {From1, 3, 8, 6},
    {From1, 9, 9, 6},     {From1, 10, 13, 6},   {From2, 5, 9, 6},     {From2, 10, 11, 6},
    {From2, 20, 21, 6},   {Binary, 4, 5, 6},    {Binary, 6, 10, 6},   {Binary, 15, 17, 6},
};

// What some prose rows must hold so the page reads on into the rows after them.
enum class Holds { Beginning, End, Somewhere };
struct ProseText {
    PageId page;
    std::size_t row;
    Holds where;
    const char* text;
};

constexpr ProseText kProseTexts[] = {
    {Theory1, 3, Holds::Somewhere, "\"~\""},     // the titlo, quoted
    {Theory1, 6, Holds::Somewhere, "\"ТЬМА\""},  // the name of 10000, quoted
    {Theory1, 13, Holds::End, "так как"},        // leads into row 14's sum
    {Theory1, 18, Holds::Somewhere, "ПОЗИЦИОННОЙ"},
    {Theory2, 8, Holds::Beginning, "E(i) - "},   // the digits are E(i)
    {Theory2, 16, Holds::Somewhere, "173,625"},  // the number of row 18's example
    {Theory3, 9, Holds::Beginning, "0,1,2,3,4,5,6,7. "},
    {Theory4, 11, Holds::Beginning, "десятичном коде."},  // a code, not a number system
    {From1, 12, Holds::Somewhere, "нацело (с остатком)"},
    {From1, 12, Holds::End, "очередное частное"},  // the quotient, not the rest, becomes less
    {From1, 13, Holds::Beginning, "не станет меньше"},
    // Where the multiplying stops, and so where an infinite fraction is cut.
    {From2, 8, Holds::Somewhere, "не станет равной нулю или не будет получено нужное число цифр."},
    {From2, 11, Holds::Somewhere, "бесконечную (0.1 в двоичной) обрывают."},
    {From2, 21, Holds::Somewhere, "разделяют запятой (в программах - точкой)."},
    {Binary, 5, Holds::End, "8=2^3; 16=2^4."},
    {Binary, 7, Holds::Somewhere, "на триады (тетрады) - группы по три"},
    {Binary, 17, Holds::Beginning, "целой части и в конце дробной при этом можно отбросить."},
};

// Short words that a line must not end on: they belong with the word after them.
constexpr std::string_view kWordsThatGoWithTheNext[] = {
    "а", "в", "и", "к", "о", "с", "у", "не", "ни", "на", "до", "из", "от", "по", "за", "но",
};

std::string_view trim_right(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool is_letter(char c) {
    auto b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= 0x80 && b <= 0xAF) ||
           (b >= 0xE0 && b <= 0xF1);
}

bool is_lower_case(char c) {
    auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 0xA0 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF) ||
           b == 0xF1;
}

// The words of a line with single blanks between them, as they read.
std::string words_of(std::string_view text) {
    std::string words;
    for (char c : trim_right(text)) {
        if (c == ' ' && (words.empty() || words.back() == ' '))
            continue;
        words += c;
    }
    return words;
}

// The runs of blanks between the words of a line, from its first word to its last.
std::set<std::size_t> gaps_between_words(std::string_view text) {
    std::set<std::size_t> gaps;
    text = trim_right(text);
    std::size_t i = text.find_first_not_of(' ');
    while (i < text.size()) {
        std::size_t blank = text.find(' ', i);
        if (blank == std::string_view::npos)
            break;
        std::size_t word = text.find_first_not_of(' ', blank);
        gaps.insert(word - blank);
        i = word;
    }
    return gaps;
}

TEST(Pages, EveryPageHasItsRowsAndEveryLineTheFullWidthOfItsPage) {
    for (PageId id : kAllPages) {
        PageShape shape = shape_of(id);
        ASSERT_EQ(shape.page.size(), shape.rows) << shape.name;
        for (std::size_t row = 1; row <= shape.rows; ++row) {
            EXPECT_EQ(line_at(id, row).text.size(), width_of(id, row)) << where_is(id, row);
        }
    }
}

TEST(Pages, FormulasExamplesAndHeadingsStandExactlyInTheirColours) {
    for (const ExactRow& exact : kExactRows) {
        const PageLine& line = line_at(exact.page, exact.row);
        std::string expected = std::string(exact.blanks, ' ') + exact.text;
        EXPECT_EQ(utf8(line.text), tutor_test::padded(expected, width_of(exact.page, exact.row)))
            << where_is(exact.page, exact.row);
        EXPECT_EQ(line.colour, exact.colour) << where_is(exact.page, exact.row);
    }
}

TEST(Pages, EveryRowIsProseAnExactRowOrBlank) {
    for (PageId id : kAllPages) {
        std::set<std::size_t> written;
        for (const ExactRow& exact : kExactRows) {
            if (exact.page == id)
                written.insert(exact.row);
        }
        for (const Paragraph& paragraph : kParagraphs) {
            if (paragraph.page != id)
                continue;
            for (std::size_t row = paragraph.first; row <= paragraph.last; ++row) {
                written.insert(row);
            }
        }
        for (std::size_t row = 1; row <= shape_of(id).rows; ++row) {
            if (written.count(row) != 0)
                continue;
            EXPECT_TRUE(trim_right(line_at(id, row).text).empty())
                << where_is(id, row) << " should be blank: " << utf8(line_at(id, row).text);
        }
    }
}

// A paragraph's first line begins with its indent, the others in column 1; every line but
// the last is evened out to the full width with single or double blanks between words; the
// last is left-aligned with single blanks; a dash between words keeps single blanks. A line
// ends in a hyphen only inside a word broken there, never leaving or carrying a single letter,
// and never on a short word that belongs with the next one ("не" before its verb, a
// preposition before its noun).
TEST(Pages, ProseIsIndentedEvenedOutAndBrokenOnlyInsideWords) {
    for (const Paragraph& paragraph : kParagraphs) {
        for (std::size_t row = paragraph.first; row <= paragraph.last; ++row) {
            const std::string_view text = line_at(paragraph.page, row).text;
            const std::string where = where_is(paragraph.page, row) + ": " + utf8(text);
            const bool last = row == paragraph.last;
            const std::size_t indent = row == paragraph.first ? paragraph.indent : 0;
            EXPECT_EQ(line_at(paragraph.page, row).colour, kYellow) << where;

            ASSERT_GT(text.size(), indent) << where;
            EXPECT_EQ(text.find_first_not_of(' '), indent) << where;
            EXPECT_NE(text[indent], '-') << where << " (a dash starts the line)";
            EXPECT_EQ(text.find("  - "), std::string_view::npos) << where << " (a wide dash)";
            EXPECT_EQ(text.find(" -  "), std::string_view::npos) << where << " (a wide dash)";

            std::set<std::size_t> gaps = gaps_between_words(text);
            if (last) {
                EXPECT_TRUE(gaps.empty() || gaps == std::set<std::size_t>{1}) << where;
                EXPECT_NE(trim_right(text).back(), '-') << where;
                continue;
            }
            EXPECT_NE(text.back(), ' ') << where << " (not evened out to the full width)";
            for (std::size_t gap : gaps)
                EXPECT_TRUE(gap == 1 || gap == 2) << where;
            const std::string last_word = utf8(text.substr(text.find_last_of(' ') + 1));
            EXPECT_EQ(std::ranges::count(kWordsThatGoWithTheNext, last_word), 0)
                << where << " (\"" << last_word << "\" is cut off from its word)";

            if (text.back() != '-')
                continue;
            std::size_t word = text.find_last_of(' ') + 1;
            std::size_t letters_left = 0;
            for (std::size_t i = word; i + 1 < text.size(); ++i)
                letters_left += is_letter(text[i]);
            EXPECT_TRUE(is_letter(text[text.size() - 2])) << where << " (a dash ends the line)";
            EXPECT_GE(letters_left, 2u) << where;

            const std::string_view next = line_at(paragraph.page, row + 1).text;
            std::size_t letters_carried = 0;
            while (letters_carried < next.size() && is_letter(next[letters_carried])) {
                ++letters_carried;
            }
            EXPECT_TRUE(is_lower_case(next[0])) << where << " (the word does not go on)";
            EXPECT_GE(letters_carried, 2u) << where;
        }
    }
}

TEST(Pages, ProseRowsHoldWhatTheRowsAroundThemNeed) {
    for (const ProseText& prose : kProseTexts) {
        const std::string row = utf8(words_of(line_at(prose.page, prose.row).text));
        const std::string_view text = prose.text;
        const std::string where = where_is(prose.page, prose.row) + ": " + row;
        switch (prose.where) {
            case Holds::Beginning:
                EXPECT_TRUE(row.starts_with(text)) << where;
                break;
            case Holds::End:
                EXPECT_TRUE(row.ends_with(text)) << where;
                break;
            case Holds::Somewhere:
                EXPECT_NE(row.find(text), std::string::npos) << where;
                break;
        }
    }
}

}  // namespace
