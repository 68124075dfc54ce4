/*
 * Turns the command line into Options by looking option names up in a table of rules. A rule's
 * function checks the value, stores it and returns an error text, empty on success; small
 * factories build such functions from a pointer to the field and a reader that returns nothing for
 * a bad value. parse_options stops at the first error and returns only a message, so half-filled
 * options never get out. The normalize functions bring origins, base paths and addresses to a
 * settled form before they are stored.
 */
#include "web/options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>

namespace web {

namespace {

// Both limits are allowed. The whole text must be the number: "80x" stops short of the end, "+80"
// and " 80" do not start as one, and a value too big for long comes back as an error.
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
    // The range is tested as a negated "inside" because from_chars also reads "nan", for which
    // every comparison is false; testing for "outside" would let it through.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !(minutes >= 0.05 && minutes <= 1440))
        return std::nullopt;
    // Rounded, not cut, so that a product a hair below a whole number does not lose a millisecond:
    // "0.05" gives 3000.
    return std::chrono::milliseconds(std::llround(minutes * 60000.0));
}

// "ADDRESS:PORT", the address of IPv6 in brackets: "[::1]:8080".
bool read_listen(std::string_view text, Options& options) {
    // The last colon is the one before the port: "[::1]:8080" splits into "[::1]" and "8080".
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    std::string_view address = text.substr(0, colon);
    auto port = read_integer(text.substr(colon + 1), 0, 65535);
    if (!port)
        return false;
    if (address.front() == '[') {
        // At least one character must stand between the brackets, so "[]" is refused.
        if (address.size() < 3 || address.back() != ']')
            return false;
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string_view::npos) {
        return false;  // IPv6 needs its brackets
    }
    // Set only once the whole text has passed, so a refused value changes neither field.
    options.address = std::string(address);
    options.port = static_cast<std::uint16_t>(*port);
    return true;
}

// ASCII only and independent of the locale; other bytes pass unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A host name of letters, digits, dots and hyphens, or an IPv6 address in brackets.
bool is_host(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return normalize_address(host.substr(1, host.size() - 2)).has_value();
    // Capitals are refused here, so the caller lowers the text first, as normalize_origin does.
    // 253 is the longest a DNS name can be.
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// One option: its name, and what its value does to the options (an error, or nothing); a
// flag takes no value.
struct OptionRule {
    std::string_view name;
    // The name is passed in so that one function can serve several options and still name the
    // right one in its error.
    std::function<std::string(std::string_view name, std::string_view value, Options& options)>
        take;
    bool flag = false;
};

// An option that sets `field` to its value as `read` reads it; `wants` says what it takes.
template <typename Field, typename Read>
auto value_in(Field Options::*field, Read read, std::string_view wants) {
    // `wants` is kept as a view, so its text must live as long as the rules do; string literals
    // do.
    return [field, read, wants](std::string_view name, std::string_view value, Options& options) {
        auto read_value = read(value);
        if (!read_value)
            return std::string(name) + " wants " + std::string(wants);
        // For counts this narrows a long to an int, which the limit of 10000 keeps exact.
        options.*field = static_cast<Field>(*read_value);
        return std::string();
    };
}

auto count_in(int Options::*field) {
    // The range is written twice, as numbers and as the error's text, and both must change
    // together.
    return value_in(
        field, [](std::string_view v) { return read_integer(v, 1, 10000); }, "1..10000");
}

auto minutes_in(std::chrono::milliseconds Options::*field) {
    // The text only describes the range; read_minutes enforces it.
    return value_in(field, read_minutes, "0.05..1440");
}

std::string take_listen(std::string_view, std::string_view value, Options& options) {
    // parse_options adds the value to the error: "--listen=80" has no colon and ends as "--listen
    // wants ADDRESS:PORT, not 80".
    return read_listen(value, options) ? std::string() : "--listen wants ADDRESS:PORT";
}

// An option that names a file, kept in `field`.
auto file_in(std::string Options::*field) {
    // The file is not opened here. An empty name is an error because an empty field means that no
    // code is set: "--access-code-file=" would otherwise start a server that asks for none.
    return [field](std::string_view name, std::string_view value, Options& options) {
        options.*field = std::string(value);
        return value.empty() ? std::string(name) + " wants a file name" : std::string();
    };
}

std::string take_ask_names(std::string_view, std::string_view, Options& options) {
    options.ask_names = true;
    return {};
}

// An option that may be given again, each value added to `field` as `read` reads it.
auto list_in(std::vector<std::string> Options::*field,
             std::optional<std::string> (*read)(std::string_view), std::string_view wants) {
    // Values are appended in the order given, and repeats are kept.
    return [field, read, wants](std::string_view name, std::string_view value, Options& options) {
        auto read_value = read(value);
        if (!read_value)
            return std::string(name) + " wants " + std::string(wants);
        (options.*field).push_back(*read_value);
        return std::string();
    };
}

const std::array<OptionRule, 12>& option_rules() {
    // Built on the first call and kept until the program ends. A new option needs the array's size
    // raised here and in the return type, and its own lines in usage().
    static const std::array<OptionRule, 12> kRules = {{
        {"--listen", take_listen},
        {"--max-sessions", count_in(&Options::max_sessions)},
        {"--max-sessions-per-address", count_in(&Options::max_sessions_per_address)},
        {"--max-connections-per-address", count_in(&Options::max_connections_per_address)},
        {"--idle-minutes", minutes_in(&Options::idle_time)},
        {"--keep-minutes", minutes_in(&Options::keep_time)},
        {"--access-code-file", file_in(&Options::access_code_file)},
        {"--teacher-code-file", file_in(&Options::teacher_code_file)},
        {"--ask-names", take_ask_names, true},
        {"--base-path",
         value_in(&Options::base_path, normalize_base_path, "/NAME/ (letters, digits, -._~)")},
        {"--trusted-proxy",
         list_in(&Options::trusted_proxies, normalize_address, "an IPv4 or IPv6 address")},
        {"--origin",
         list_in(&Options::origins, normalize_origin, "http://HOST[:PORT] or https://HOST[:PORT]")},
    }};
    return kRules;
}

}  // namespace

// The defaults and ranges in this text are written by hand, so a change to Options or to the rules
// must be repeated here.
std::string_view usage() {
    return "usage: tutor-web [--listen ADDRESS:PORT] [--access-code-file FILE] [--ask-names]\n"
           "                 [--teacher-code-file FILE] [--base-path /NAME/] [--origin ORIGIN]...\n"
           "                 [--trusted-proxy ADDRESS]... [--max-sessions N] [--idle-minutes M]\n"
           "                 [--keep-minutes M] [--max-sessions-per-address N]\n"
           "                 [--max-connections-per-address N]\n"
           "Serves the number-systems tutor to browser tabs, one run of tutor per tab.\n"
           "  --listen ADDRESS:PORT     where to listen (default 127.0.0.1:8080; port 0: any)\n"
           "  --access-code-file FILE   ask for the class's code: the file's first line (SIGHUP\n"
           "                            reads it again)\n"
           "  --ask-names               ask each learner for a name or a seat number, shown on\n"
           "                            the teacher's page only\n"
           "  --teacher-code-file FILE  the teacher's page at /teacher, opened with the file's\n"
           "                            first line (SIGHUP reads it again)\n"
           "  --base-path /NAME/        serve under this path, as a proxy routes a class\n"
           "  --origin ORIGIN           another address the page is opened at, such as\n"
           "                            https://school.example (this machine's own are known)\n"
           "  --trusted-proxy ADDRESS   a proxy whose X-Real-IP or X-Forwarded-For names the\n"
           "                            learner (127.0.0.1 for nginx on this machine)\n"
           "  --max-sessions N          sessions at once, 1..10000 (default 60)\n"
           "  --idle-minutes M          end a session nobody types in (default 30)\n"
           "  --keep-minutes M          keep a session whose connection dropped (default 5)\n"
           "  --max-sessions-per-address N     sessions from one address (default 40)\n"
           "  --max-connections-per-address N  connections from one address (default 200)\n";
}

// Accepts "--name=value" and "--name value". Arguments take effect from left to right: a repeated
// single-valued option keeps its last value, and --help answers only if no error comes before it.
ParsedOptions parse_options(std::span<const std::string_view> arguments) {
    Options options;
    auto fail = [](const std::string& message) {
        return ParsedOptions{std::nullopt, "tutor-web: " + message + "\n" + std::string(usage())};
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        if (name == "--help" || name == "-h")
            return ParsedOptions{std::nullopt, std::string(usage()), true};
        if (!name.starts_with("--"))
            return fail("unexpected argument " + std::string(name));
        // Empty optional and empty value differ: "--ask-names=" is refused for having a value, and
        // "--access-code-file=" does not take the next argument as its value.
        std::optional<std::string_view> value;
        if (std::size_t equals = name.find('='); equals != name.npos) {
            // The value is cut out before `name` is shortened, as both come from the same view.
            // Only the first "=" splits, so a value may hold more of them.
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto& rules = option_rules();
        auto rule = std::find_if(rules.begin(), rules.end(),
                                 [&](const OptionRule& r) { return r.name == name; });
        if (rule == rules.end())
            return fail("unknown option " + std::string(name));
        if (rule->flag && value)
            return fail(std::string(name) + " takes no value");
        if (!rule->flag && !value) {
            if (i + 1 == arguments.size())
                return fail(std::string(name) + " needs a value");
            // The next argument is taken as it stands, even if it starts with dashes, and the loop
            // then skips it.
            value = arguments[++i];
        }
        if (std::string error = rule->take(name, value.value_or(""), options); !error.empty())
            return fail(error + ", not " + std::string(value.value_or("")));
    }
    return ParsedOptions{options, {}};
}

std::optional<std::string> normalize_origin(std::string_view origin) {
    std::string text;
    for (char c : origin)
        text += lower(c);
    // Just one slash is dropped; a path or a second slash stays in the text and fails the host or
    // port check.
    if (text.ends_with('/'))
        text.pop_back();
    std::string_view rest = text;
    std::string_view default_port;
    if (rest.starts_with("http://"))
        default_port = "80";
    else if (rest.starts_with("https://"))
        default_port = "443";
    else
        return std::nullopt;
    std::size_t scheme_end = rest.find("://") + 3;
    std::string_view authority = rest.substr(scheme_end);
    std::string_view host = authority;
    std::string_view port;
    // A colon with "]" after it belongs to an IPv6 address: "[::1]" has no port, "[::1]:8080" has
    // one.
    if (std::size_t colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // read_integer goes first because it refuses an empty port, on which front() would be
        // undefined. A leading zero is refused since "080" would equal 80 as a number but not as
        // text, and the default port is compared as text.
        if (!read_integer(port, 1, 65535) || port.front() == '0')
            return std::nullopt;
    }
    if (!is_host(host))
        return std::nullopt;
    std::string normal(rest.substr(0, scheme_end));
    normal += host;
    if (!port.empty() && port != default_port) {
        normal += ':';
        normal += port;
    }
    return normal;
}

// The result starts and ends with a slash, so a page's name can be appended directly, as
// print_addresses does. "/7a" becomes "/7a/", and "/" skips the loop and stays "/".
std::optional<std::string> normalize_base_path(std::string_view path) {
    if (!path.starts_with('/'))
        return std::nullopt;
    std::string normal = "/";
    std::string_view rest = path.substr(1);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        // A closing slash leaves nothing behind it and ends the loop, so "/7a/" is accepted, while
        // "/7a//" leaves "/" and fails on an empty segment.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        bool plain = std::all_of(segment.begin(), segment.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '.' || c == '_' || c == '~';
        });
        // An empty segment ("//") or a dot one would name another path to a browser or proxy.
        if (segment.empty() || segment == "." || segment == ".." || !plain)
            return std::nullopt;
        normal += segment;
        normal += '/';
    }
    // Measured on the finished form, with its closing slash.
    if (normal.size() > 200)
        return std::nullopt;
    return normal;
}

std::optional<std::string> normalize_address(std::string_view address) {
    // inet_pton needs a terminated string, which a view does not promise.
    std::string text(address);
    char buffer[INET6_ADDRSTRLEN];
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, buffer, sizeof buffer);
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return std::nullopt;
    // A socket that takes both families shows IPv4 peers in this form. The last 4 of the 16 bytes
    // are the IPv4 address, already in the network order in_addr uses, so they are copied
    // unswapped.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&v4));
        return inet_ntop(AF_INET, &v4, buffer, sizeof buffer);
    }
    // Printing the parsed bytes gives different spellings one form: "0:0:0:0:0:0:0:1" becomes
    // "::1".
    return inet_ntop(AF_INET6, &v6, buffer, sizeof buffer);
}

}  // namespace web
