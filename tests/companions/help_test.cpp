// help as the learner sees it: two pages, any key turning the first and ending the second,
// each row read with its colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"

using namespace tutor_test;

namespace {

constexpr int kTitle = 0x1F, kIntro = 0x0F, kHeading = 0x0B, kName = 0x0E, kProse = 0x07,
              kFooter = 0x03;

using Row = std::vector<Piece>;

const std::vector<Row> kFirstPage = {
    {{"               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (1 из 2)               ", kTitle}},
    {{"Пакет рассказывает о двоичной, восьмеричной, десятичной и шестнадцатеричной", kIntro}},
    {{"системах счисления и учит переводить целые числа и дроби из одной в другую.", kIntro}},
    {{"Клавиши", kHeading}},
    {{"  Стрелки вверх и вниз", kName},
     {" - выбор пункта меню (после последнего - снова первый);", kProse}},
    {{"  Enter", kName}, {" - выбор пункта; в программах - конец ввода строки;", kProse}},
    {{"  любая клавиша", kName},
     {" - следующая страница;  ", kProse},
     {"y", kName},
     {", ", kProse},
     {"n", kName},
     {" - ответы на вопросы (страница 2).", kProse}},
    {{"Меню", kHeading}},
    {{"  Помощь", kName},
     {" - эти страницы;  ", kProse},
     {"Выход", kName},
     {" - конец работы (в разделе - в главное меню);", kProse}},
    {{"  Начало", kName}, {" - теория с первой страницы (в разделе - страницы раздела);", kProse}},
    {{"  Таблица", kName},
     {" - числа от 0 до 31 в системах 2, 8, 10, 16, триады, тетрады и 2^n;", kProse}},
    {{"  Перевод из десятичной", kName},
     {" - в 2-, 8-, 16-ную: число вводится целиком (дробная", kProse}},
    {{"    часть - через точку: 173.625); целая часть делится на основание, дробная", kProse}},
    {{"    умножается на него, и цифры результата крупно рисуются на экране;", kProse}},
    {{"  Перевод в десятичную", kName},
     {" - из 2-, 8-, 16-ной: при показе - сумма цифр, умноженных", kProse}},
    {{"    на степени основания, и её значение (буквы a-f вводите строчными);", kProse}},
    {{"  2-8-16-ричные переводы", kName},
     {" - двоичное число делится на группы по 3 (4) цифры, и", kProse}},
    {{"    группа заменяется 8-ной (16-ной) цифрой; обратно - цифра группой из 3 (4).", kProse}},
    {{"  В остальных разделах целая и дробная части вводятся отдельно.", kProse}},
    {{"Сами или с показом", kHeading}},
    {{"  \"Переведете сами ?\" или \"Будете переводить сами ?\": ответ ", kProse},
     {"y", kName},
     {" - вы переводите", kProse}},
    {{"    сами и вводите свой ответ; программа его не проверяет, а показывает свой", kProse}},
    {{"    результат, чтобы вы могли сравнить. Ответ ", kProse},
     {"n", kName},
     {" - показ: перевод шаг за шагом;", kProse}},
    {{"    при переводе из десятичной после каждой цифры нажимайте любую клавишу.", kProse}},
    {{"                     ", kProse}, {"Нажмите любую клавишу для продолжения", kFooter}},
};

const std::vector<Row> kSecondPage = {
    {{"               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (2 из 2)               ", kTitle}},
    {{"Ответы на вопросы", kHeading}},
    {{"  y", kName},
     {" - да, ", kProse},
     {"n", kName},
     {" - нет: только строчные латинские буквы; на другие клавиши вопрос", kProse}},
    {{"    задаётся снова. При русской раскладке годятся и ", kProse},
     {"н", kName},
     {", ", kProse},
     {"т", kName},
     {" (на тех же клавишах).", kProse}},
    {{"  В конце \"Продолжить ?\" или \"Повторить ?\": ", kProse},
     {"n", kName},
     {" - возврат в меню, ", kProse},
     {"y", kName},
     {" - ещё число.", kProse}},
    {{"Ввод числа", kHeading}},
    {{"  Enter", kName},
     {" заканчивает строку, ", kProse},
     {"Backspace", kName},
     {" стирает последний знак, ", kProse},
     {"Esc", kName},
     {" - всю строку.", kProse}},
    {{"  Пустая часть числа - просто ", kProse}, {"Enter", kName}, {".", kProse}},
    {{"  Неверная цифра: сообщение, любая клавиша и снова вопрос \"Переведете сами ?\";", kProse}},
    {{"    после ответа обе части числа вводятся заново.", kProse}},
    {{"Выход из программы", kHeading}},
    {{"  Ctrl-C", kName},
     {" сразу заканчивает перевод и возвращает в меню; ", kProse},
     {"Ctrl-C", kName},
     {" в меню - конец", kProse}},
    {{"    работы с пакетом.", kProse}},
    {{"Перевод из десятичной", kHeading}},
    {{"  Число читается до первого знака, который в него не входит: 1,5 - это 1.", kProse}},
    {{"  Вопрос в конце английский: \"Convert another ?\" - перевести ещё число? Любая", kProse}},
    {{"    клавиша, кроме ", kProse},
     {"n", kName},
     {", - да. Цифр в каждой части не больше 30-35: дробь 0.1", kProse}},
    {{"    в двоичной системе бесконечна, и программа сообщает, что не может перевести", kProse}},
    {{"    такое число: \"Sorry,I can`t convert this number...\".", kProse}},
    {{"Перевод в десятичную", kHeading}},
    {{"  В каждой части не больше 30 цифр (лишние отбрасываются). Результат -", kProse}},
    {{"    11 значащих цифр в записи с порядком: 2.6500000000E+01 = 2.65*10^1 = 26.5.", kProse}},
    {},
    {},
    {{"                             ", kProse}, {"Нажмите любую клавишу", kFooter}},
};

// Every row as it reads and in its colours, the rest of each row blank on black; the bottom
// right cell is never written, so the screen never scrolls.
void expect_page(const Snapshot& s, const std::vector<Row>& page) {
    ASSERT_EQ(page.size(), 25u);
    for (int r = 1; r <= 25; ++r)
        EXPECT_TRUE(row_shows(s, r, page[static_cast<std::size_t>(r - 1)]));
    for (int r = 2; r <= 25; ++r) {
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(s.attr(x, r) >> 4, 0) << "background at " << x << ", " << r;
    }
    EXPECT_EQ(s.attr(80, 25), 0x07);
}

}  // namespace

TEST(Help, FirstPageRowByRow) {
    RunResult run = run_headless("help", "");
    ASSERT_EQ(run.snapshots.size(), 1u) << run.error_output;
    EXPECT_FALSE(run.last().graphics());
    expect_page(run.last(), kFirstPage);
}

TEST(Help, AnyKeyTurnsToTheSecondPage) {
    for (std::string_view key : {std::string_view("x"), keys::kUp, keys::kEnter}) {
        SCOPED_TRACE(key);
        RunResult run = run_headless("help", key);
        ASSERT_EQ(run.snapshots.size(), 1u) << run.error_output;
        expect_page(run.last(), kSecondPage);
    }
}

TEST(Help, TheSecondKeyEndsIt) {
    RunResult run = run_headless("help", std::string(keys::kF1) + "x");
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    ASSERT_EQ(run.snapshots.size(), 1u);
    expect_page(run.last(), kSecondPage);
}
