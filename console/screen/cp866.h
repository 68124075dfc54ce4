// Code page 866: the single-byte character set of every text the package shows or reads.
//
// Source files are UTF-8; texts are turned into code page 866 at compile time with the
// _cp866 literal, so a character that the code page lacks is a compile error, not garbage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// Unicode code point shown for each code page 866 byte. Control bytes 0x01-0x1F and 0x7F
// map to the PC glyphs they have on the screen; 0x00 and 0xFF show as blanks.
inline constexpr std::array<char32_t, 256> kCp866ToUnicode = [] {
    std::array<char32_t, 256> table{};
    constexpr char32_t kControls[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    for (int i = 0; i < 32; ++i)
        table[i] = kControls[i];
    for (int i = 32; i < 127; ++i)
        table[i] = static_cast<char32_t>(i);
    table[127] = 0x2302;
    for (int i = 0; i < 48; ++i)
        table[0x80 + i] = static_cast<char32_t>(0x0410 + i);  // А..п
    constexpr char32_t kBoxes[48] = {
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563,
        0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
        0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
    for (int i = 0; i < 48; ++i)
        table[0xB0 + i] = kBoxes[i];
    for (int i = 0; i < 16; ++i)
        table[0xE0 + i] = static_cast<char32_t>(0x0440 + i);  // р..я
    constexpr char32_t kTail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
    for (int i = 0; i < 16; ++i)
        table[0xF0 + i] = kTail[i];
    return table;
}();

// The code page 866 byte for a typed or written character: printable ASCII and the upper
// half of the code page only (control glyphs are for display, never for input).
constexpr std::optional<std::uint8_t> unicode_to_cp866(char32_t code_point) {
    if (code_point >= 0x20 && code_point < 0x7F)
        return static_cast<std::uint8_t>(code_point);
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (kCp866ToUnicode[byte] == code_point)
            return static_cast<std::uint8_t>(byte);
    }
    return std::nullopt;
}

// Appends the UTF-8 form of one code point.
inline void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-8 text of code page 866 bytes, as the screen shows them.
std::string cp866_to_utf8(std::string_view cp866);

// Code page 866 bytes of UTF-8 text; characters the code page lacks become '?'.
std::string utf8_to_cp866(std::string_view utf8);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = text[i];
    }
};

template <std::size_t N>
struct Cp866Text {
    char bytes[N]{};
    std::size_t size = 0;
    constexpr std::string_view view() const { return {bytes, size}; }
};

void character_missing_from_code_page_866();  // never defined: named in the compile error

template <std::size_t N>
consteval Cp866Text<N> encode_cp866(const Utf8Literal<N>& text) {
    Cp866Text<N> out;
    std::size_t i = 0;
    while (i + 1 < N) {  // the last byte is the literal's terminating zero
        auto lead = static_cast<unsigned char>(text.bytes[i]);
        char32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else {
            cp = lead & 0x07;
            extra = 3;
        }
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            cp = (cp << 6) | (static_cast<unsigned char>(text.bytes[i]) & 0x3F);
        }
        if (cp < 0x80) {
            out.bytes[out.size++] = static_cast<char>(cp);  // control codes pass through
        } else {
            auto byte = unicode_to_cp866(cp);
            if (!byte)
                character_missing_from_code_page_866();
            out.bytes[out.size++] = static_cast<char>(*byte);
        }
    }
    return out;
}

template <Utf8Literal Text>
struct Cp866Holder {
    static constexpr auto kValue = encode_cp866(Text);
};

}  // namespace detail

inline namespace literals {
// "Привет"_cp866 is a std::string_view of static code page 866 bytes. The bytes are followed
// by a zero in storage, so data() serves where a C string is wanted.
template <detail::Utf8Literal Text>
constexpr std::string_view operator""_cp866() {
    return detail::Cp866Holder<Text>::kValue.view();
}
}  // namespace literals

}  // namespace console
