// Build-time generator: the stroked fonts of the graphics screen, taken from Hershey fonts in
// the .jhf form (Debian's hershey-fonts-data), for every code page 866 character they have.
//
//   stroke_font OUTPUT_CPP VARIABLE JHF_FILE [VARIABLE JHF_FILE ...]
//
// A .jhf file holds one glyph per record, in character order from the blank (32) to '~' (126):
// a 5-character number, a 3-character count of coordinate pairs, then the pairs, each two
// letters whose distance from 'R' is the coordinate. The first pair is the left and right
// bearing; " R" lifts the pen. A long record may go on over the next lines.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "console/screen/cp866.h"

namespace {

struct Glyph {
    int left = 0, right = 0;
    std::vector<std::pair<int, int>> points;  // x == kPenUpMark lifts the pen
};

constexpr int kPenUpMark = -128;
constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 126;

bool read_jhf(const char* path, std::vector<Glyph>& glyphs, std::string& problem) {
    std::ifstream in(path);
    if (!in) {
        problem = "cannot read it";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        if (line.size() < 10) {
            problem = "a record too short: " + line;
            return false;
        }
        int count = std::stoi(line.substr(5, 3));
        std::string pairs = line.substr(8);
        std::string more;
        while (static_cast<int>(pairs.size()) < 2 * count && std::getline(in, more)) {
            if (!more.empty() && more.back() == '\r')
                more.pop_back();
            pairs += more;
        }
        if (count < 1 || static_cast<int>(pairs.size()) < 2 * count) {
            problem = "a record with fewer pairs than it counts: " + line.substr(0, 8);
            return false;
        }
        Glyph glyph;
        glyph.left = pairs[0] - 'R';
        glyph.right = pairs[1] - 'R';
        for (int i = 1; i < count; ++i) {
            char a = pairs[2 * i], b = pairs[2 * i + 1];
            if (a == ' ' && b == 'R') {
                glyph.points.emplace_back(kPenUpMark, 0);
            } else {
                glyph.points.emplace_back(a - 'R', b - 'R');
            }
        }
        glyphs.push_back(std::move(glyph));
    }
    if (static_cast<int>(glyphs.size()) < kLastCharacter - kFirstCharacter + 1) {
        problem = "fewer glyphs than the characters from ' ' to '~'";
        return false;
    }
    return true;
}

// The glyph for a code page 866 byte, if the font has one.
const Glyph* glyph_for(const std::vector<Glyph>& glyphs, int byte) {
    char32_t cp = console::kCp866ToUnicode[byte];
    if (cp == 0x00A0)
        cp = ' ';  // the no-break blank looks like the blank
    if (cp < kFirstCharacter || cp > kLastCharacter)
        return nullptr;
    return &glyphs[cp - kFirstCharacter];
}

void write_font(std::ostream& out, const std::string& variable, const std::vector<Glyph>& glyphs) {
    std::vector<std::pair<int, int>> points;
    std::string table;
    int top = 0;  // the top of a line: the highest point of the letters and digits
    for (int c = kFirstCharacter; c <= kLastCharacter; ++c) {
        if (!std::isalnum(c))
            continue;
        for (auto [x, y] : glyphs[c - kFirstCharacter].points) {
            if (x != kPenUpMark)
                top = std::min(top, y);
        }
    }
    for (int byte = 0; byte < 256; ++byte) {
        const Glyph* glyph = glyph_for(glyphs, byte);
        if (glyph == nullptr) {
            table += "    {},\n";
            continue;
        }
        table += "    {true, " + std::to_string(glyph->left) + ", " + std::to_string(glyph->right) +
                 ", " + std::to_string(points.size()) + ", " +
                 std::to_string(glyph->points.size()) + "},\n";
        points.insert(points.end(), glyph->points.begin(), glyph->points.end());
    }
    out << "namespace {\nconstexpr StrokePoint " << variable << "Points[] = {";
    for (std::size_t i = 0; i < points.size(); ++i) {
        out << (i % 10 == 0 ? "\n    " : " ") << "{" << points[i].first << ", " << points[i].second
            << "},";
    }
    out << "\n};\n}  // namespace\n\n";
    out << "const StrokeFont " << variable << " = {{{\n"
        << table << "}}, " << variable << "Points, std::size(" << variable << "Points), " << top
        << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: stroke_font OUTPUT_CPP VARIABLE JHF_FILE [VARIABLE JHF_FILE ...]\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Generated from Hershey fonts by console/fontgen/stroke_font.cpp. Do not edit.\n"
           "#include <iterator>\n\n#include \"console/screen/fonts.h\"\n\nnamespace console {\n\n";
    for (int i = 2; i + 1 < argc; i += 2) {
        std::vector<Glyph> glyphs;
        std::string problem;
        if (!read_jhf(argv[i + 1], glyphs, problem)) {
            std::cerr << "stroke_font: " << argv[i + 1] << ": " << problem << "\n";
            return 1;
        }
        write_font(out, argv[i], glyphs);
    }
    out << "}  // namespace console\n";
    out.flush();
    return out ? 0 : 1;
}
