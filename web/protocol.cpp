#include "web/protocol.h"

#include <algorithm>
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

// A session's number as the server gives it: decimal digits, no sign, not 0.
std::optional<std::uint64_t> read_session_number(std::string_view field) {
    if (field.empty() || field.size() > 19 || field.front() == '0')
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

bool is_secret(std::string_view field) {
    return field.size() == kSecretLength && std::all_of(field.begin(), field.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

ClientMessage decode_resume(std::string_view rest) {
    auto number = read_session_number(next_field(rest));
    std::string_view secret = next_field(rest);
    auto size = read_size(rest);
    if (!number || !is_secret(secret) || !size || !rest.empty())
        return Invalid{"bad resume"};
    return Resume{*number, std::string(secret), *size};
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

std::string session_message(std::uint64_t number, std::string_view secret) {
    std::string message = "session " + std::to_string(number) + ' ';
    message += secret;
    return message;
}

}  // namespace web
