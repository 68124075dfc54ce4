/*
 * Recognises escape sequences one byte at a time, then takes finished ones apart. begin() starts a
 * sequence at its ESC, and feed() moves it from kind to kind until a byte ends it or proves not to
 * belong to it. The csi_ functions and string_body() work on plain bytes and return views into
 * them, so the caller's buffer must outlive the result. key_length() runs the same state machine
 * over bytes in memory, and keys_in() repeats it to the end.
 */
#include "console/input/sequences.h"

#include <charconv>

namespace console {
namespace {

bool is_string_introducer(std::uint8_t byte) {
    // DCS, OSC, APC, PM, SOS.
    return byte == 'P' || byte == ']' || byte == '_' || byte == '^' || byte == 'X';
}

bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

bool is_printable(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

void EscapeSequence::begin() {
    clear();
    kind_ = SequenceKind::Escape;
    // clear() leaves this flag alone; a 1 left from an earlier string would let a backslash end
    // the next string at its first byte.
    after_escape_ = 0;
    keep(control::kEscape);
}

// Past kKept, bytes are dropped but feed() still follows the sequence, so its end is found even
// when its text is incomplete.
void EscapeSequence::keep(std::uint8_t byte) {
    if (length_ < kKept) {
        bytes_[length_++] = byte;
    } else {
        overlong_ = 1;
    }
}

EscapeSequence::Step EscapeSequence::feed(std::uint8_t byte) {
    switch (kind_) {
        case SequenceKind::Escape:
            // The ESC is not kept and the kind stays Escape, which is how the caller tells a lone
            // Escape from a sequence cut short.
            if (byte == control::kEscape)
                return Step::Cut;  // a lone Escape, then a sequence of its own
            keep(byte);
            if (byte == '[') {
                kind_ = SequenceKind::Csi;
            } else if (byte == 'O') {
                kind_ = SequenceKind::Ss3;
            } else if (is_string_introducer(byte)) {
                kind_ = SequenceKind::String;
            } else {
                kind_ = SequenceKind::EscapedKey;
                return Step::Whole;
            }
            return Step::Continues;
        case SequenceKind::Csi:
            return feed_csi(byte);
        case SequenceKind::LinuxKey:
        case SequenceKind::Ss3:
            // Both kinds take exactly one more printable byte, so a Whole here guarantees the byte
            // that names the key is in bytes().
            if (!is_printable(byte))
                return Step::Cut;
            keep(byte);
            return Step::Whole;
        case SequenceKind::String:
            return feed_string(byte);
        case SequenceKind::None:
        case SequenceKind::EscapedKey:
            break;
    }
    return Step::Cut;  // no sequence under way: the byte is one of its own
}

EscapeSequence::Step EscapeSequence::feed_csi(std::uint8_t byte) {
    if (!is_printable(byte))
        return Step::Cut;
    keep(byte);
    // Tested before is_final(), since '[' (0x5B) is itself in the final range. The length counts
    // the byte just kept, so only a '[' directly after "ESC [" qualifies.
    if (length_ == 3 && byte == '[') {
        kind_ = SequenceKind::LinuxKey;
        return Step::Continues;
    }
    return is_final(byte) ? Step::Whole : Step::Continues;
}

EscapeSequence::Step EscapeSequence::feed_string(std::uint8_t byte) {
    // A string holds the bytes of text and the format effectors (BS .. CR); any other control
    // byte is the learner's key, typed while an answer was cut off.
    if (byte == control::kBell) {
        keep(byte);
        return Step::Whole;
    }
    // An ESC followed by anything but a backslash does not end the string: the flag drops back to
    // 0 and both bytes stay in the body.
    if (after_escape_ != 0 && byte == '\\') {
        keep(byte);
        after_escape_ = 0;
        return Step::Whole;
    }
    bool text = byte >= 0x20 || (byte >= control::kBackspace && byte <= control::kCarriageReturn);
    if (!text && byte != control::kEscape)
        return Step::Cut;
    after_escape_ = byte == control::kEscape ? 1 : 0;
    keep(byte);
    return Step::Continues;
}

// begin() keeps the ESC at once and clear() zeroes the length, so kind None and length 0 must go
// together. EscapedKey serves as the upper bound and has to remain the last kind.
bool EscapeSequence::sound() const {
    auto kind = static_cast<std::uint8_t>(kind_);
    return kind <= static_cast<std::uint8_t>(SequenceKind::EscapedKey) && length_ <= kKept &&
           (kind_ == SequenceKind::None) == (length_ == 0) && overlong_ <= 1 && after_escape_ <= 1;
}

std::optional<CsiParts> csi_parts(std::string_view sequence) {
    if (sequence.size() < 3 || !sequence.starts_with("\x1b[") ||
        !is_final(static_cast<std::uint8_t>(sequence.back()))) {
        return std::nullopt;
    }
    CsiParts parts;
    parts.final_byte = sequence.back();
    // For "ESC [ ? 1 $ p" the middle is "?1$": the scan from the back splits off "$", the marker
    // '?' is then removed, and "1" is left as the parameters.
    std::string_view middle = sequence.substr(2, sequence.size() - 3);
    std::size_t intermediates = middle.size();
    while (intermediates > 0 && middle[intermediates - 1] >= 0x20 &&
           middle[intermediates - 1] < 0x30)
        --intermediates;
    parts.intermediates = middle.substr(intermediates);
    parts.parameters = middle.substr(0, intermediates);
    if (!parts.parameters.empty() && parts.parameters[0] >= '<' && parts.parameters[0] <= '?') {
        parts.private_marker = parts.parameters[0];
        parts.parameters.remove_prefix(1);
    }
    return parts;
}

// With "1;5", index 1 gives 5 and index 2 gives nullopt; with "1;", index 1 is present but empty
// and gives 0.
std::optional<int> csi_parameter(std::string_view parameters, std::size_t index) {
    for (std::size_t i = 0; i < index; ++i) {
        std::size_t separator = parameters.find(';');
        if (separator == std::string_view::npos)
            return std::nullopt;
        parameters.remove_prefix(separator + 1);
    }
    std::string_view part = parameters.substr(0, parameters.find_first_of(";:"));
    if (part.empty())
        return 0;
    if (part.size() > 4)
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Digits must fill the whole part: "12a" stops early and is refused.
    if (error != std::errc{} || end != part.data() + part.size())
        return std::nullopt;
    return value;
}

std::size_t csi_parameter_count(std::string_view parameters) {
    std::size_t count = 1;
    for (char c : parameters)
        count += c == ';' ? 1 : 0;
    return count;
}

std::string_view string_body(std::string_view sequence) {
    if (sequence.size() < 2)
        return {};
    std::string_view body = sequence.substr(2);
    // Without a terminator the body runs to the end of the bytes.
    if (body.ends_with("\x1b\\")) {
        body.remove_suffix(2);
    } else if (body.ends_with('\a')) {
        body.remove_suffix(1);
    }
    return body;
}

std::size_t key_length(std::string_view bytes) {
    auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead == control::kEscape) {
        EscapeSequence sequence;
        sequence.begin();
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            EscapeSequence::Step step = sequence.feed(static_cast<std::uint8_t>(bytes[i]));
            // A byte that ends the sequence counts towards it, one that cuts it does not: "ESC [
            // A" gives 3, "ESC ESC [ A" gives 1.
            if (step != EscapeSequence::Step::Continues)
                return step == EscapeSequence::Step::Whole ? i + 1 : i;
        }
        return bytes.size();
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t i = 1;
    // A broken character ends before the first byte that does not continue it: E2 82 41 gives 2,
    // and 41 starts the next key.
    while (i < length && i < bytes.size() && (static_cast<std::uint8_t>(bytes[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

std::size_t keys_in(std::string_view bytes) {
    std::size_t keys = 0;
    while (!bytes.empty()) {
        // key_length() returns at least 1 for bytes that are not empty, so the loop always
        // finishes.
        bytes.remove_prefix(key_length(bytes));
        ++keys;
    }
    return keys;
}

}  // namespace console
