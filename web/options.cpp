#include "web/options.h"

#include <charconv>
#include <cmath>

namespace web {

namespace {

std::optional<long> read_integer(std::string_view text, long low, long high) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// Minutes, fractions allowed: "30", "0.1".
std::optional<std::chrono::milliseconds> read_minutes(std::string_view text) {
    double minutes = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), minutes, std::chars_format::fixed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !(minutes >= 0.05 && minutes <= 1440))
        return std::nullopt;
    return std::chrono::milliseconds(std::llround(minutes * 60000.0));
}

// "ADDRESS:PORT", the address of IPv6 in brackets: "[::1]:8080".
bool read_listen(std::string_view text, Options& options) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view address = text.substr(0, colon);
    auto port = read_integer(text.substr(colon + 1), 0, 65535);
    if (!port)
        return false;
    if (address.front() == '[') {
        if (address.size() < 3 || address.back() != ']')
            return false;
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string_view::npos) {
        return false;  // IPv6 needs its brackets
    }
    options.address = std::string(address);
    options.port = static_cast<std::uint16_t>(*port);
    return true;
}

}  // namespace

std::string_view usage() {
    return "usage: tutor-web [--listen ADDRESS:PORT] [--max-sessions N] [--idle-minutes M]\n"
           "                 [--access-code-file FILE]\n"
           "Serves the number-systems tutor to browser tabs, one run of tutor per tab.\n"
           "  --listen ADDRESS:PORT     where to listen (default 127.0.0.1:8080; port 0: any)\n"
           "  --max-sessions N          sessions at once, 1..10000 (default 60)\n"
           "  --idle-minutes M          end a session nobody types in (default 30)\n"
           "  --access-code-file FILE   ask for the class's code: the file's first line\n";
}

ParsedOptions parse_options(std::span<const std::string_view> arguments) {
    Options options;
    auto fail = [](std::string message) {
        return ParsedOptions{std::nullopt, std::move(message) + "\n" + std::string(usage())};
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        if (name == "--help" || name == "-h")
            return ParsedOptions{std::nullopt, std::string(usage()), true};
        if (!name.starts_with("--"))
            return fail("tutor-web: unexpected argument " + std::string(name));
        std::string_view value;
        if (std::size_t equals = name.find('='); equals != name.npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return fail("tutor-web: " + std::string(name) + " needs a value");
        }
        if (name == "--listen") {
            if (!read_listen(value, options))
                return fail("tutor-web: --listen wants ADDRESS:PORT, not " + std::string(value));
        } else if (name == "--max-sessions") {
            auto n = read_integer(value, 1, 10000);
            if (!n)
                return fail("tutor-web: --max-sessions wants 1..10000, not " + std::string(value));
            options.max_sessions = static_cast<int>(*n);
        } else if (name == "--idle-minutes") {
            auto minutes = read_minutes(value);
            if (!minutes)
                return fail("tutor-web: --idle-minutes wants 0.05..1440, not " +
                            std::string(value));
            options.idle_time = *minutes;
        } else if (name == "--access-code-file") {
            if (value.empty())
                return fail("tutor-web: --access-code-file wants a file name");
            options.access_code_file = std::string(value);
        } else {
            return fail("tutor-web: unknown option " + std::string(name));
        }
    }
    return ParsedOptions{options, {}};
}

}  // namespace web
