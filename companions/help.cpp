// help: one page on what the package is and how to work with it; any key ends it.
#include <array>

#include "companions/companion.h"
#include "console/console.h"

namespace {

using companions::colours;
using companions::kAfterPrevious;
using companions::PlacedText;
using namespace console::literals;

constexpr std::uint8_t kTitle = colours(15, 1);
constexpr std::uint8_t kIntro = colours(15);
constexpr std::uint8_t kHeading = colours(11);
constexpr std::uint8_t kName = colours(14);  // keys, menu items, answers
constexpr std::uint8_t kProse = colours(7);
constexpr std::uint8_t kFooter = colours(3);

constexpr auto kPage = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "                   СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом                    "_cp866},
    {2, 1, kIntro,
     "Пакет рассказывает о двоичной, восьмеричной, десятичной и шестнадцатеричной"_cp866},
    {3, 1, kIntro,
     "системах счисления и учит переводить целые числа и дроби из одной в другую."_cp866},

    {4, 1, kHeading, "Клавиши"_cp866},
    {5, 1, kName, "  Стрелки вверх и вниз"_cp866},
    {5, kAfterPrevious, kProse, " - выбор пункта меню (после последнего - снова первый);"_cp866},
    {6, 1, kName, "  Enter"_cp866},
    {6, kAfterPrevious, kProse, " - выполнить выбранный пункт;  "_cp866},
    {6, kAfterPrevious, kName, "любая клавиша"_cp866},
    {6, kAfterPrevious, kProse, " - следующая страница;"_cp866},
    {7, 1, kName, "  y"_cp866},
    {7, kAfterPrevious, kProse, " - да, "_cp866},
    {7, kAfterPrevious, kName, "n"_cp866},
    {7, kAfterPrevious, kProse,
     " - нет: ответы на вопросы программ (только строчные буквы)."_cp866},

    {8, 1, kHeading, "Меню"_cp866},
    {9, 1, kName, "  Помощь"_cp866},
    {9, kAfterPrevious, kProse, " - эта страница;  "_cp866},
    {9, kAfterPrevious, kName, "Начало"_cp866},
    {9, kAfterPrevious, kProse, " - теория сначала (в разделе - его страницы);"_cp866},
    {10, 1, kName, "  Таблица"_cp866},
    {10, kAfterPrevious, kProse,
     " - числа от 0 до 31 в системах 2, 8, 10, 16 и степени двойки;"_cp866},
    {11, 1, kName, "  Выход"_cp866},
    {11, kAfterPrevious, kProse,
     " - конец работы; из меню раздела - возврат в главное меню;"_cp866},
    {12, 1, kName, "  Перевод из десятичной"_cp866},
    {12, kAfterPrevious, kProse, " - в 2, 8, 16-ную: число вводится целиком (дробная"_cp866},
    {13, 1, kProse,
     "    часть - через точку: 173.625); целая часть делится на основание, дробная"_cp866},
    {14, 1, kProse, "    умножается на него, и цифры результата крупно рисуются на экране;"_cp866},
    {15, 1, kName, "  Перевод в десятичную"_cp866},
    {15, kAfterPrevious, kProse, " - из 2, 8, 16-ной: при показе выписывается сумма цифр,"_cp866},
    {16, 1, kProse,
     "    умноженных на степени основания, затем ее значение (буквы a-f - строчные);"_cp866},
    {17, 1, kName, "  2-8-16-ричные переводы"_cp866},
    {17, kAfterPrevious, kProse, " - двоичное число делится на группы по 3 (4) цифры, и"_cp866},
    {18, 1, kProse,
     "    группа заменяется 8-ной (16-ной) цифрой; обратно - цифра группой из 3 (4)."_cp866},
    {19, 1, kProse,
     "  Кроме перевода из десятичной, целая и дробная части числа вводятся отдельно."_cp866},

    {20, 1, kHeading, "Сами или с показом"_cp866},
    {21, 1, kProse, "  На вопрос \"Переведете сами ?\" ответ "_cp866},
    {21, kAfterPrevious, kName, "y"_cp866},
    {21, kAfterPrevious, kProse, " - вы переводите сами и вводите"_cp866},
    {22, 1, kProse,
     "    свой ответ; программа его не проверяет, а показывает свой результат, чтобы"_cp866},
    {23, 1, kProse, "    вы сравнили. Ответ "_cp866},
    {23, kAfterPrevious, kName, "n"_cp866},
    {23, kAfterPrevious, kProse, " - показ: перевод шаг за шагом (из десятичной - по"_cp866},
    {24, 1, kProse,
     "    клавише после каждой цифры). Ответ n на вопрос в конце - возврат в меню."_cp866},

    {25, 30, kFooter, "Нажмите любую клавишу"_cp866},
});

}  // namespace

int main() {
    companions::begin_text_screen();
    companions::show(kPage);
    companions::wait_for_key();
    companions::end_text_screen();
    return 0;
}
