/*
 * Turns the text and binary messages of the two kinds of page into typed values, and builds the
 * server's text messages. Each decoder splits off the first word, then reads the remaining fields
 * from the front of one shrinking view, so fields have to be read in message order. A message that
 * fails a check comes back as `Invalid` with a fixed reason, which the caller handles like any
 * other alternative. Nothing is kept between calls.
 */
#include "web/protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace web {

namespace {

// Splits off the next field, up to a single space, from `rest`.
std::string_view next_field(std::string_view& rest) {
    // Without a space the whole remainder is the field and `rest` becomes empty. Two spaces in a
    // row give an empty field, which the number readers refuse.
    std::size_t space = rest.find(' ');
    std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return field;
}

// A number of decimal digits only, at most 5 of them, within [low, high].
std::optional<int> read_number(std::string_view field, int low, int high) {
    // Five digits are enough for the largest limit, 16384, and cannot overflow an int.
    if (field.empty() || field.size() > 5)
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // `from_chars` stops quietly at the first character that is no digit, so "80x" reads as 80;
    // comparing `end` with the field's end is what refuses it.
    if (error != std::errc{} || end != field.data() + field.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Four fields of a size; `rest` is left after them.
std::optional<TerminalSize> read_size(std::string_view& rest) {
    // Missing fields come out empty and fail in `read_number`, so "80 30 0" needs no count of its
    // own.
    std::array<std::string_view, 4> fields;
    for (auto& field : fields)
        field = next_field(rest);
    auto columns = read_number(fields[0], kMinColumns, kMaxColumns);
    auto rows = read_number(fields[1], kMinRows, kMaxRows);
    auto width = read_number(fields[2], 0, kMaxPixels);
    auto height = read_number(fields[3], 0, kMaxPixels);
    if (!columns || !rows || !width || !height)
        return std::nullopt;
    return TerminalSize{*columns, *rows, *width, *height};
}

// A session's number as the server gives it: decimal digits, no sign, not 0.
std::optional<std::uint64_t> read_session_number(std::string_view field) {
    // Nineteen digits always fit in 64 bits, whose largest value has twenty. Refusing a leading
    // zero leaves one spelling for each number and keeps 0 free to mean "none" in "watch 0".
    if (field.empty() || field.size() > 19 || field.front() == '0')
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// Checks the form only, not whether the secret belongs to a session. The length follows from the
// encoding: 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters without
// padding.
bool is_secret(std::string_view field) {
    return field.size() == kSecretLength && std::all_of(field.begin(), field.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

// The next character of UTF-8 `text` from `at`, `at` moved past it; nothing for bytes that are
// no character's (overlong, a surrogate, beyond U+10FFFF, cut short).
std::optional<char32_t> next_character(std::string_view text, std::size_t& at) {
    // A plain char may be signed; without the cast, bytes from 0x80 up would turn negative and
    // spoil the comparisons and shifts below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // Has to come before the loop, which reads `length` bytes without looking at the end of the
    // text. Length 0 is a byte that cannot start a character, such as a stray 0x80.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size())
        return std::nullopt;
    // The mask drops the length bits of the lead byte. For C3 A9 the lead gives 0xC3 & 0x1F = 3,
    // and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // The least value that needs each length, indexed by length. C0 AF decodes to 0x2F, below the
    // 0x80 of two bytes, and is refused as overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    at += static_cast<std::size_t>(length);
    return c;
}

// Characters that are not text to read: controls, line and paragraph separators, and the
// marks that turn the direction of what follows (which would let a name show as another).
bool is_control(char32_t c) {
    // Tab and line feed fall under the first test, so accepted text stays on one line. The last
    // two ranges are the direction embeddings and overrides, and the isolates.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

ClientMessage decode_hello(std::string_view rest) {
    // The name follows a line feed: the code is whatever comes between the size and it, spaces
    // and all.
    std::string_view name;
    // The name is cut off before the size is read because `next_field` stops only at spaces: in
    // "hello 80 30 0 0\nx" the last field would otherwise be "0\nx".
    if (std::size_t feed = rest.find('\n'); feed != std::string_view::npos) {
        name = rest.substr(feed + 1);
        rest = rest.substr(0, feed);
    }
    auto size = read_size(rest);
    if (!size)
        return Invalid{"hello with a bad size"};
    // An absent or blank name passes as an empty string; only text that is malformed or too long
    // is refused here.
    auto typed_name = typed_line(name, kMaxNameLength);
    if (!typed_name)
        return Invalid{"hello with a bad name"};
    return Hello{*size, std::string(rest), *typed_name};
}

// All the fields are taken before any is judged, since each read moves `rest` on to the next.
// Unlike in a hello, anything left after the size is an error.
ClientMessage decode_resume(std::string_view rest) {
    auto number = read_session_number(next_field(rest));
    std::string_view secret = next_field(rest);
    auto size = read_size(rest);
    if (!number || !is_secret(secret) || !size || !rest.empty())
        return Invalid{"bad resume"};
    return Resume{*number, std::string(secret), *size};
}

}  // namespace

// `Input` views into `payload`, so the payload has to outlive it; the other results own their
// strings or point to literals.
ClientMessage decode_client_message(bool binary, std::string_view payload) {
    if (binary) {
        if (payload.empty())
            return Invalid{"empty input"};
        return Input{payload};
    }
    // Only text messages are held to this limit; binary input has already returned.
    if (payload.size() > 1024)
        return Invalid{"control message too long"};
    std::string_view rest = payload;
    std::string_view kind = next_field(rest);
    if (kind == "hello")
        return decode_hello(rest);
    if (kind == "resume")
        return decode_resume(rest);
    if (payload == "ping")
        return Ping{};
    if (kind == "size") {
        auto size = read_size(rest);
        if (!size || !rest.empty())
            return Invalid{"bad size"};
        return Resize{*size};
    }
    return Invalid{"unknown control message"};
}

TeacherMessage decode_teacher_message(bool binary, std::string_view payload) {
    if (binary)
        return Invalid{"a binary message from the teacher's page"};
    if (payload.size() > 1024)
        return Invalid{"control message too long"};
    std::string_view rest = payload;
    std::string_view kind = next_field(rest);
    // The size test holds only when a space followed the word: "teacher" alone is refused as
    // unknown, while "teacher " gives an empty code.
    if (kind == "teacher" && payload.size() > kind.size())
        return TeacherCode{std::string(rest)};
    if (kind == "teacher-back" && is_secret(rest))
        return TeacherBack{std::string(rest)};
    if (kind == "watch") {
        // Tested first because `read_session_number` refuses 0.
        if (rest == "0")
            return WatchLearner{0};
        if (auto number = read_session_number(rest))
            return WatchLearner{*number};
        return Invalid{"bad watch"};
    }
    // "message " with nothing after the space is valid and yields the empty text that takes the
    // message away.
    if (kind == "message" && payload.size() > kind.size()) {
        if (auto text = typed_line(rest, kMaxClassMessageLength))
            return ClassMessage{*text};
        return Invalid{"bad message to the class"};
    }
    if (payload == "ping")
        return Ping{};
    return Invalid{"unknown control message"};
}

std::optional<std::string> typed_line(std::string_view text, std::size_t longest) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        auto c = next_character(text, at);
        // `characters` counts those already accepted: with a limit of 40, the fortieth arrives at
        // 39 and passes, the forty-first arrives at 40 and is refused. Characters are counted, not
        // bytes, so 40 Cyrillic letters pass with 80 bytes.
        if (!c || is_control(*c) || characters == longest)
            return std::nullopt;
    }
    return std::string(text);
}

// These words are the KIND sent to the page, so changing one changes the protocol. With no default
// case, a compiler can warn about a kind left out.
std::string_view notice_name(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::CodeNeeded:
            return "code";
        case NoticeKind::NameNeeded:
            return "name";
        case NoticeKind::CodeAndName:
            return "code-name";
        case NoticeKind::CodeWrong:
            return "code-wrong";
        case NoticeKind::CodeTooOften:
            return "code-later";
        case NoticeKind::Busy:
            return "busy";
        case NoticeKind::Ended:
            return "ended";
        case NoticeKind::Idle:
            return "idle";
        case NoticeKind::Stopped:
            return "stopped";
        case NoticeKind::BadMessage:
            return "bad-message";
        case NoticeKind::StartFailed:
            return "start-failed";
        case NoticeKind::Gone:
            return "gone";
        case NoticeKind::Taken:
            return "taken";
    }
    return "notice";
}

std::string notice_message(NoticeKind kind, std::string_view text) {
    std::string message(notice_name(kind));
    message += ' ';
    message += text;
    return message;
}

// An empty text still leaves the space after the number, as in "message 7 ", which is the form
// that takes the message away.
std::string class_message(std::uint64_t number, std::string_view text) {
    std::string message = "message " + std::to_string(number) + ' ';
    message += text;
    return message;
}

// The page returns both values in "resume", where a number of 0 is refused, so `number` must not
// be 0 if the session is to be resumed.
std::string session_message(std::uint64_t number, std::string_view secret) {
    std::string message = "session " + std::to_string(number) + ' ';
    message += secret;
    return message;
}

}  // namespace web
