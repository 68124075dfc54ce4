// The pages of text the shell shows: the four theory pages at start-up and on "Начало", and
// the pages of the three sections.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell {

// One line of a page: its colour and its text, code page 866, filled with blanks to the
// page's width.
struct PageLine {
    std::uint8_t colour;
    std::string_view text;
};
using Page = std::span<const PageLine>;

extern const std::array<Page, 4> TheoryPages;       // 77 / 78 wide
extern const std::array<Page, 2> FromDecimalPages;  // 78 wide
extern const Page ToDecimalPage;                    // 81 wide: each line wraps to two rows
extern const Page BinaryOctHexPage;                 // 70 wide

}  // namespace shell
