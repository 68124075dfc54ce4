// The first theory page after the opening, in bytes, against its minimal encoding: tutor on a
// pseudo-terminal of 80 x 25 cells that shows no pictures, a key pressed at the title, and
// everything the package writes until the page stands. The minimal encoding is that of the
// page's cells (from a headless run's snapshot) on a cleared screen (minimal_encoding).
//
// Usage: page_bench
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_run.h"
#include "console/present/glass/colours.h"
#include "console/present/glass/escapes.h"
#include "console/screen/cp866.h"
#include "console/screen/screen.h"

namespace {

using namespace console;

constexpr std::string_view kPlainTerminalAnswers = "\x1b[?62;22c";
// The opening's title as the cell rendering shows it, and the first page's last line.
constexpr std::string_view kTitle = "СИСТЕМЫ СЧИСЛЕНИЯ";
constexpr std::string_view kPageEnd = "цатеричная системы счисления.";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's cells from the snapshot tutor takes of it when its input ends there.
bool page_cells(CellGrid& cells) {
    namespace fs = std::filesystem;
    fs::path directory = fs::temp_directory_path() / ("page-bench-" + std::to_string(getpid()));
    fs::create_directories(directory);
    bench::run_headless({bench::program_path("tutor")}, "x",
                        {{"TUTOR_SNAPSHOT", directory.string()}});
    std::string text = read_file(directory / "002-tutor.txt");
    std::string attributes = read_file(directory / "002-tutor.attr");
    fs::remove_all(directory);
    std::istringstream text_rows(text), attribute_rows(attributes);
    std::string row, attribute_row;
    for (int y = 0; y < kRows; ++y) {
        if (!std::getline(text_rows, row) || !std::getline(attribute_rows, attribute_row))
            return false;
        std::string cp866 = utf8_to_cp866(row);
        if (cp866.size() != kColumns || attribute_row.size() != 2 * kColumns)
            return false;
        for (int x = 0; x < kColumns; ++x) {
            cells[y][x].ch = static_cast<std::uint8_t>(cp866[static_cast<std::size_t>(x)]);
            cells[y][x].attr.bits = static_cast<std::uint8_t>(
                std::stoi(attribute_row.substr(static_cast<std::size_t>(2 * x), 2), nullptr, 16));
        }
    }
    return true;
}

// Every cell written in its own colours: an erase would leave a blank's foreground to the
// terminal (tmux and xterm.js reset it), and a blank under the cursor shows its foreground.
// The screen cleared, the rows one after another from the first column, joined by CR LF, each
// colour said where it changes.
std::size_t minimal_encoding(const CellGrid& cells, ColourDepth depth) {
    std::string out(escapes::kPlainColours);
    out += escapes::kCursorHome;
    out += escapes::kClearScreen;
    term::Pen pen;
    for (int y = 0; y < kRows; ++y) {
        if (y > 0)
            out += "\r\n";
        for (const Cell& cell : cells[y]) {
            term::append_attribute(out, pen, cell.attr, depth);
            append_utf8(out, kCp866ToUnicode[cell.ch]);
        }
    }
    return out.size();
}

}  // namespace

int main() {
    CellGrid cells{};
    if (!page_cells(cells)) {
        std::printf("no snapshot of the first page\n");
        return 1;
    }
    bench::PtyProgram tutor({bench::program_path("tutor")}, 80, 25, 8, 16);
    tutor.answer_queries_with(std::string(kPlainTerminalAnswers));
    if (!tutor.read_until(kTitle, 20000, 60000)) {
        std::printf("the opening did not come\n");
        return 1;
    }
    tutor.read_until_quiet(300, 10000);
    tutor.take_new_bytes();
    tutor.send(" ");
    tutor.read_until(kPageEnd, 20000, 60000);
    tutor.read_until_quiet(300, 10000);
    std::size_t bytes = tutor.take_new_bytes();
    std::size_t minimal = minimal_encoding(cells, ColourDepth::Palette256);
    std::printf(
        "the first theory page after the opening: %zu bytes against its minimal "
        "encoding of %zu, %.2f x\n",
        bytes, minimal, static_cast<double>(bytes) / static_cast<double>(minimal));
    return 0;
}
