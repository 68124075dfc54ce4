// Who may open a session: the Origin of the handshake, the class's code, and how often a wrong
// code may be tried.
#include "web/access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace web;
using namespace std::chrono_literals;

TEST(Origin, MustNameTheHostThePageCameFrom) {
    struct Case {
        const char* origin;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"https://school.example", "school.example", true},  // behind a TLS proxy
        {"HTTP://School.Example", "school.example", true},
        {"http://[::1]:8080", "[::1]:8080", true},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", false},  // another port
        {"http://evil.example", "school.example", false},
        {"http://school.example.evil", "school.example", false},
        {"ws://school.example", "school.example", false},
        {"null", "school.example", false},
        {"", "school.example", false},
        {"http://", "", false},
        {"http://school.example", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(origin_matches_host(c.origin, c.host), c.allowed) << c.origin << " " << c.host;
}

TEST(AccessCode, TheFirstLineWithoutItsEnd) {
    auto path = std::filesystem::temp_directory_path() / "tutor-web-access-code-test";
    struct Case {
        std::string content;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"7б-2024\nsecond line\n", "7б-2024"},
        {"with spaces \r\n", "with spaces "},
        {"no line end", "no line end"},
        {"\nsecond", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.content;
        std::string error;
        EXPECT_EQ(read_access_code(path.string(), error), c.code) << c.content;
        EXPECT_EQ(error.empty(), c.code.has_value()) << error;
    }
    std::filesystem::remove(path);
    std::string error;
    EXPECT_FALSE(read_access_code(path.string(), error));
    EXPECT_NE(error.find(path.string()), std::string::npos);
}

TEST(AccessCode, ComparedWhole) {
    EXPECT_TRUE(codes_match("7б-2024", "7б-2024"));
    EXPECT_FALSE(codes_match("7б-2024", "7б-202"));
    EXPECT_FALSE(codes_match("7б-2024", "7б-20244"));
    EXPECT_FALSE(codes_match("7б-2024", "7Б-2024"));
    EXPECT_FALSE(codes_match("7б-2024", ""));
    EXPECT_FALSE(codes_match("abc", std::string("abc\0", 4)));
}

TEST(WrongCodes, AFewPerMinutePerAddress) {
    WrongCodeLimiter limiter;
    auto start = WrongCodeLimiter::Clock::now();
    for (int i = 0; i < WrongCodeLimiter::kPerMinute; ++i) {
        EXPECT_TRUE(limiter.may_try("10.0.0.1", start + i * 1s)) << i;
        limiter.record_wrong("10.0.0.1", start + i * 1s);
    }
    EXPECT_FALSE(limiter.may_try("10.0.0.1", start + 10s));
    EXPECT_TRUE(limiter.may_try("10.0.0.2", start + 10s));  // another address
    // A minute after the first wrong try, one more may be tried.
    EXPECT_FALSE(limiter.may_try("10.0.0.1", start + 59s));
    EXPECT_TRUE(limiter.may_try("10.0.0.1", start + 60s + 1ms));
}

TEST(WrongCodes, ForgetsTheOldestAddressWhenFull) {
    WrongCodeLimiter limiter;
    auto now = WrongCodeLimiter::Clock::now();
    for (int i = 0; i < WrongCodeLimiter::kPerMinute; ++i)
        limiter.record_wrong("first", now);
    for (std::size_t i = 1; i < WrongCodeLimiter::kAddresses; ++i)
        limiter.record_wrong("address " + std::to_string(i), now + 1ms);
    EXPECT_FALSE(limiter.may_try("first", now + 2ms));
    limiter.record_wrong("one more", now + 2ms);
    EXPECT_TRUE(limiter.may_try("first", now + 3ms));
}

}  // namespace
