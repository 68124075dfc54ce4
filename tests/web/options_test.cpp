// tutor-web's command line: its defaults, each option, and what it refuses.
#include "web/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace web;

ParsedOptions parse(std::vector<std::string_view> arguments) {
    return parse_options(arguments);
}

TEST(Options, Defaults) {
    ParsedOptions parsed = parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->address, "127.0.0.1");
    EXPECT_EQ(parsed.options->port, 8080);
    EXPECT_EQ(parsed.options->max_sessions, 60);
    EXPECT_EQ(parsed.options->idle_time, std::chrono::minutes(30));
    EXPECT_EQ(parsed.options->access_code_file, "");
}

TEST(Options, EachOption) {
    ParsedOptions parsed = parse({"--listen", "0.0.0.0:80", "--max-sessions=12", "--idle-minutes",
                                  "0.5", "--access-code-file", "code.txt"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->address, "0.0.0.0");
    EXPECT_EQ(parsed.options->port, 80);
    EXPECT_EQ(parsed.options->max_sessions, 12);
    EXPECT_EQ(parsed.options->idle_time, std::chrono::seconds(30));
    EXPECT_EQ(parsed.options->access_code_file, "code.txt");

    parsed = parse({"--listen=[::]:0"});
    ASSERT_TRUE(parsed.options) << parsed.message;
    EXPECT_EQ(parsed.options->address, "::");
    EXPECT_EQ(parsed.options->port, 0);
}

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
        {"--port", "80"},
        {"tutor"},
    };
    for (const auto& arguments : cases) {
        ParsedOptions parsed = parse(arguments);
        EXPECT_FALSE(parsed.options) << arguments.front();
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
