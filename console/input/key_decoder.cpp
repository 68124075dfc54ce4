#include "console/input/key_decoder.h"

#include "console/input/sequences.h"
#include "console/screen/cp866.h"

namespace console {
namespace {

constexpr std::size_t kLongestSequence = 32;  // a key's sequence: anything longer is junk

// The characters of the keys that have one, as the programs read them.
constexpr std::uint8_t kBackspaceKey = control::kBackspace;
constexpr std::uint8_t kEnterKey = control::kCarriageReturn;
constexpr std::uint8_t kEscapeKey = control::kEscape;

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
        return character(kEnterKey);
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
        if (std::optional<Key> key = key_for_byte(read.byte))
            return *key;
    }
}

std::optional<Key> KeyDecoder::key_for_byte(std::uint8_t byte) {
    switch (byte) {
        case control::kEscape:
            return escape_sequence();
        case control::kBreak:
            return Key{Key::Kind::Break};
        case control::kSuspend:
            return Key{Key::Kind::Suspend};
        case control::kDelete:
        case control::kBackspace:
            return character(kBackspaceKey);  // whichever byte the terminal sends for it
        case control::kLineFeed:
        case control::kCarriageReturn:
            return character(kEnterKey);  // from a terminal or from a line of piped input
        case 0x00:
            return std::nullopt;  // Ctrl-Space: would read as the start of a two-part key
        default:
            return byte < 0x80 ? character(byte) : utf8_character(byte);
    }
}

std::optional<Key> KeyDecoder::escape_sequence() {
    EscapeSequence sequence;
    sequence.begin();
    for (;;) {
        auto read = take(kSequenceTimeoutMs);
        if (read.status != ByteSource::Status::Byte) {
            // Nothing more came in time: a lone Escape, or a sequence cut short (dropped).
            return sequence.kind() == SequenceKind::Escape ? std::optional(character(kEscapeKey))
                                                           : std::nullopt;
        }
        EscapeSequence::Step step = sequence.feed(read.byte);
        if (step == EscapeSequence::Step::Continues)
            continue;
        if (step == EscapeSequence::Step::Cut) {
            held_ = read.byte;  // not part of the sequence: the sequence is dropped, the byte kept
            return sequence.kind() == SequenceKind::Escape ? std::optional(character(kEscapeKey))
                                                           : std::nullopt;
        }
        return key_for_sequence(sequence);
    }
}

std::optional<Key> KeyDecoder::key_for_sequence(const EscapeSequence& sequence) {
    std::string_view bytes = sequence.bytes();
    switch (sequence.kind()) {
        case SequenceKind::EscapedKey:
            // Escape then another key (Alt held, or two quick presses): the Escape now, the
            // other key at the next read.
            held_ = static_cast<std::uint8_t>(bytes[1]);
            return character(kEscapeKey);
        case SequenceKind::Ss3:
            if (auto key = key_for_letter(static_cast<std::uint8_t>(bytes[2])))
                return key;
            return keypad_character(static_cast<std::uint8_t>(bytes[2]));
        case SequenceKind::LinuxKey:
            if (bytes[3] >= 'A' && bytes[3] <= 'E')
                return extended(static_cast<std::uint8_t>(scan::kF1 + (bytes[3] - 'A')));
            return std::nullopt;
        case SequenceKind::Csi:
            return key_for_csi(bytes);
        default:
            return std::nullopt;  // a string: a terminal's late answer to a query, never a key
    }
}

std::optional<Key> KeyDecoder::key_for_csi(std::string_view bytes) {
    // The first parameter names the key; the others are modifiers (Shift, Ctrl, Alt), which
    // leave it the same key.
    std::optional<CsiParts> parts = csi_parts(bytes);
    if (!parts || bytes.size() > kLongestSequence || parts->private_marker != 0 ||
        !parts->intermediates.empty()) {
        return std::nullopt;  // junk, or reports and other sequences that are not keys
    }
    std::optional<int> first = csi_parameter(parts->parameters, 0);
    if (!first)
        return std::nullopt;
    bool numbered = !parts->parameters.empty() && parts->parameters[0] != ';';
    if (parts->final_byte == '~')
        return numbered ? key_for_number(*first) : std::nullopt;
    if (*first <= 1)
        return key_for_letter(static_cast<std::uint8_t>(parts->final_byte));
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
