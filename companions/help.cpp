// help: three pages on what the package is and how to work with it; any key turns the first
// two pages and ends the third.
#include <array>

#include "companions/companion.h"
#include "console/console.h"

namespace {

using companions::colours;
using companions::kAfterPrevious;
using companions::kFooterRow;
using companions::PlacedText;
using namespace console::literals;

// White on blue. Each page's title is padded to exactly 80 characters (15 blanks, 50 of text, 15
// blanks), so the blue runs across the whole row. Keep that total when the wording changes: a
// shorter title ends the bar early, a longer one runs past the row.
constexpr console::Attribute kTitle = colours(15, 1);
// Bright white sets the introduction on rows 2 and 3 of the first page apart from the grey prose.
// No background is given, so it is black like the cleared screen.
constexpr console::Attribute kIntro = colours(15);
// A heading has a row to itself and starts in column 1 without blanks; the rows under it carry
// their indent as blanks inside their own text.
constexpr console::Attribute kHeading = colours(11);
// A colour belongs to an entry, not to a row, so a row that mixes names and prose is cut into
// several entries. Row 7 of the first page goes yellow, grey, yellow, grey: Backspace, its
// explanation, Esc, its explanation. The later entries use kAfterPrevious, so a renamed key shifts
// the rest of its row without new column numbers.
constexpr console::Attribute kName = colours(14);  // keys, menu items, answers
// Prose is broken into rows by hand, and the entries of a row must fit in 80 columns together. On
// row 5 of the first page a name of 22 characters and prose of 55 make 77. What does not fit
// becomes an entry on the next row, starting in column 1 with four blanks.
constexpr console::Attribute kProse = colours(7);
// The footer's column is worked out from its length: 37 characters from column 22 end at 58,
// leaving 21 blanks before and 22 after. The 21 characters on the last page run from column 30 to
// 50. A new wording needs a new column to stay centred.
constexpr console::Attribute kFooter = colours(3);

// The keys and the menu items.
constexpr auto kFirstPage = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (1 из 3)               "_cp866},
    {2, 1, kIntro,
     "Пакет рассказывает о двоичной, восьмеричной, десятичной и шестнадцатеричной"_cp866},
    {3, 1, kIntro,
     "системах счисления и учит переводить целые числа и дроби из одной в другую."_cp866},
    {4, 1, kHeading, "Клавиши"_cp866},
    {5, 1, kName, "  Стрелки вверх и вниз"_cp866},
    {5, kAfterPrevious, kProse, " - выбор пункта меню (после последнего - снова первый);"_cp866},
    {6, 1, kName, "  Enter"_cp866},
    {6, kAfterPrevious, kProse,
     " - выбор пункта меню; в программах - конец вводимой строки;"_cp866},
    {7, 1, kName, "  Backspace"_cp866},
    {7, kAfterPrevious, kProse, " стирает последний знак вводимой строки, "_cp866},
    {7, kAfterPrevious, kName, "Esc"_cp866},
    {7, kAfterPrevious, kProse, " - всю строку;"_cp866},
    {8, 1, kName, "  Пробел"_cp866},
    {8, kAfterPrevious, kProse, " или "_cp866},
    {8, kAfterPrevious, kName, "Enter"_cp866},
    {8, kAfterPrevious, kProse, " - следующая страница или следующий шаг. Годится и любая"_cp866},
    {9, 1, kProse,
     "    другая клавиша, но стрелки и функциональные клавиши считаются за два"_cp866},
    {10, 1, kProse,
     "    нажатия: на странице теории стрелка перелистывает сразу две страницы,"_cp866},
    {11, 1, kProse, "    в программе проходит два шага или задаёт вопрос дважды;"_cp866},
    {12, 1, kName, "  y"_cp866},
    {12, kAfterPrevious, kProse, ", "_cp866},
    {12, kAfterPrevious, kName, "n"_cp866},
    {12, kAfterPrevious, kProse, " - ответы на вопросы программ (страница 2);"_cp866},
    {13, 1, kName, "  Ctrl-C"_cp866},
    {13, kAfterPrevious, kProse,
     " - конец программы: из перевода, помощи или таблицы - назад в меню,"_cp866},
    {14, 1, kProse, "    а в меню и на страницах теории - конец работы с пакетом;"_cp866},
    {15, 1, kName, "  Ctrl-Z"_cp866},
    {15, kAfterPrevious, kProse, " - пауза, если пакет запущен из командной строки; "_cp866},
    {15, kAfterPrevious, kName, "fg"_cp866},
    {15, kAfterPrevious, kProse, " - продолжить."_cp866},
    {16, 1, kHeading, "Меню"_cp866},
    {17, 1, kName, "  Помощь"_cp866},
    {17, kAfterPrevious, kProse, " - эти страницы;  "_cp866},
    {17, kAfterPrevious, kName, "Начало"_cp866},
    {17, kAfterPrevious, kProse, " - теория с первой страницы; в разделах -"_cp866},
    {18, 1, kProse, "    страницы раздела (в разделе 2-8-16-ричных переводов пункта "_cp866},
    {18, kAfterPrevious, kName, "Начало"_cp866},
    {18, kAfterPrevious, kProse, " нет);"_cp866},
    {19, 1, kName, "  Таблица"_cp866},
    {19, kAfterPrevious, kProse,
     " - числа от 0 до 31 в системах с основаниями 2, 8, 10 и 16; триады,"_cp866},
    {20, 1, kProse, "    тетрады, степени двойки;"_cp866},
    {21, 1, kName, "  Выход"_cp866},
    {21, kAfterPrevious, kProse,
     " - конец работы; в разделе - возврат в главное меню, где уже выбран"_cp866},
    {22, 1, kProse, "    пункт "_cp866},
    {22, kAfterPrevious, kName, "Выход"_cp866},
    {22, kAfterPrevious, kProse, ": ещё одно нажатие "_cp866},
    {22, kAfterPrevious, kName, "Enter"_cp866},
    {22, kAfterPrevious, kProse, " заканчивает работу с пакетом."_cp866},
    {kFooterRow, 22, kFooter, "Нажмите любую клавишу для продолжения"_cp866},
});

// The sections, the two modes, the answers to the tools' questions and a wrong digit.
constexpr auto kSecondPage = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (2 из 3)               "_cp866},
    {2, 1, kHeading, "Разделы"_cp866},
    {3, 1, kName, "  Перевод из десятичной"_cp866},
    {3, kAfterPrevious, kProse, " - в 2-, 8-, 16-ную: целая часть делится на основание,"_cp866},
    {4, 1, kProse,
     "    дробная умножается на него, и цифры результата крупно рисуются на экране;"_cp866},
    {5, 1, kName, "  Перевод в десятичную"_cp866},
    {5, kAfterPrevious, kProse, " - из 2-, 8-, 16-ной: сумма цифр, умноженных на степени"_cp866},
    {6, 1, kProse, "    основания, и её значение;"_cp866},
    {7, 1, kName, "  2-8-16-ричные переводы"_cp866},
    {7, kAfterPrevious, kProse, " - двоичное число делится на группы по 3 (4) цифры"_cp866},
    {8, 1, kProse,
     "    (триады, тетрады), и каждая группа заменяется 8-ной (16-ной) цифрой;"_cp866},
    {9, 1, kProse, "    обратно - каждая цифра заменяется группой из 3 (4) двоичных цифр."_cp866},
    {10, 1, kHeading, "Упражнение или показ"_cp866},
    {11, 1, kProse,
     "  Первый вопрос программы - \"Переведете сами ?\" (\"Будете переводить сами ?\")."_cp866},
    {12, 1, kProse, "    Ответ "_cp866},
    {12, kAfterPrevious, kName, "y"_cp866},
    {12, kAfterPrevious, kProse,
     " - упражнение: вы переводите сами и вводите свой ответ; программа"_cp866},
    {13, 1, kProse,
     "    его не проверяет, а показывает свой результат, чтобы вы могли сравнить."_cp866},
    {14, 1, kProse, "    Ответ "_cp866},
    {14, kAfterPrevious, kName, "n"_cp866},
    {14, kAfterPrevious, kProse,
     " - показ: программа переводит шаг за шагом (шаг - пробел или "_cp866},
    {14, kAfterPrevious, kName, "Enter"_cp866},
    {14, kAfterPrevious, kProse, ")."_cp866},
    {15, 1, kHeading, "Ответы на вопросы"_cp866},
    {16, 1, kName, "  y"_cp866},
    {16, kAfterPrevious, kProse, " - да, "_cp866},
    {16, kAfterPrevious, kName, "n"_cp866},
    {16, kAfterPrevious, kProse,
     " - нет: только строчные латинские буквы; при русской раскладке"_cp866},
    {17, 1, kProse, "    годятся и "_cp866},
    {17, kAfterPrevious, kName, "н"_cp866},
    {17, kAfterPrevious, kProse, ", "_cp866},
    {17, kAfterPrevious, kName, "т"_cp866},
    {17, kAfterPrevious, kProse, " (на тех же клавишах). На \"Переведете сами ?\", \"Будете"_cp866},
    {18, 1, kProse,
     "    переводить сами ?\" и \"Продолжить ?\" другие клавиши не отвечают: вопрос"_cp866},
    {19, 1, kProse,
     "    задаётся снова. На \"Повторить ?\" и \"Convert another ?\" любая клавиша,"_cp866},
    {20, 1, kProse, "    кроме "_cp866},
    {20, kAfterPrevious, kName, "n"_cp866},
    {20, kAfterPrevious, kProse, " ("_cp866},
    {20, kAfterPrevious, kName, "т"_cp866},
    {20, kAfterPrevious, kProse, "), - ещё одно число."_cp866},
    {21, 1, kHeading, "Неверная цифра"_cp866},
    {22, 1, kProse,
     "  В переводе в десятичную и 2-8-16-ричных переводах: сообщение, любая клавиша"_cp866},
    {23, 1, kProse,
     "    и снова вопрос \"Переведете сами ?\"; после ответа обе части вводятся заново."_cp866},
    {kFooterRow, 22, kFooter, "Нажмите любую клавишу для продолжения"_cp866},
});

// What a newcomer would otherwise have to guess in each section: how a number is typed, what
// the English on the graphics screen says, how exact the results are and how long they may be.
constexpr auto kThirdPage = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (3 из 3)               "_cp866},
    {2, 1, kHeading, "Перевод из десятичной"_cp866},
    {3, 1, kProse,
     "  Число вводится целиком: -173.625 (минус сохраняется; дробная часть - через"_cp866},
    {4, 1, kProse,
     "    точку, хотя в школе пишут запятую). Число читается до первого знака,"_cp866},
    {5, 1, kProse,
     "    который в него не входит: 1,5 - это 1; текст без числа и пустая строка - 0."_cp866},
    {6, 1, kProse,
     "  Надписи графического экрана: \"The whole part ...\" - целая часть числа в новой"_cp866},
    {7, 1, kProse,
     "    системе, \"The fractional part ...\" - дробная, \"Convertion is over\" - конец"_cp866},
    {8, 1, kProse, "    перевода, \"Convert another ?\" - перевести ещё число?"_cp866},
    {9, 1, kProse,
     "  Число хранится с точностью около 16 значащих цифр, и последние цифры длинного"_cp866},
    {10, 1, kProse,
     "    результата неточны: 0.1 в 16-ной - 0.1999999999999A, а точно 0.1(9)."_cp866},
    {11, 1, kProse,
     "    Цифр не больше 31 в целой части и 29 в дробной в 2-ной, 36 и 34 в 8-ной и"_cp866},
    {12, 1, kProse,
     "    16-ной (на экране видны 32 и 31). На число длиннее, как 0.1 в 2-ной (эта"_cp866},
    {13, 1, kProse,
     "    дробь бесконечна), ответ - \"Sorry, I can`t convert this number...\"."_cp866},
    {14, 1, kHeading, "Перевод в десятичную"_cp866},
    {15, 1, kProse,
     "  Целая и дробная части вводятся отдельно, без точки и без пробелов, не больше"_cp866},
    {16, 1, kProse,
     "    30 знаков в каждой (лишние отбрасываются); буквы a-f - только строчные."_cp866},
    {17, 1, kProse, "    Результат - 11 значащих цифр: 2.6500000000E+01 = 2.65*10^1 = 26.5."_cp866},
    {18, 1, kHeading, "2-8-16-ричные переводы"_cp866},
    {19, 1, kProse,
     "  Целая и дробная части вводятся отдельно, без точки и без пробелов, до 126"_cp866},
    {20, 1, kProse, "    знаков в каждой; буквы A-F - и строчные, и прописные."_cp866},
    {kFooterRow, 30, kFooter, "Нажмите любую клавишу"_cp866},
});

}  // namespace

// Each page goes through the same three steps: clear, write, wait. The pages run strictly
// forwards; which key was pressed makes no difference, so there is no key for going back.
int main() {
    // The length of a std::array is part of its type, so the pages cannot stand in one list as
    // they are; as spans they share a type. The spans own nothing, which is fine here because the
    // arrays are constants that live as long as the program.
    for (std::span<const PlacedText> page :
         {std::span<const PlacedText>(kFirstPage), std::span<const PlacedText>(kSecondPage),
          std::span<const PlacedText>(kThirdPage)}) {
        // Needed before every page, not just the first, because the pages fill different cells.
        // The third has nothing on rows 21 to 23 and a shorter footer, so without the clearing the
        // end of the second page would show through.
        companions::begin_text_screen();
        // The order of the entries matters: kAfterPrevious continues from wherever the entry
        // before it stopped. The footer stands last in each page, so the writing finishes on row
        // 24, where the cursor is meant to stay.
        companions::show(page);
        // Waits without a time limit, so a page stays up until it has been read. An arrow key
        // arrives as two codes; because both are taken in one call, it turns one page here. Were
        // the second left behind, the next wait would end at once and a page would flash past.
        companions::wait_for_key();
    }
    // The last thing written was a footer in cyan, and that colour would otherwise carry over into
    // the text of the program that started this one.
    companions::end_text_screen();
    return 0;
}
