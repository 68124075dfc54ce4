#include "web/protocol.h"

#include <array>
#include <charconv>
#include <optional>

namespace web {

namespace {

// Splits off the next field, up to a single space, from `rest`.
std::string_view next_field(std::string_view& rest) {
    std::size_t space = rest.find(' ');
    std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return field;
}

// A number of decimal digits only, at most 5 of them, within [low, high].
std::optional<int> read_number(std::string_view field, int low, int high) {
    if (field.empty() || field.size() > 5)
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Four fields of a size; `rest` is left after them.
std::optional<TerminalSize> read_size(std::string_view& rest) {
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

}  // namespace

ClientMessage decode_client_message(bool binary, std::string_view payload) {
    if (binary) {
        if (payload.empty())
            return Invalid{"empty input"};
        return Input{payload};
    }
    if (payload.size() > 1024)
        return Invalid{"control message too long"};
    std::string_view rest = payload;
    std::string_view kind = next_field(rest);
    if (kind == "hello") {
        // The code is whatever follows the size, spaces and all.
        auto size = read_size(rest);
        if (!size)
            return Invalid{"hello with a bad size"};
        return Hello{*size, std::string(rest)};
    }
    if (kind == "size") {
        auto size = read_size(rest);
        if (!size || !rest.empty())
            return Invalid{"bad size"};
        return Resize{*size};
    }
    return Invalid{"unknown control message"};
}

std::string_view notice_name(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::CodeNeeded:
            return "code";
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
    }
    return "notice";
}

std::string notice_message(NoticeKind kind, std::string_view text) {
    std::string message(notice_name(kind));
    message += ' ';
    message += text;
    return message;
}

}  // namespace web
