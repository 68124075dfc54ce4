// The command line of tutor-web.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace web {

struct Options {
    std::string address = "127.0.0.1";  // IPv4 or IPv6, without brackets
    std::uint16_t port = 8080;          // 0: any free port, reported at start
    int max_sessions = 60;
    std::chrono::milliseconds idle_time = std::chrono::minutes(30);
    std::string access_code_file;  // empty: no code is asked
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

}  // namespace web
