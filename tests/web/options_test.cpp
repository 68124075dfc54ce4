// tutor-web's command line: its defaults, each option, and what it refuses.
#include "web/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace web;

ParsedOptions parse(std::vector<std::string_view> arguments) {
    return parse_options(arguments);
}

// An empty command line is accepted, so these are the values in force when an option is left out.
TEST(Options, Defaults) {
    ParsedOptions parsed = parse({});
    // ASSERT, not EXPECT: the lines below dereference the options, which are empty after a
    // refusal.
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->address, "127.0.0.1");
    EXPECT_EQ(parsed.options->port, 8080);
    EXPECT_EQ(parsed.options->max_sessions, 60);
    EXPECT_EQ(parsed.options->idle_time, std::chrono::minutes(30));
    EXPECT_EQ(parsed.options->access_code_file, "");
    EXPECT_EQ(parsed.options->keep_time, std::chrono::minutes(5));
    EXPECT_EQ(parsed.options->max_sessions_per_address, 40);
    EXPECT_EQ(parsed.options->max_connections_per_address, 200);
    EXPECT_TRUE(parsed.options->trusted_proxies.empty());
    EXPECT_TRUE(parsed.options->origins.empty());
    EXPECT_EQ(parsed.options->teacher_code_file, "");
    EXPECT_FALSE(parsed.options->ask_names);
    EXPECT_EQ(parsed.options->base_path, "/");
}

// Values come both as the next argument and after an equals sign, and the two forms are mixed
// within one command line.
TEST(Options, EachOption) {
    ParsedOptions parsed = parse({"--listen", "0.0.0.0:80", "--max-sessions=12", "--idle-minutes",
                                  "0.5", "--access-code-file", "code.txt"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->address, "0.0.0.0");
    EXPECT_EQ(parsed.options->port, 80);
    EXPECT_EQ(parsed.options->max_sessions, 12);
    // Minutes may have a fraction: 0.5 of one is 30 seconds, which a count of whole minutes would
    // cut to 0.
    EXPECT_EQ(parsed.options->idle_time, std::chrono::seconds(30));
    EXPECT_EQ(parsed.options->access_code_file, "code.txt");

    parsed = parse({"--keep-minutes", "1.5", "--max-sessions-per-address", "3",
                    "--max-connections-per-address=9", "--trusted-proxy", "127.0.0.1",
                    "--trusted-proxy", "::ffff:10.0.0.2", "--origin", "HTTPS://School.Example:443/",
                    "--origin", "http://[::1]:8080"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->keep_time, std::chrono::seconds(90));
    EXPECT_EQ(parsed.options->max_sessions_per_address, 3);
    EXPECT_EQ(parsed.options->max_connections_per_address, 9);
    EXPECT_EQ(parsed.options->trusted_proxies, (std::vector<std::string>{"127.0.0.1", "10.0.0.2"}));
    // Origins are stored normalized: scheme and host in lower case, the closing slash and https's
    // own port 443 dropped, while 8080 stays, since it is not http's default.
    EXPECT_EQ(parsed.options->origins,
              (std::vector<std::string>{"https://school.example", "http://[::1]:8080"}));

    parsed =
        parse({"--teacher-code-file", "teacher.txt", "--ask-names", "--base-path", "/school/7a"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->teacher_code_file, "teacher.txt");
    EXPECT_TRUE(parsed.options->ask_names);
    // The closing slash is added when missing; the next line shows that one already there is not
    // doubled.
    EXPECT_EQ(parsed.options->base_path, "/school/7a/");
    EXPECT_EQ(parse({"--base-path=/7-a_b.c~/"}).options->base_path, "/7-a_b.c~/");

    parsed = parse({"--listen=[::]:0"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    // The brackets only part the address from the port, so they are not kept; port 0 is accepted
    // here, though --origin refuses it.
    EXPECT_EQ(parsed.options->address, "::");
    EXPECT_EQ(parsed.options->port, 0);
}

// Each case is a whole command line: among them a value missing or empty, a number out of range
// (65536 is one above the highest port), a path with dot segments or a percent escape, a flag
// given a value, an unknown option and a stray word.
TEST(Options, Refusals) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"--listen"},
        {"--listen", "127.0.0.1"},
        {"--listen", "127.0.0.1:65536"},
        {"--listen", ":8080"},
        {"--listen", "::1:8080"},  // IPv6 needs brackets
        {"--listen", "[::1:8080"},
        {"--max-sessions", "0"},
        {"--max-sessions", "ten"},
        {"--idle-minutes", "0"},
        {"--idle-minutes", "-5"},
        {"--idle-minutes", "1e3"},
        {"--access-code-file", ""},
        {"--teacher-code-file", ""},
        {"--ask-names=yes"},
        {"--base-path", "7a"},
        {"--base-path", "/7a//"},
        {"--base-path", "/../7a/"},
        {"--base-path", "/7a/./"},
        {"--base-path", "/7 a/"},
        {"--base-path", "/7%61/"},
        {"--base-path", "/7a?x/"},
        {"--keep-minutes", "0"},
        {"--max-sessions-per-address", "0"},
        {"--max-connections-per-address", "-1"},
        {"--trusted-proxy", "localhost"},
        {"--trusted-proxy", "10.0.0.0/8"},
        {"--origin", "school.example"},
        {"--origin", "ftp://school.example"},
        {"--origin", "https://school.example/path"},
        {"--origin", "https://school example"},
        {"--origin", "https://school.example:0"},
        {"--origin", "https://"},
        {"--port", "80"},
        {"tutor"},
    };
    for (const auto& arguments : cases) {
        ParsedOptions parsed = parse(arguments);
        EXPECT_FALSE(parsed.options) << arguments.front();
        // Help leaves the options empty too, so this flag is what tells a refusal from it.
        EXPECT_FALSE(parsed.help);
        EXPECT_NE(parsed.message.find("usage:"), std::string::npos);
    }
}

TEST(Options, Help) {
    ParsedOptions parsed = parse({"--help"});
    EXPECT_FALSE(parsed.options);
    EXPECT_TRUE(parsed.help);
    EXPECT_NE(parsed.message.find("--access-code-file"), std::string::npos);
}

}  // namespace
