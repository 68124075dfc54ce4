#include "console/input/key_decoder.h"

#include "console/screen/cp866.h"

namespace console {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::size_t kLongestSequence = 32;  // anything longer is junk and is dropped
constexpr std::size_t kLongestString = 4096;  // the longest terminal answer we wait out

Key character(std::uint8_t c) {
    return {Key::Kind::Character, c};
}
Key extended(std::uint8_t scan) {
    return {Key::Kind::Extended, scan};
}

// Final byte of "ESC [ ... X" or "ESC O X" naming a key by letter.
std::optional<Key> key_for_letter(std::uint8_t final_byte) {
    switch (final_byte) {
        case 'A':
            return extended(scan::kUp);
        case 'B':
            return extended(scan::kDown);
        case 'C':
            return extended(scan::kRight);
        case 'D':
            return extended(scan::kLeft);
        case 'H':
            return extended(scan::kHome);
        case 'F':
            return extended(scan::kEnd);
        case 'P':
            return extended(scan::kF1);
        case 'Q':
            return extended(scan::kF1 + 1);
        case 'R':
            return extended(scan::kF1 + 2);
        case 'S':
            return extended(scan::kF1 + 3);
        default:
            return std::nullopt;
    }
}

// "ESC [ n ~": the VT numbering of the editing and function keys.
std::optional<Key> key_for_number(int n) {
    switch (n) {
        case 1:
        case 7:
            return extended(scan::kHome);
        case 2:
            return extended(scan::kInsert);
        case 3:
            return extended(scan::kDelete);
        case 4:
        case 8:
            return extended(scan::kEnd);
        case 5:
            return extended(scan::kPageUp);
        case 6:
            return extended(scan::kPageDown);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return extended(static_cast<std::uint8_t>(scan::kF1 + (n - 11)));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return extended(static_cast<std::uint8_t>(scan::kF1 + 5 + (n - 17)));
        case 23:
            return extended(scan::kF11);
        case 24:
            return extended(scan::kF12);
        default:
            return std::nullopt;
    }
}

// "ESC O x" from a keypad in application mode: the character the key is labelled with.
std::optional<Key> keypad_character(std::uint8_t final_byte) {
    if (final_byte == 'M')
        return character(13);
    if (final_byte >= 'p' && final_byte <= 'y')
        return character('0' + (final_byte - 'p'));
    switch (final_byte) {
        case 'j':
            return character('*');
        case 'k':
            return character('+');
        case 'l':
            return character(',');
        case 'm':
            return character('-');
        case 'n':
            return character('.');
        case 'o':
            return character('/');
        case 'X':
            return character('=');
        default:
            return std::nullopt;
    }
}

}  // namespace

ByteSource::Result KeyDecoder::take(int timeout_ms) {
    if (held_) {
        std::uint8_t byte = *held_;
        held_.reset();
        return {ByteSource::Status::Byte, byte};
    }
    return source_.next(timeout_ms);
}

Key KeyDecoder::next() {
    for (;;) {
        auto read = take(-1);
        if (read.status == ByteSource::Status::End)
            return {Key::Kind::End};
        if (read.status != ByteSource::Status::Byte)
            return {Key::Kind::Error};
        std::uint8_t byte = read.byte;
        std::optional<Key> key;
        if (byte == kEscape) {
            key = after_escape();
        } else if (byte == 0x03) {
            key = Key{Key::Kind::Break};
        } else if (byte == 0x1A) {
            key = Key{Key::Kind::Suspend};
        } else if (byte == 0x7F || byte == 0x08) {
            key = character(8);  // Backspace, whichever byte the terminal sends for it
        } else if (byte == 0x0A || byte == 0x0D) {
            key = character(13);  // Enter, from a terminal or from a line of piped input
        } else if (byte == 0x00) {
            key = std::nullopt;  // Ctrl-Space: would read as the start of a two-part key
        } else if (byte < 0x80) {
            key = character(byte);
        } else {
            key = utf8_character(byte);
        }
        if (key)
            return *key;
    }
}

std::optional<Key> KeyDecoder::after_escape() {
    auto read = take(kSequenceTimeoutMs);
    if (read.status != ByteSource::Status::Byte)
        return character(27);  // a lone Escape
    if (read.byte == '[' || read.byte == 'O')
        return control_sequence(read.byte);
    if (read.byte == 'P' || read.byte == ']' || read.byte == '_' || read.byte == '^' ||
        read.byte == 'X') {
        skip_string_sequence();  // a terminal's late answer to a query: never a key
        return std::nullopt;
    }
    // Escape then another key (Alt held, or two quick presses): the Escape now, the other
    // key at the next read.
    held_ = read.byte;
    return character(27);
}

void KeyDecoder::skip_string_sequence() {
    // Ends with BEL or with ST (ESC \); a sequence that stops arriving ends it too.
    bool after_escape = false;
    for (std::size_t length = 0; length < kLongestString; ++length) {
        auto read = take(kSequenceTimeoutMs);
        if (read.status != ByteSource::Status::Byte)
            return;
        if (read.byte == 0x07 || (after_escape && read.byte == '\\'))
            return;
        after_escape = read.byte == kEscape;
    }
}

std::optional<Key> KeyDecoder::control_sequence(std::uint8_t introducer) {
    if (introducer == 'O') {
        auto read = take(kSequenceTimeoutMs);
        if (read.status != ByteSource::Status::Byte)
            return std::nullopt;
        if (auto key = key_for_letter(read.byte))
            return key;
        return keypad_character(read.byte);
    }
    // "ESC [" parameters (digits and ';'), private markers and intermediates, then a final
    // byte. The first parameter names the key; the others are modifiers (Shift, Ctrl, Alt),
    // which leave it the same key.
    int first_number = -1;
    bool in_first_parameter = true;
    for (std::size_t length = 0; length < kLongestString; ++length) {
        auto read = take(kSequenceTimeoutMs);
        if (read.status != ByteSource::Status::Byte)
            return std::nullopt;  // cut short: dropped
        std::uint8_t b = read.byte;
        if (length == 0 && b == '[') {
            // "ESC [ [ A" .. "ESC [ [ E": F1..F5 on the Linux console.
            read = take(kSequenceTimeoutMs);
            if (read.status != ByteSource::Status::Byte)
                return std::nullopt;
            if (read.byte >= 'A' && read.byte <= 'E') {
                return extended(static_cast<std::uint8_t>(scan::kF1 + (read.byte - 'A')));
            }
            return std::nullopt;
        }
        if (b >= 0x40 && b <= 0x7E) {  // the final byte
            if (length > kLongestSequence)
                return std::nullopt;  // junk, not a key
            if (b == '~')
                return key_for_number(first_number);
            if (first_number <= 1)
                return key_for_letter(b);
            return std::nullopt;  // reports and other sequences that are not keys
        }
        if (b < 0x20 || b > 0x7E) {
            held_ = b;  // not part of any sequence: the sequence is dropped, the byte kept
            return std::nullopt;
        }
        if (b == ';') {
            in_first_parameter = false;
            if (first_number < 0)
                first_number = 0;
        } else if (b >= '0' && b <= '9' && in_first_parameter) {
            if (first_number < 0)
                first_number = 0;
            if (first_number < 1000)
                first_number = first_number * 10 + (b - '0');
        }
    }
    return std::nullopt;
}

std::optional<Key> KeyDecoder::utf8_character(std::uint8_t lead) {
    int extra = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;  // not the start of a UTF-8 character
    }
    for (int k = 0; k < extra; ++k) {
        auto read = take(kSequenceTimeoutMs);
        if (read.status != ByteSource::Status::Byte)
            return std::nullopt;
        if ((read.byte & 0xC0) != 0x80) {
            held_ = read.byte;  // the start of the next key: the broken character is dropped
            return std::nullopt;
        }
        cp = (cp << 6) | (read.byte & 0x3F);
    }
    auto byte = unicode_to_cp866(cp);
    if (!byte || *byte < 0x80)
        return std::nullopt;  // overlong forms of ASCII are not keys
    return character(*byte);
}

}  // namespace console
