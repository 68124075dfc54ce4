// help: two pages on what the package is and how to work with it; any key turns the first
// page and ends the second.
#include <array>

#include "companions/companion.h"
#include "console/console.h"

namespace {

using companions::colours;
using companions::kAfterPrevious;
using companions::PlacedText;
using namespace console::literals;

constexpr console::Attribute kTitle = colours(15, 1);
constexpr console::Attribute kIntro = colours(15);
constexpr console::Attribute kHeading = colours(11);
constexpr console::Attribute kName = colours(14);  // keys, menu items, answers
constexpr console::Attribute kProse = colours(7);
constexpr console::Attribute kFooter = colours(3);

// The keys, the menu items and the two modes.
constexpr auto kFirstPage = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (1 из 2)               "_cp866},
    {2, 1, kIntro,
     "Пакет рассказывает о двоичной, восьмеричной, десятичной и шестнадцатеричной"_cp866},
    {3, 1, kIntro,
     "системах счисления и учит переводить целые числа и дроби из одной в другую."_cp866},

    {4, 1, kHeading, "Клавиши"_cp866},
    {5, 1, kName, "  Стрелки вверх и вниз"_cp866},
    {5, kAfterPrevious, kProse, " - выбор пункта меню (после последнего - снова первый);"_cp866},
    {6, 1, kName, "  Enter"_cp866},
    {6, kAfterPrevious, kProse, " - выбор пункта; в программах - конец ввода строки;"_cp866},
    {7, 1, kName, "  любая клавиша"_cp866},
    {7, kAfterPrevious, kProse, " - следующая страница;  "_cp866},
    {7, kAfterPrevious, kName, "y"_cp866},
    {7, kAfterPrevious, kProse, ", "_cp866},
    {7, kAfterPrevious, kName, "n"_cp866},
    {7, kAfterPrevious, kProse, " - ответы на вопросы (страница 2)."_cp866},

    {8, 1, kHeading, "Меню"_cp866},
    {9, 1, kName, "  Помощь"_cp866},
    {9, kAfterPrevious, kProse, " - эти страницы;  "_cp866},
    {9, kAfterPrevious, kName, "Выход"_cp866},
    {9, kAfterPrevious, kProse, " - конец работы (в разделе - в главное меню);"_cp866},
    {10, 1, kName, "  Начало"_cp866},
    {10, kAfterPrevious, kProse,
     " - теория с первой страницы (в разделе - страницы раздела);"_cp866},
    {11, 1, kName, "  Таблица"_cp866},
    {11, kAfterPrevious, kProse,
     " - числа от 0 до 31 в системах 2, 8, 10, 16, триады, тетрады и 2^n;"_cp866},
    {12, 1, kName, "  Перевод из десятичной"_cp866},
    {12, kAfterPrevious, kProse, " - в 2-, 8-, 16-ную: число вводится целиком (дробная"_cp866},
    {13, 1, kProse,
     "    часть - через точку: 173.625); целая часть делится на основание, дробная"_cp866},
    {14, 1, kProse, "    умножается на него, и цифры результата крупно рисуются на экране;"_cp866},
    {15, 1, kName, "  Перевод в десятичную"_cp866},
    {15, kAfterPrevious, kProse, " - из 2-, 8-, 16-ной: при показе - сумма цифр, умноженных"_cp866},
    {16, 1, kProse, "    на степени основания, и её значение (буквы a-f вводите строчными);"_cp866},
    {17, 1, kName, "  2-8-16-ричные переводы"_cp866},
    {17, kAfterPrevious, kProse, " - двоичное число делится на группы по 3 (4) цифры, и"_cp866},
    {18, 1, kProse,
     "    группа заменяется 8-ной (16-ной) цифрой; обратно - цифра группой из 3 (4)."_cp866},
    {19, 1, kProse, "  В остальных разделах целая и дробная части вводятся отдельно."_cp866},

    {20, 1, kHeading, "Сами или с показом"_cp866},
    {21, 1, kProse, "  \"Переведете сами ?\" или \"Будете переводить сами ?\": ответ "_cp866},
    {21, kAfterPrevious, kName, "y"_cp866},
    {21, kAfterPrevious, kProse, " - вы переводите"_cp866},
    {22, 1, kProse,
     "    сами и вводите свой ответ; программа его не проверяет, а показывает свой"_cp866},
    {23, 1, kProse, "    результат, чтобы вы могли сравнить. Ответ "_cp866},
    {23, kAfterPrevious, kName, "n"_cp866},
    {23, kAfterPrevious, kProse, " - показ: перевод шаг за шагом;"_cp866},
    {24, 1, kProse,
     "    при переводе из десятичной после каждой цифры нажимайте любую клавишу."_cp866},

    {25, 22, kFooter, "Нажмите любую клавишу для продолжения"_cp866},
});

// What a newcomer would otherwise have to guess: the answers, typing a number, mistakes,
// leaving, and how far the numbers go.
constexpr auto kSecondPage = std::to_array<PlacedText>({
    {1, 1, kTitle,
     "               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (2 из 2)               "_cp866},

    {2, 1, kHeading, "Ответы на вопросы"_cp866},
    {3, 1, kName, "  y"_cp866},
    {3, kAfterPrevious, kProse, " - да, "_cp866},
    {3, kAfterPrevious, kName, "n"_cp866},
    {3, kAfterPrevious, kProse,
     " - нет: только строчные латинские буквы; на другие клавиши вопрос"_cp866},
    {4, 1, kProse, "    задаётся снова. При русской раскладке годятся и "_cp866},
    {4, kAfterPrevious, kName, "н"_cp866},
    {4, kAfterPrevious, kProse, ", "_cp866},
    {4, kAfterPrevious, kName, "т"_cp866},
    {4, kAfterPrevious, kProse, " (на тех же клавишах)."_cp866},
    {5, 1, kProse, "  В конце \"Продолжить ?\" или \"Повторить ?\": "_cp866},
    {5, kAfterPrevious, kName, "n"_cp866},
    {5, kAfterPrevious, kProse, " - возврат в меню, "_cp866},
    {5, kAfterPrevious, kName, "y"_cp866},
    {5, kAfterPrevious, kProse, " - ещё число."_cp866},

    {6, 1, kHeading, "Ввод числа"_cp866},
    {7, 1, kName, "  Enter"_cp866},
    {7, kAfterPrevious, kProse, " заканчивает строку, "_cp866},
    {7, kAfterPrevious, kName, "Backspace"_cp866},
    {7, kAfterPrevious, kProse, " стирает последний знак, "_cp866},
    {7, kAfterPrevious, kName, "Esc"_cp866},
    {7, kAfterPrevious, kProse, " - всю строку."_cp866},
    {8, 1, kProse, "  Пустая часть числа - просто "_cp866},
    {8, kAfterPrevious, kName, "Enter"_cp866},
    {8, kAfterPrevious, kProse, "."_cp866},
    {9, 1, kProse,
     "  Неверная цифра: сообщение, любая клавиша и снова вопрос \"Переведете сами ?\";"_cp866},
    {10, 1, kProse, "    после ответа обе части числа вводятся заново."_cp866},

    {11, 1, kHeading, "Выход из программы"_cp866},
    {12, 1, kName, "  Ctrl-C"_cp866},
    {12, kAfterPrevious, kProse, " сразу заканчивает перевод и возвращает в меню; "_cp866},
    {12, kAfterPrevious, kName, "Ctrl-C"_cp866},
    {12, kAfterPrevious, kProse, " в меню - конец"_cp866},
    {13, 1, kProse, "    работы с пакетом."_cp866},

    {14, 1, kHeading, "Перевод из десятичной"_cp866},
    {15, 1, kProse,
     "  Число читается до первого знака, который в него не входит: 1,5 - это 1."_cp866},
    {16, 1, kProse,
     "  Вопрос в конце английский: \"Convert another ?\" - перевести ещё число? Любая"_cp866},
    {17, 1, kProse, "    клавиша, кроме "_cp866},
    {17, kAfterPrevious, kName, "n"_cp866},
    {17, kAfterPrevious, kProse, ", - да. Цифр в каждой части не больше 30-35: дробь 0.1"_cp866},
    {18, 1, kProse,
     "    в двоичной системе бесконечна, и программа сообщает, что не может перевести"_cp866},
    {19, 1, kProse, "    такое число: \"Sorry,I can`t convert this number...\"."_cp866},

    {20, 1, kHeading, "Перевод в десятичную"_cp866},
    {21, 1, kProse, "  В каждой части не больше 30 цифр (лишние отбрасываются). Результат -"_cp866},
    {22, 1, kProse,
     "    11 значащих цифр в записи с порядком: 2.6500000000E+01 = 2.65*10^1 = 26.5."_cp866},

    {25, 30, kFooter, "Нажмите любую клавишу"_cp866},
});

}  // namespace

int main() {
    for (std::span<const PlacedText> page :
         {std::span<const PlacedText>(kFirstPage), std::span<const PlacedText>(kSecondPage)}) {
        companions::begin_text_screen();
        companions::show(page);
        companions::wait_for_key();
    }
    companions::end_text_screen();
    return 0;
}
