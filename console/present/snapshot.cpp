/*
 * Turns the screen's cells into text, a line per row, and writes that beside the attributes under
 * a shared numbered base name. In graphics mode the frame and the drawing log follow. One result
 * covers all the files.
 */
#include "console/present/snapshot.h"

#include <cstdio>
#include <fstream>

#include "console/graphics/png.h"
#include "console/screen/cp866.h"

namespace console {

std::string screen_text(const Screen& screen) {
    std::string text;
    for (const auto& row : screen.cells) {
        for (const Cell& cell : row)
            append_utf8(text, kCp866ToUnicode[cell.ch]);
        text += '\n';
    }
    return text;
}

std::string screen_attributes(const Screen& screen) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const auto& row : screen.cells) {
        for (const Cell& cell : row) {
            // High four bits first: attribute 0x1F becomes "1f".
            text += kHex[cell.attr.bits >> 4];
            text += kHex[cell.attr.bits & 0x0F];
        }
        text += '\n';
    }
    return text;
}

namespace {

bool write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    // Flushed before the stream is tested, so that a write failing only when the buffer empties
    // still counts.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

bool write_snapshot(const std::string& directory, std::uint32_t number, const Screen& screen,
                    const ProgramRecord& record) {
    char numeral[16];
    // At least three digits: 7 gives "007", 1000 stays "1000".
    std::snprintf(numeral, sizeof numeral, "%03u", number);
    std::string base = directory + "/" + numeral + "-" + record.program_name;
    bool ok = write_file(base + ".txt", screen_text(screen)) &&
              write_file(base + ".attr", screen_attributes(screen));
    if (screen.mode == VideoMode::Graphics) {
        std::string log;
        for (const auto& line : record.drawing_log)
            log += line + "\n";
        // `ok` stands last so that the picture is still tried after a text file failed.
        ok = write_frame_png(base + ".png", screen.frame) && write_file(base + ".draw", log) && ok;
    }
    return ok;
}

}  // namespace console
