/*
 * Converts text between code page 866 and UTF-8 at run time through the header's one table, byte
 * by byte.
 */
#include "console/screen/cp866.h"

namespace console {

std::string cp866_to_utf8(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    for (char c : cp866)
        append_utf8(out, kCp866ToUnicode[static_cast<unsigned char>(c)]);
    return out;
}

std::string utf8_to_cp866(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
        // The mask keeps the lead byte's payload: for D0 9F, 0x10, then 0x41F, which becomes byte
        // 0x8F.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        // Control codes such as newline pass here unchanged; unicode_to_cp866 rejects them, so
        // they would become '?'.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else {
            auto byte = unicode_to_cp866(cp);
            out += byte ? static_cast<char>(*byte) : '?';
        }
    }
    return out;
}

}  // namespace console
