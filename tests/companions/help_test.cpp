// help as the learner sees it: three pages, any key turning the first two and ending the
// third, each row read with its colours. Every page keeps to rows 1 to 24.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/headless_run.h"
#include "tests/support/screen_rows.h"

using namespace tutor_test;

namespace {

// Text-mode attribute bytes: the high hex digit is the background, the low one the foreground.
// 0x1F is white (15) on blue (1); the others have 0 on top and so stand on black: white, light
// cyan, yellow, light grey and cyan. expect_page relies on this split when it takes the background
// with >> 4.
constexpr int kTitle = 0x1F, kIntro = 0x0F, kHeading = 0x0B, kName = 0x0E, kProse = 0x07,
              kFooter = 0x03;

using Row = std::vector<Piece>;

// One entry for each screen row, so entry 0 is row 1 and {} a blank row that still has to be there
// to keep the footer at row 24. A row is cut where its colour changes, and blanks count: the title
// carries 15 on each side to fill 80 columns, and the 21 before the footer are a kProse piece of
// their own. Piece keeps only a view of its text, which suits literals; text built at run time
// would have to outlive the table.
const std::vector<Row> kFirstPage = {
    {{"               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (1 из 3)               ", kTitle}},
    {{"Пакет рассказывает о двоичной, восьмеричной, десятичной и шестнадцатеричной", kIntro}},
    {{"системах счисления и учит переводить целые числа и дроби из одной в другую.", kIntro}},
    {{"Клавиши", kHeading}},
    {{"  Стрелки вверх и вниз", kName},
     {" - выбор пункта меню (после последнего - снова первый);", kProse}},
    {{"  Enter", kName}, {" - выбор пункта меню; в программах - конец вводимой строки;", kProse}},
    {{"  Backspace", kName},
     {" стирает последний знак вводимой строки, ", kProse},
     {"Esc", kName},
     {" - всю строку;", kProse}},
    {{"  Пробел", kName},
     {" или ", kProse},
     {"Enter", kName},
     {" - следующая страница или следующий шаг. Годится и любая", kProse}},
    {{"    другая клавиша, но стрелки и функциональные клавиши считаются за два", kProse}},
    {{"    нажатия: на странице теории стрелка перелистывает сразу две страницы,", kProse}},
    {{"    в программе проходит два шага или задаёт вопрос дважды;", kProse}},
    {{"  y", kName},
     {", ", kProse},
     {"n", kName},
     {" - ответы на вопросы программ (страница 2);", kProse}},
    {{"  Ctrl-C", kName},
     {" - конец программы: из перевода, помощи или таблицы - назад в меню,", kProse}},
    {{"    а в меню и на страницах теории - конец работы с пакетом;", kProse}},
    {{"  Ctrl-Z", kName},
     {" - пауза, если пакет запущен из командной строки; ", kProse},
     {"fg", kName},
     {" - продолжить.", kProse}},
    {{"Меню", kHeading}},
    {{"  Помощь", kName},
     {" - эти страницы;  ", kProse},
     {"Начало", kName},
     {" - теория с первой страницы; в разделах -", kProse}},
    {{"    страницы раздела (в разделе 2-8-16-ричных переводов пункта ", kProse},
     {"Начало", kName},
     {" нет);", kProse}},
    {{"  Таблица", kName},
     {" - числа от 0 до 31 в системах с основаниями 2, 8, 10 и 16; триады,", kProse}},
    {{"    тетрады, степени двойки;", kProse}},
    {{"  Выход", kName},
     {" - конец работы; в разделе - возврат в главное меню, где уже выбран", kProse}},
    {{"    пункт ", kProse},
     {"Выход", kName},
     {": ещё одно нажатие ", kProse},
     {"Enter", kName},
     {" заканчивает работу с пакетом.", kProse}},
    {},
    {{"                     ", kProse}, {"Нажмите любую клавишу для продолжения", kFooter}},
    {},
};

// Text fills rows 2 to 23 here with no blank row above the footer, so a line added must take the
// place of another, or the footer moves off row 24 and the count off 25. The answers н and т that
// it promises are tried on binhex and binoct by RussianLayoutLettersAnswerAsYAndN.
const std::vector<Row> kSecondPage = {
    {{"               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (2 из 3)               ", kTitle}},
    {{"Разделы", kHeading}},
    {{"  Перевод из десятичной", kName},
     {" - в 2-, 8-, 16-ную: целая часть делится на основание,", kProse}},
    {{"    дробная умножается на него, и цифры результата крупно рисуются на экране;", kProse}},
    {{"  Перевод в десятичную", kName},
     {" - из 2-, 8-, 16-ной: сумма цифр, умноженных на степени", kProse}},
    {{"    основания, и её значение;", kProse}},
    {{"  2-8-16-ричные переводы", kName},
     {" - двоичное число делится на группы по 3 (4) цифры", kProse}},
    {{"    (триады, тетрады), и каждая группа заменяется 8-ной (16-ной) цифрой;", kProse}},
    {{"    обратно - каждая цифра заменяется группой из 3 (4) двоичных цифр.", kProse}},
    {{"Упражнение или показ", kHeading}},
    {{"  Первый вопрос программы - \"Переведете сами ?\" (\"Будете переводить сами ?\").", kProse}},
    {{"    Ответ ", kProse},
     {"y", kName},
     {" - упражнение: вы переводите сами и вводите свой ответ; программа", kProse}},
    {{"    его не проверяет, а показывает свой результат, чтобы вы могли сравнить.", kProse}},
    {{"    Ответ ", kProse},
     {"n", kName},
     {" - показ: программа переводит шаг за шагом (шаг - пробел или ", kProse},
     {"Enter", kName},
     {").", kProse}},
    {{"Ответы на вопросы", kHeading}},
    {{"  y", kName},
     {" - да, ", kProse},
     {"n", kName},
     {" - нет: только строчные латинские буквы; при русской раскладке", kProse}},
    {{"    годятся и ", kProse},
     {"н", kName},
     {", ", kProse},
     {"т", kName},
     {" (на тех же клавишах). На \"Переведете сами ?\", \"Будете", kProse}},
    {{"    переводить сами ?\" и \"Продолжить ?\" другие клавиши не отвечают: вопрос", kProse}},
    {{"    задаётся снова. На \"Повторить ?\" и \"Convert another ?\" любая клавиша,", kProse}},
    {{"    кроме ", kProse},
     {"n", kName},
     {" (", kProse},
     {"т", kName},
     {"), - ещё одно число.", kProse}},
    {{"Неверная цифра", kHeading}},
    {{"  В переводе в десятичную и 2-8-16-ричных переводах: сообщение, любая клавиша", kProse}},
    {{"    и снова вопрос \"Переведете сами ?\"; после ответа обе части вводятся заново.", kProse}},
    {{"                     ", kProse}, {"Нажмите любую клавишу для продолжения", kFooter}},
    {},
};

// The text ends at row 20, and three empty entries bring the footer down to row 24. The footer is
// shorter than on the other pages, as the next key ends the program, so it is centred with 29
// blanks instead of 21. The 126 characters quoted are the limit that BinaryGroupingLongestLine
// checks.
const std::vector<Row> kThirdPage = {
    {{"               СИСТЕМЫ СЧИСЛЕНИЯ: как работать с пакетом (3 из 3)               ", kTitle}},
    {{"Перевод из десятичной", kHeading}},
    {{"  Число вводится целиком: -173.625 (минус сохраняется; дробная часть - через", kProse}},
    {{"    точку, хотя в школе пишут запятую). Число читается до первого знака,", kProse}},
    {{"    который в него не входит: 1,5 - это 1; текст без числа и пустая строка - 0.", kProse}},
    {{"  Надписи графического экрана: \"The whole part ...\" - целая часть числа в новой", kProse}},
    {{"    системе, \"The fractional part ...\" - дробная, \"Convertion is over\" - конец",
      kProse}},
    {{"    перевода, \"Convert another ?\" - перевести ещё число?", kProse}},
    {{"  Число хранится с точностью около 16 значащих цифр, и последние цифры длинного", kProse}},
    {{"    результата неточны: 0.1 в 16-ной - 0.1999999999999A, а точно 0.1(9).", kProse}},
    {{"    Цифр не больше 31 в целой части и 29 в дробной в 2-ной, 36 и 34 в 8-ной и", kProse}},
    {{"    16-ной (на экране видны 32 и 31). На число длиннее, как 0.1 в 2-ной (эта", kProse}},
    {{"    дробь бесконечна), ответ - \"Sorry, I can`t convert this number...\".", kProse}},
    {{"Перевод в десятичную", kHeading}},
    {{"  Целая и дробная части вводятся отдельно, без точки и без пробелов, не больше", kProse}},
    {{"    30 знаков в каждой (лишние отбрасываются); буквы a-f - только строчные.", kProse}},
    {{"    Результат - 11 значащих цифр: 2.6500000000E+01 = 2.65*10^1 = 26.5.", kProse}},
    {{"2-8-16-ричные переводы", kHeading}},
    {{"  Целая и дробная части вводятся отдельно, без точки и без пробелов, до 126", kProse}},
    {{"    знаков в каждой; буквы A-F - и строчные, и прописные.", kProse}},
    {},
    {},
    {},
    {{"                             ", kProse}, {"Нажмите любую клавишу", kFooter}},
    {},
};

// Every row as it reads and in its colours, the rest of each row blank on black; row 25 is
// left blank, so that a terminal of 24 rows shows rows 1 to 24, title and footer.
void expect_page(const Snapshot& s, const std::vector<Row>& page) {
    // Guards the indexing below, which reads up to page[24]. A failed ASSERT returns from this
    // helper only; the test that called it goes on.
    ASSERT_EQ(page.size(), 25u);
    // Screen rows count from 1 and the vector from 0: row 24, the footer, is page[23]. EXPECT lets
    // one run report every wrong row.
    for (int r = 1; r <= 25; ++r)
        EXPECT_TRUE(row_shows(s, r, page[static_cast<std::size_t>(r - 1)]));
    // Starts at row 2 because the title's background is 1 (0x1F >> 4). It covers the cells no
    // piece describes, such as blank rows and line ends; ASSERT stops at the first bad cell
    // instead of reporting up to 1920.
    for (int r = 2; r <= 25; ++r) {
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(s.attr(x, r) >> 4, 0) << "background at " << x << ", " << r;
    }
    // The loop above ignores the foreground, so the last cell of the blank bottom row is compared
    // whole: light grey on black.
    EXPECT_EQ(s.attr(80, 25), 0x07);
}

}  // namespace

// With no keys to read, the run stops while page one is still up, and that is the screen compared.
TEST(Help, FirstPageRowByRow) {
    RunResult run = run_headless("help", "");
    ASSERT_EQ(run.snapshots.size(), 1u) << run.error_output;
    EXPECT_FALSE(run.last().graphics());
    expect_page(run.last(), kFirstPage);
}

// A key that sends two codes must still turn one page: Up is 0 and a scan code, and if the second
// were read as another key, a single Up would show page three instead of two. The keys are
// string_views, whose stored length keeps that 0 from cutting them short.
TEST(Help, AnyKeyTurnsAPage) {
    for (std::string_view key : {std::string_view("x"), keys::kUp, keys::kEnter}) {
        SCOPED_TRACE(key);
        RunResult second = run_headless("help", key);
        ASSERT_EQ(second.snapshots.size(), 1u) << second.error_output;
        expect_page(second.last(), kSecondPage);
        // A new run from page one with the key typed twice; two string_views cannot be joined with
        // +, hence the copies.
        RunResult third = run_headless("help", std::string(key) + std::string(key));
        ASSERT_EQ(third.snapshots.size(), 1u) << third.error_output;
        expect_page(third.last(), kThirdPage);
    }
}

// Exit code 0 shows that the third key ended the program, not the end of its input.
TEST(Help, TheThirdKeyEndsIt) {
    RunResult run = run_headless("help", std::string(keys::kF1) + "x" + std::string(keys::kDown));
    EXPECT_EQ(run.exit_code, 0) << run.error_output;
    ASSERT_EQ(run.snapshots.size(), 1u);
    // The last page is still on the screen after the exit: help does not clear it.
    expect_page(run.last(), kThirdPage);
}
