// The command line of tutor-web.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace web {

struct Options {
    std::string address = "127.0.0.1";  // IPv4 or IPv6, without brackets
    std::uint16_t port = 8080;          // 0: any free port, reported at start
    int max_sessions = 60;
    // A class behind one school's address (its NAT) is one address: room for a large class,
    // its page loads and its reconnections.
    int max_sessions_per_address = 40;
    int max_connections_per_address = 200;
    std::chrono::milliseconds idle_time = std::chrono::minutes(30);
    // How long a session whose tab dropped its connection without closing it waits for the tab.
    std::chrono::milliseconds keep_time = std::chrono::minutes(5);
    std::string access_code_file;  // empty: no code is asked
    // The teacher's code, which opens the teacher's page; empty: there is no teacher's page.
    std::string teacher_code_file;
    // Whether a learner gives a name (or a seat number) with the class's code, for the
    // teacher's page.
    bool ask_names = false;
    // The path the server's pages are under, "/" or "/NAME/.../": one proxy can then send each
    // class to its own server.
    std::string base_path = "/";
    // Proxies whose X-Real-IP or X-Forwarded-For names the learner, as addresses.
    std::vector<std::string> trusted_proxies;
    // Origins besides this machine's own that the page may be opened from, as
    // "scheme://host[:port]", lower case, without a default port.
    std::vector<std::string> origins;
};

struct ParsedOptions {
    std::optional<Options> options;  // none when the command line is wrong, or for --help
    std::string message;             // the error, or the usage for --help
    bool help = false;
};

// Reads the arguments after the program's name.
ParsedOptions parse_options(std::span<const std::string_view> arguments);

// How to call the program, for --help and errors.
std::string_view usage();

// An origin as a browser names it ("https://School.example:443/"), in the form `Options`
// keeps; nothing for what is not an http or https origin.
std::optional<std::string> normalize_origin(std::string_view origin);

// A base path as `Options` keeps it ("/7a/"): from "/7a/" or "/7a", segments of letters,
// digits and "-._~"; nothing for anything else.
std::optional<std::string> normalize_base_path(std::string_view path);

// An IPv4 or IPv6 address in its usual form ("::ffff:10.0.0.1" as "10.0.0.1"); nothing for
// what is not one.
std::optional<std::string> normalize_address(std::string_view address);

}  // namespace web
