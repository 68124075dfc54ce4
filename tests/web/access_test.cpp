// Who may open a session: the Host and Origin of a request, the learner's address behind a
// proxy, the class's code, and how often a code may be tried.
#include "web/access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace web;
using namespace std::chrono_literals;

TEST(Origins, ThisMachinesNamesAndThoseGiven) {
    AllowedOrigins origins({"localhost", "127.0.0.1", "[::1]", "school-pc", "10.0.0.5"}, 8080,
                           {"https://school.example", "http://10.0.0.5"});
    struct Case {
        const char* origin;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        {"http://localhost:8080", "localhost:8080", true},
        {"http://School-PC:8080", "school-pc:8080", true},
        {"http://[::1]:8080", "[::1]:8080", true},
        {"https://school.example", "school.example", true},  // behind a TLS proxy
        {"HTTPS://School.Example", "school.example:443", true},
        {"http://10.0.0.5", "10.0.0.5", true},
        {"http://10.0.0.5:80", "10.0.0.5", true},
        // Each page under its own name only.
        {"http://localhost:8080", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8081", "127.0.0.1:8080", false},
        {"http://school.example", "school.example", false},  // not over http
        // A stranger's name for this server (DNS rebinding), and what no browser sends.
        {"http://evil.example:8080", "evil.example:8080", false},
        {"http://school.example.evil", "school.example.evil", false},
        {"http://127.0.0.1:8080", "evil.example", false},
        {"ws://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"null", "127.0.0.1:8080", false},
        {"", "127.0.0.1:8080", false},
        {"http://127.0.0.1:8080", "", false},
        {"http://127.0.0.1:8080/path", "127.0.0.1:8080", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(origins.allows(c.origin, c.host), c.allowed) << c.origin << " " << c.host;
    for (const char* host : {"127.0.0.1:8080", "LOCALHOST:8080", "school.example", "10.0.0.5"})
        EXPECT_TRUE(origins.allows_host(host)) << host;
    for (const char* host :
         {"evil.example:8080", "127.0.0.1:8081", "127.0.0.1", "", "10.0.0.5:8080x"})
        EXPECT_FALSE(origins.allows_host(host)) << host;
}

TEST(ClientAddress, AProxyIsBelievedOnlyWhenTrusted) {
    const std::vector<std::string> trusted = {"127.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* real_ip;
        const char* forwarded_for;
        const char* text;
        const char* ip;
    };
    const Case cases[] = {
        {"127.0.0.1", "10.1.2.3", "", "10.1.2.3 via 127.0.0.1:5000", "10.1.2.3"},
        {"10.0.0.2", "", "203.0.113.9, 10.1.2.3", "10.1.2.3 via 10.0.0.2:5000", "10.1.2.3"},
        {"10.0.0.2", " ::ffff:10.1.2.3 ", "", "10.1.2.3 via 10.0.0.2:5000", "10.1.2.3"},
        // Not a proxy we trust: its headers are anyone's.
        {"10.0.0.3", "10.1.2.3", "10.1.2.4", "10.0.0.3:5000", "10.0.0.3"},
        {"127.0.0.2", "10.1.2.3", "", "127.0.0.2:5000", "127.0.0.2"},
        {"::1", "10.1.2.3", "", "[::1]:5000", "::1"},
        // A trusted proxy that names nobody, or garbage.
        {"127.0.0.1", "", "", "127.0.0.1:5000", "127.0.0.1"},
        {"127.0.0.1", "not an address", "", "127.0.0.1:5000", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        ClientAddress address = client_address(c.peer, 5000, c.real_ip, c.forwarded_for, trusted);
        EXPECT_EQ(address.text, c.text) << c.peer << " " << c.real_ip;
        EXPECT_EQ(address.ip, c.ip) << c.peer << " " << c.real_ip;
    }
    EXPECT_EQ(client_address("127.0.0.1", 5000, "10.1.2.3", "", {}).ip, "127.0.0.1");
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

TEST(CodeTries, AFewAtOnceThenEachInItsTurn) {
    CodeTries tries;
    auto start = CodeTries::Clock::now();
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        EXPECT_EQ(tries.turn("10.0.0.1", start), start) << i;
    // The next ones wait their turns, a spacing apart, up to the longest wait.
    auto first = tries.turn("10.0.0.1", start);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first - start, CodeTries::kSpacing);
    int waiting = 1;
    while (tries.turn("10.0.0.1", start))
        ++waiting;
    EXPECT_EQ(waiting, CodeTries::kLongestWait / CodeTries::kSpacing);
    // Another address is not held up; and the spacing is given back with time.
    EXPECT_EQ(tries.turn("10.0.0.2", start), start);
    auto later = start + std::chrono::minutes(2);
    EXPECT_EQ(tries.turn("10.0.0.1", later), later);
}

TEST(CodeTries, AnAddressTheCodeLetInIsNotSlowed) {
    CodeTries tries;
    auto now = CodeTries::Clock::now();
    while (tries.turn("10.0.0.1", now)) {
    }
    tries.let_in("10.0.0.1", now);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(tries.turn("10.0.0.1", now + 1s), now + 1s);
    auto later = now + CodeTries::kKnownFor + 1s;
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        EXPECT_EQ(tries.turn("10.0.0.1", later), later);
    EXPECT_NE(tries.turn("10.0.0.1", later), later);
}

TEST(CodeTries, ForgetsTheSoonestAddressWhenFull) {
    CodeTries tries;
    auto now = CodeTries::Clock::now();
    while (tries.turn("first", now)) {
    }
    for (std::size_t i = 1; i < CodeTries::kAddresses; ++i)
        tries.let_in("address " + std::to_string(i), now);
    EXPECT_NE(tries.turn("first", now), now);
    tries.let_in("one more", now);
    EXPECT_EQ(tries.turn("first", now), now);
}

}  // namespace
