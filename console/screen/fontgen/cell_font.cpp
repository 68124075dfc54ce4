// Build-time generator: the 8 x 16 cell font of console text drawn on the graphics screen,
// taken from GNU Unifont for every code page 866 character.
//
//   cell_font UNIFONT_HEX OUTPUT_CPP
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "console/screen/cp866.h"

namespace {

using Glyph = std::array<std::uint8_t, 16>;  // rows, top first; bit 7 the leftmost pixel

// The glyph of one line of a .hex file ("CODE:BITS"); none for a line of any other shape.
std::optional<std::pair<char32_t, Glyph>> glyph_of(const std::string& line) {
    auto colon = line.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    auto cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    std::string bits = line.substr(colon + 1);
    Glyph rows{};
    if (bits.size() == 32) {
        for (int r = 0; r < 16; ++r)
            rows[r] = static_cast<std::uint8_t>(std::stoul(bits.substr(r * 2, 2), nullptr, 16));
    } else if (bits.size() == 64) {
        // A double-width glyph: pairs of columns are merged into one.
        for (int r = 0; r < 16; ++r) {
            auto wide = static_cast<unsigned>(std::stoul(bits.substr(r * 4, 4), nullptr, 16));
            std::uint8_t narrow = 0;
            for (int c = 0; c < 8; ++c) {
                if (wide & (0xC000u >> (2 * c)))
                    narrow |= static_cast<std::uint8_t>(0x80 >> c);
            }
            rows[r] = narrow;
        }
    } else {
        return std::nullopt;
    }
    return std::pair{cp, rows};
}

// The font's table, a glyph for each code page 866 byte; false when a glyph is missing.
bool write_font(std::ostream& out, const std::map<char32_t, Glyph>& glyphs) {
    out << "// Generated from GNU Unifont by console/screen/fontgen/cell_font.cpp. Do not edit.\n"
           "#include \"console/screen/fonts.h\"\n\nnamespace console {\n\n"
           "const CellFont kCellFont = {{\n";
    for (int byte = 0; byte < 256; ++byte) {
        char32_t cp = console::kCp866ToUnicode[byte];
        auto found = glyphs.find(cp);
        if (found == glyphs.end()) {
            std::cerr << "cell_font: no glyph for U+" << std::hex << static_cast<unsigned>(cp)
                      << "\n";
            return false;
        }
        out << "    {{";
        for (int r = 0; r < 16; ++r) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "0x%02X", found->second[r]);
            out << buffer << (r < 15 ? ", " : "");
        }
        out << "}},\n";
    }
    out << "}};\n\n}  // namespace console\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: cell_font UNIFONT_HEX OUTPUT_CPP\n";
        return 2;
    }
    std::ifstream hex(argv[1]);
    if (!hex) {
        std::cerr << "cell_font: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<char32_t, Glyph> glyphs;
    std::string line;
    while (std::getline(hex, line)) {
        if (auto glyph = glyph_of(line))
            glyphs[glyph->first] = glyph->second;
    }
    std::ofstream out(argv[2]);
    return write_font(out, glyphs) && out ? 0 : 1;
}
