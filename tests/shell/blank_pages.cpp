// Stand-in page data of the right sizes (lines and widths), used to build the shell until
// its page texts are in. Every line reads "PAGE LINE" so a test can tell where it stands.
#include <deque>
#include <string>
#include <vector>

#include "shell/pages.h"

namespace shell {
namespace {

std::vector<PageLine> Lines(int page, int count, std::size_t width) {
    static std::deque<std::string> storage;  // keeps its strings in place as it grows
    std::vector<PageLine> lines;
    for (int row = 1; row <= count; ++row) {
        std::string text = std::to_string(page) + " " + std::to_string(row);
        text.resize(width, ' ');
        storage.push_back(text);
        lines.push_back({static_cast<std::uint8_t>(10 + row % 5), storage.back()});
    }
    return lines;
}

const std::vector<PageLine> kTheory1 = Lines(1, 23, 77);
const std::vector<PageLine> kTheory2 = Lines(2, 23, 77);
const std::vector<PageLine> kTheory3 = Lines(3, 24, 77);
const std::vector<PageLine> kTheory4 = Lines(4, 24, 78);
const std::vector<PageLine> kFrom1 = Lines(5, 22, 78);
const std::vector<PageLine> kFrom2 = Lines(6, 22, 78);
const std::vector<PageLine> kTo = Lines(7, 10, 81);
const std::vector<PageLine> kBinary = Lines(8, 22, 70);

}  // namespace

const std::array<Page, 4> TheoryPages = {kTheory1, kTheory2, kTheory3, kTheory4};
const std::array<Page, 2> FromDecimalPages = {kFrom1, kFrom2};
const Page ToDecimalPage = kTo;
const Page BinaryOctHexPage = kBinary;

}  // namespace shell
